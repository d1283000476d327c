// Chooses a window's menu items as a user does with the mouse.
#pragma once

#include <QString>
#include <QWidget>

// Clicks the menu bar title `menu`, then the item `item` in the menu it opens. Both are object
// names. Returns false, after a warning in the test log that says what was seen, when either is
// missing or the menu did not open.
[[nodiscard]] bool ChooseMenuItem(QWidget* window, const char* menu, const char* item);

// Chooses `item` in `menu` and waits for the window named `opened` that it opens to be shown and
// active. Returns that window, or nullptr after a warning that says what was seen instead.
QWidget* OpenFromMenu(QWidget* window, const char* menu, const char* item, const QString& opened);
