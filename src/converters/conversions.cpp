// Power conversions between CV and kW.
#include "conversions.h"

#include "runtime/numbers.h"

#include <bit>
#include <cstdint>

namespace corvessa {

// The factors are these exact doubles.
static_assert(std::bit_cast<std::uint64_t>(kCVPerKW) == 0x3FF5C28F5C28F5C3);
static_assert(std::bit_cast<std::uint64_t>(kKWToCVFactor) == 0x3FF5D17466DA29AD);

CheckedValue CvToKw(double cv) {
    return CheckedDivide(cv, kCVPerKW);
}

CheckedValue KwToCv(double kw) {
    return CheckedMultiply(kw, kKWToCVFactor);
}

CalculationOutcome ConvertPower(const QString& input, PowerConversion convert,
                                const QString& emptyMessage) {
    CalculationOutcome outcome;
    if (IsEmpty(input)) {
        outcome.messages << emptyMessage;
        return outcome;
    }
    const CheckedValue converted = convert(LeadingNumber(input));
    if (converted.failure) {
        outcome.failure = converted.failure;
    } else {
        outcome.result = NumberText(converted.value);
    }
    return outcome;
}

}  // namespace corvessa
