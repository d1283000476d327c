// The running mark on Windows: named mutexes, as installers look for them.
#include "runningmark.h"

#include "runtime/appid.h"

#include <windows.h>

#include <string>

namespace corvessa {

void MarkProgramRunning() {
    // The handles stay open until the process ends, when Windows closes them. A mark that cannot
    // be made (the global one, where a policy forbids it) only leaves the installer less to see.
    for (const char* scope : {"Local\\", "Global\\"}) {
        CreateMutexA(nullptr, FALSE, (std::string(scope) + kAppId).c_str());
    }
}

}  // namespace corvessa
