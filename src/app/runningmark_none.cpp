// Where packages are not replaced under a running program, there is nothing to mark.
#include "runningmark.h"

namespace corvessa {

void MarkProgramRunning() {}

}  // namespace corvessa
