// What a screen reader hears of a designed window: each window by its role and title, each result
// field as read-only text named by the label that describes it, with its unit, each new result as
// it comes, and no decoration. Everything it hears comes from the window's own texts.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace corvessa {

class FittedLabel;

// Has Qt describe `window`, a designed window being built, and its controls as above. Called
// before anything of the window is set: Qt may ask for its description as soon as it has a title.
void DescribeDesignedWindow(QWidget* window);

// `result`, just made, shows computed numbers: read-only text for assistive technology.
void MarkAsResult(FittedLabel* result);

// `result` shows a computed number: `label` says what it is, `unit` what it is counted in.
void DescribeResult(QLabel* result, QLabel* label, const QString& unit);

// `result` has just been given a new result: a listener hears it, with what it is and its unit,
// wherever the focus is, and the focus stays there.
void AnnounceResult(QLabel* result);

}  // namespace corvessa
