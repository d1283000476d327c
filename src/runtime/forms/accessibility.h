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

// `decoration` is drawn for the eye alone (a line, a picture beside a title): a listener hears
// nothing of it.
void MarkAsDecoration(QWidget* decoration);

// `result` shows a computed number: `label` says what it is, `unit` what it is counted in.
void DescribeResult(QLabel* result, QLabel* label, const QString& unit);

// What a listener hears of the result `result` shows: what it is, the number as shown, its unit
// ("Il Trattore sviluppa una potenza di 32,6620822676198 CV"), on every platform.
QString ResultSentence(QLabel* result);

// `result` has just been given a new result: a listener hears its sentence wherever the focus is,
// also the same result again, and the focus stays where it is.
void AnnounceResult(QLabel* result);

}  // namespace corvessa
