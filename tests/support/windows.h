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

// Drops the offscreen platform's notices that it cannot raise windows or pass on size hints, which
// say nothing about the program; every other message goes on to the test log.
void IgnoreOffscreenPlatformNotices();
