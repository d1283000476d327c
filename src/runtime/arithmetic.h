// Checked arithmetic: every multiplication, division and addition of a calculation is tested for an
// invalid operation, a division by zero and an overflow, and the first failure ends the
// calculation.
#pragma once

#include <QString>

#include <optional>

namespace corvessa {

enum class ArithmeticFailure { InvalidOperation, DivisionByZero, Overflow };

// A value, or the failure that ended the calculation before it. Steps chain with `then`: after a
// failure the later steps do not run and the failure passes on, so it is reported once.
struct CheckedValue {
    double value = 0;
    std::optional<ArithmeticFailure> failure;

    template <typename Step>
    CheckedValue then(Step step) const {
        return failure ? *this : CheckedValue(step(value));
    }
};

CheckedValue CheckedMultiply(double left, double right);
CheckedValue CheckedDivide(double dividend, double divisor);
CheckedValue CheckedAdd(double left, double right);

// The Italian text that tells the user which failure ended the calculation.
QString FailureMessage(ArithmeticFailure failure);

}  // namespace corvessa
