// Chooses a window's menu items as a user does with the mouse.
#pragma once

#include <QWidget>

// Clicks the menu bar title `menu`, then the item `item` in the menu it opens. Both are object
// names. Returns false when either is missing or the menu did not open.
[[nodiscard]] bool ChooseMenuItem(QWidget* window, const char* menu, const char* item);
