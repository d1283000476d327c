// Helpers for window tests.
#pragma once

#include <QStringList>

class QWidget;

// Closes every open window and lets the closed ones be destroyed, as the event loop would.
void CloseAllWindows();

// The windows that are shown, by object name, sorted.
QStringList OpenWindows();

// The controls of `window` whose caption or text does not fit inside them, by object name.
QStringList ClippedControls(const QWidget* window);
