// A mark that this program is running, which its Windows installer and uninstaller look for before
// they replace or remove its files: files in use cannot be replaced there, and an update would be
// left half done.
#pragma once

namespace corvessa {

// Sets the mark for as long as the process lives (on Windows two named mutexes, named after the
// application id: one in the session and one seen from every session). Elsewhere nothing.
void MarkProgramRunning();

}  // namespace corvessa
