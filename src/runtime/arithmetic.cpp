// Checked arithmetic on IEEE doubles.
#include "arithmetic.h"

#include <cmath>

namespace corvessa {
namespace {

// A NaN result is an invalid operation (0 × ∞, ∞ − ∞, 0 ÷ 0); an infinite one is an overflow,
// including one carried in by an infinite operand.
CheckedValue Check(double result) {
    if (std::isnan(result)) {
        return {0, ArithmeticFailure::InvalidOperation};
    }
    if (std::isinf(result)) {
        return {0, ArithmeticFailure::Overflow};
    }
    return {result, std::nullopt};
}

}  // namespace

CheckedValue CheckedMultiply(double left, double right) {
    return Check(left * right);
}

CheckedValue CheckedDivide(double dividend, double divisor) {
    if (divisor == 0 && !std::isnan(dividend) && dividend != 0) {
        return {0, ArithmeticFailure::DivisionByZero};
    }
    return Check(dividend / divisor);
}

CheckedValue CheckedAdd(double left, double right) {
    return Check(left + right);
}

QString FailureMessage(ArithmeticFailure failure) {
    switch (failure) {
        case ArithmeticFailure::InvalidOperation:
            return QStringLiteral("Errore di calcolo: operazione non valida");
        case ArithmeticFailure::DivisionByZero:
            return QStringLiteral("Errore di calcolo: divisione per zero");
        case ArithmeticFailure::Overflow:
            return QStringLiteral("Errore di calcolo: risultato troppo grande");
    }
    return {};
}

}  // namespace corvessa
