// What a calculation did, for the window to show: the calculations return, the windows speak.
#pragma once

#include "arithmetic.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvessa {

// The window shows `messages` in order, then writes `result` to the result field when the
// calculation wrote it, then reports `failure` when one ended the calculation. Every calculation's
// messages come before any result it writes, so this order is the order of its steps.
struct CalculationOutcome {
    QStringList messages;
    std::optional<QString> result;  // the last text written to the result field
    std::optional<ArithmeticFailure> failure;
};

}  // namespace corvessa
