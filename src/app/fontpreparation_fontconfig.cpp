// Reading fontconfig's configuration on a thread of its own.
#include "fontpreparation.h"

#include <fontconfig/fontconfig.h>

namespace corvessa {

FontPreparation::FontPreparation() : thread_([] { FcInit(); }) {}

void FontPreparation::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace corvessa
