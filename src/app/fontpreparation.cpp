// Reading the font configuration on a thread of its own.
#include "fontpreparation.h"

namespace corvessa {

FontPreparation::FontPreparation(void (*read)()) {
    if (read) {
        thread_ = std::jthread(read);
    }
}

void FontPreparation::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace corvessa
