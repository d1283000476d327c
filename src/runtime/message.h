// The program's message box, and how a window shows what a calculation did.
#pragma once

#include "outcome.h"

#include <QString>

class QLabel;
class QWidget;

namespace corvessa {

// A modal message box over `parent` with the prompt, a single OK button, no icon and the
// application title as its caption. Returns when the user dismisses it.
void ShowMessage(QWidget* parent, const QString& prompt);

// Shows the outcome's messages in order, writes its result to `resultField`, then reports the
// arithmetic failure that ended the calculation, if any.
void PresentOutcome(QWidget* window, const CalculationOutcome& outcome, QLabel* resultField);

}  // namespace corvessa
