// The program's run: start-up, the main window and the event loop. main() is only this, and the
// start-up benchmark runs the same function, so that it measures what the program does.
#pragma once

class QWidget;

namespace corvessa {

// Runs the program until its last window closes and returns its exit code. `mainWindowShown`, if
// given, is called with the main window once it has been shown; `readFonts`, if given, stands in
// for the reading of the font configuration that the first window waits for.
int RunProgram(int argc, char* argv[], void (*mainWindowShown)(QWidget*) = nullptr,
               void (*readFonts)() = nullptr);

}  // namespace corvessa
