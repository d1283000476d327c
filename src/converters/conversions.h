// Power conversions between CV (metric horsepower) and kW, as the converter windows compute them.
//
// The two factors are not inverse to each other: CV to kW divides by 1.36, kW to CV multiplies by
// 1.3636364, so converting a value there and back does not return it exactly.
#pragma once

#include "runtime/outcome.h"

#include <QString>

namespace corvessa {

enum class ConverterKind { CvToKw, KwToCv };

inline constexpr double kCvToKwDivisor = 1.36;
inline constexpr double kKwToCvFactor = 1.3636364;

CheckedValue CvToKw(double cv);
CheckedValue KwToCv(double kw);

// A converter window's calculation on its input as typed: the converted power, or, for an empty
// input, the window's message and nothing computed.
CalculationOutcome ConvertPower(const QString& input, ConverterKind kind);

}  // namespace corvessa
