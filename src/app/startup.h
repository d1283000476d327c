// What the application sets up before its first window: its name, its desktop entry, Qt's own
// texts in Italian like the rest of the program, and the closing of a window that another X11
// client destroys.
#pragma once

namespace corvessa {

// Call once the QApplication exists.
void SetUpApplication();

}  // namespace corvessa
