// The main window's two calculations, on the texts and states of its fields.
//
// CalculateCV estimates an engine's power in CV from displacement and engine speed and raises it
// step by step for four valves and for turbocharging; each step passes the result through its text,
// so every intermediate value is the 15-digit number the user would see. CalculateWeightPerCV
// divides a tractor's weight by its power.
#pragma once

#include "runtime/outcome.h"

#include <QString>

namespace corvessa {

// The product of displacement and engine speed divided by this gives the estimate in CV.
inline constexpr double kCVDivisor = 122466.166340089;
inline constexpr double kFourValvesPercent = 7;

enum class EngineType { None, Aspirated, Turbocharged, TurboIntercooler };

struct CVInput {
    QString displacement;  // Text1, as typed
    QString speed;         // Text2, engine speed at maximum power, as typed
    bool fourValves = false;
    EngineType engine = EngineType::None;
};

struct CheckedText {
    QString text;
    std::optional<ArithmeticFailure> failure;
};

// Raises a result text written by NumberText by `percent` percent, rounding the increment to what
// its text would show.
CheckedText AddPercent(const QString& resultText, double percent);

// The horsepower frame's calculation: the estimate, raised for four valves, then for the engine
// type (21 percent turbocharged, 40 percent turbo intercooler).
CalculationOutcome CalculateCV(const CVInput& input);

// The weight-to-power frame's calculation: `weight` is Text3 and `power` is Text4, as typed.
CalculationOutcome CalculateWeightPerCV(const QString& weight, const QString& power);

}  // namespace corvessa
