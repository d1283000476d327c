// Reading fontconfig's configuration on a thread of its own.
#include "fontpreparation.h"

#include <fontconfig/fontconfig.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace corvessa {

FontPreparation::FontPreparation() {
#ifdef __GLIBC__
    // glibc gives each new thread a heap (an arena) of its own: the configuration read here, and
    // later what Qt's own threads allocate, would sit in pages apart from the main thread's heap,
    // each with its own slack (about 350 KiB more memory at start-up). No thread of this program
    // allocates enough to need a heap of its own.
    mallopt(M_ARENA_MAX, 1);
#endif
    thread_ = std::jthread([] { FcInit(); });
}

void FontPreparation::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace corvessa
