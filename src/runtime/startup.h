// What the application sets up before its first window: its name, its desktop entry and Qt's own
// texts in Italian, like the rest of the program; and the image format plugins, loaded early.
#pragma once

namespace corvessa {

// Call once the QApplication exists.
void SetUpApplication();

// Loads Qt's image format plugins. The first window reads pictures (the Fusion style draws a
// frame's border from one, the menu bar's overflow button has one), and Qt's image reader loads
// every installed image format plugin, with its libraries, at the first picture it reads: about
// 2.5 ms. Needing no fonts, it can be done while the font configuration is still being read.
void LoadImageFormatPlugins();

}  // namespace corvessa
