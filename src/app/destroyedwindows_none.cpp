// Where no other program can destroy the program's windows, there is nothing to watch.
#include "destroyedwindows.h"

namespace corvessa {

void CloseWindowsDestroyedByOthers() {}

}  // namespace corvessa
