// Windows destroyed by someone else. On X11 any client may destroy any window; Qt then goes on
// as if the window were still there, and with it shown the program would never end. A window whose
// native window is destroyed is closed instead, as by its close box (a close asked for while one of
// its handlers runs waits for the handler's end), so that the windows' lifetime rules hold.
#pragma once

namespace corvessa {

// Call once the QApplication exists. Does nothing where the window system destroys no one's
// windows but the program's own.
void CloseWindowsDestroyedByOthers();

}  // namespace corvessa
