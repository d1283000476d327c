// What the application sets up before its first window: its name, its desktop entry and Qt's own
// texts in Italian, like the rest of the program.
#pragma once

namespace corvessa {

// Call once the QApplication exists.
void SetUpApplication();

}  // namespace corvessa
