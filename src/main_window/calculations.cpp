// The horsepower estimate and the weight-to-power ratio.
#include "calculations.h"

#include "runtime/numbers.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace corvessa {

// The divisor is this exact double, the one the estimate was calibrated with.
static_assert(std::bit_cast<std::uint64_t>(kCVDivisor) == 0x40FDE622A95439A4);

namespace {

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
    const CheckedValue current = ReadResult(resultText);
    if (current.failure) {
        return {{}, current.failure};
    }
    const CheckedValue scaled = CheckedMultiply(current.value, percent);
    if (scaled.failure) {
        return {{}, scaled.failure};
    }
    const CheckedValue divided = CheckedDivide(scaled.value, 100);
    if (divided.failure) {
        return {{}, divided.failure};
    }
    const CheckedValue increment = ThroughText(divided.value);
    if (increment.failure) {
        return {{}, increment.failure};
    }
    const CheckedValue sum = CheckedAdd(current.value, increment.value);
    if (sum.failure) {
        return {{}, sum.failure};
    }
    return {NumberText(sum.value), std::nullopt};
}

CalculationOutcome ComputeCV(const CVInput& input) {
    CalculationOutcome outcome;
    if (IsEmpty(input.displacement)) {
        outcome.messages << QStringLiteral("Inserire la cilindrata");
    }
    if (IsEmpty(input.speed)) {
        outcome.messages << QStringLiteral("Inserire il regime");
    }
    const double speed = LeadingNumber(input.speed);
    const double displacement = LeadingNumber(input.displacement);
    const CheckedValue product = CheckedMultiply(displacement, speed);
    if (product.failure) {
        outcome.failure = product.failure;
        return outcome;
    }
    const CheckedValue base = ThroughText(product.value);
    if (base.failure) {
        outcome.failure = base.failure;
        return outcome;
    }
    const CheckedValue estimate = CheckedDivide(base.value, kCVDivisor);
    if (estimate.failure) {
        outcome.failure = estimate.failure;
        return outcome;
    }
    QString shown = NumberText(estimate.value);
    outcome.result = shown;

    // The increases compound: each one raises the text the previous one wrote.
    const auto raise = [&](double percent) {
        const CheckedText raised = AddPercent(shown, percent);
        if (raised.failure) {
            outcome.failure = raised.failure;
            return false;
        }
        shown = raised.text;
        outcome.result = shown;
        return true;
    };
    if (input.fourValves && !raise(kFourValvesPercent)) {
        return outcome;
    }
    if (input.engine == EngineType::Turbocharged && !raise(kTurbochargedPercent)) {
        return outcome;
    }
    if (input.engine == EngineType::TurboIntercooler && !raise(kTurboIntercoolerPercent)) {
        return outcome;
    }
    return outcome;
}

CalculationOutcome ComputeWeightPerCV(const QString& weight, const QString& power) {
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
