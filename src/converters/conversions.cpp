// Power conversions between CV and kW.
#include "conversions.h"

#include "runtime/numbers.h"

#include <bit>
#include <cstdint>

namespace corvessa {

// The factors are these exact doubles.
static_assert(std::bit_cast<std::uint64_t>(kCvToKwDivisor) == 0x3FF5C28F5C28F5C3);
static_assert(std::bit_cast<std::uint64_t>(kKwToCvFactor) == 0x3FF5D17466DA29AD);

// Dividing brings a finite input closer to zero, so 100 CV gives about 73.53 kW and only an
// infinite input can overflow.
CheckedValue CvToKw(double cv) {
    return CheckedDivide(cv, kCvToKwDivisor);
}

// Multiplying can overflow near the largest double, and CheckedMultiply then reports a failure.
// 100 kW gives 136.36364 CV, which CvToKw turns into about 100.27 kW, not 100.
CheckedValue KwToCv(double kw) {
    return CheckedMultiply(kw, kKwToCvFactor);
}

CalculationOutcome ConvertPower(const QString& input, ConverterKind kind) {
    const bool toKw = kind == ConverterKind::CvToKw;
    CalculationOutcome outcome;
    if (IsEmpty(input)) {
        outcome.messages << (toKw ? QStringLiteral("Inserisci i CV")
                                  : QStringLiteral("Inserisci i Kw"));
        return outcome;
    }
    const double power = LeadingNumber(input);
    const CheckedValue converted = toKw ? CvToKw(power) : KwToCv(power);
    // On failure only the failure is set, so no number is formatted from the placeholder value 0.
    if (converted.failure) {
        outcome.failure = converted.failure;
    } else {
        outcome.result = NumberText(converted.value);
    }
    return outcome;
}

}  // namespace corvessa
