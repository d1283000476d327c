// Reading fontconfig's configuration on a thread of its own.
#include "fontpreparation.h"

#include <fontconfig/fontconfig.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace corvessa {
namespace {

// Linux puts a new thread on its creator's processor and moves it to an idle one only at its next
// balancing, some milliseconds later: about as long as this thread lives. Until then the two
// threads would take turns on one processor while the others stand idle, and the start-up would
// gain nothing from the thread. So the thread is sent away from the main thread's processor at
// once (where the program may use more than one).
void RunBesideCurrentProcessor([[maybe_unused]] std::jthread& thread) {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int current = sched_getcpu();
    if (current < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        !CPU_ISSET(current, &allowed) || CPU_COUNT(&allowed) < 2) {
        return;
    }
    CPU_CLR(current, &allowed);
    pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
#endif
}

}  // namespace

FontPreparation::FontPreparation() {
#ifdef __GLIBC__
    // glibc gives each new thread a heap (an arena) of its own: the configuration read here, and
    // later what Qt's own threads allocate, would sit in pages apart from the main thread's heap,
    // each with its own slack (about 350 KiB more memory at start-up). No thread of this program
    // allocates enough to need a heap of its own.
    mallopt(M_ARENA_MAX, 1);
#endif
    thread_ = std::jthread([] { FcInit(); });
    RunBesideCurrentProcessor(thread_);
}

void FontPreparation::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace corvessa
