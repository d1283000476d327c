// Helpers for window tests.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Closes every open window and lets the closed ones be destroyed, as the event loop would.
void CloseAllWindows();

// The windows that are shown, by object name, sorted.
QStringList OpenWindows();

// The controls of `window` whose caption or text, measured in the font it is drawn in, does not
// fit inside them, by object name.
QStringList ClippedControls(const QWidget* window);

// The font a control's caption is drawn in, as "8.25 bold": its size in points and its weight.
QString DrawnFont(const QWidget* control);

// Drops the offscreen platform's notices that it cannot raise windows or pass on size hints, which
// say nothing about the program; every other message goes on to the test log.
void IgnoreOffscreenPlatformNotices();
