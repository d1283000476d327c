// Checked arithmetic: every multiplication, division and addition of a calculation is tested for an
// invalid operation, a division by zero and an overflow, and the first failure ends the
// calculation.
#pragma once

#include <QString>

#include <optional>

namespace corvessa {

enum class ArithmeticFailure { InvalidOperation, DivisionByZero, Overflow };

struct CheckedValue {
    double value = 0;
    std::optional<ArithmeticFailure> failure;
};

CheckedValue CheckedMultiply(double left, double right);
CheckedValue CheckedDivide(double dividend, double divisor);
CheckedValue CheckedAdd(double left, double right);

// The Italian text that tells the user which failure ended the calculation.
QString FailureMessage(ArithmeticFailure failure);

}  // namespace corvessa
