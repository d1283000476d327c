// What a screen reader hears of a designed window: each window by its role and title, each result
// field as read-only text named by the label that describes it, with its unit, and no decoration.
// Everything it hears comes from the window's own texts.
#pragma once

#include <QString>

class QLabel;

namespace corvessa {

// Has Qt describe the designed windows and controls as above, from the first window on.
void InstallFormAccessibility();

// `result` shows a computed number: `label` says what it is, `unit` what it is counted in.
void DescribeResult(QLabel* result, QLabel* label, const QString& unit);

}  // namespace corvessa
