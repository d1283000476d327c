// The horsepower estimate and the weight-to-power ratio.
#include "calculations.h"

#include "runtime/numbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvessa {

// The divisor is this exact double, the one the estimate was calibrated with.
static_assert(std::bit_cast<std::uint64_t>(kCVDivisor) == 0x40FDE622A95439A4);

namespace {

// The increase for each engine type; an aspirated engine, or none chosen, has none.
struct EngineIncrease {
    EngineType engine;
    double percent;
};
constexpr EngineIncrease kEngineIncreases[] = {
    {EngineType::Turbocharged, 21},
    {EngineType::TurboIntercooler, 40},
};

// Reads back a text this program wrote. A value whose 15-digit text lies beyond the largest double
// is an overflow; a text that is not a number (never expected) is an invalid operation rather than
// a silent zero.
CheckedValue ReadResult(const QString& text) {
    const auto value = LocaleNumber(text);
    if (!value) {
        return {0, ArithmeticFailure::InvalidOperation};
    }
    if (std::isinf(*value)) {
        return {0, ArithmeticFailure::Overflow};
    }
    return {*value, std::nullopt};
}

// Passes a value once through its text: the rounding to 15 significant digits that the user sees.
CheckedValue ThroughText(double value) {
    return ReadResult(NumberText(value));
}

}  // namespace

CheckedText AddPercent(const QString& resultText, double percent) {
    const CheckedValue sum = ReadResult(resultText).then([percent](double current) {
        return CheckedMultiply(current, percent)
            .then([](double scaled) { return CheckedDivide(scaled, 100); })
            .then(ThroughText)
            .then([current](double increment) { return CheckedAdd(current, increment); });
    });
    if (sum.failure) {
        return {{}, sum.failure};
    }
    return {NumberText(sum.value), std::nullopt};
}

CalculationOutcome CalculateCV(const CVInput& input) {
    CalculationOutcome outcome;
    if (IsEmpty(input.displacement)) {
        outcome.messages << QStringLiteral("Inserire la cilindrata");
    }
    if (IsEmpty(input.speed)) {
        outcome.messages << QStringLiteral("Inserire il regime");
    }
    const double speed = LeadingNumber(input.speed);
    const double displacement = LeadingNumber(input.displacement);
    const CheckedValue estimate =
        CheckedMultiply(displacement, speed).then(ThroughText).then([](double base) {
            return CheckedDivide(base, kCVDivisor);
        });
    if (estimate.failure) {
        outcome.failure = estimate.failure;
        return outcome;
    }
    outcome.result = NumberText(estimate.value);

    // The increases compound: each one raises the text the previous one wrote.
    std::vector<double> increases;
    if (input.fourValves) {
        increases.push_back(kFourValvesPercent);
    }
    for (const EngineIncrease& increase : kEngineIncreases) {
        if (input.engine == increase.engine) {
            increases.push_back(increase.percent);
        }
    }
    for (const double percent : increases) {
        const CheckedText raised = AddPercent(*outcome.result, percent);
        if (raised.failure) {
            outcome.failure = raised.failure;
            break;
        }
        outcome.result = raised.text;
    }
    return outcome;
}

CalculationOutcome CalculateWeightPerCV(const QString& weight, const QString& power) {
    CalculationOutcome outcome;
    if (IsEmpty(weight)) {
        outcome.messages << QStringLiteral("Inserire il peso del trattore in kg");
    }
    if (IsEmpty(power)) {
        outcome.messages << QStringLiteral("Inserire i CV del trattore");
        return outcome;
    }
    const CheckedValue ratio = CheckedDivide(LeadingNumber(weight), LeadingNumber(power));
    if (ratio.failure) {
        outcome.failure = ratio.failure;
    } else {
        outcome.result = NumberText(ratio.value);
    }
    return outcome;
}

}  // namespace corvessa
