// Fonts from fontconfig: its configuration and cache are read early.
#include "fontpreparation.h"

#include <fontconfig/fontconfig.h>

namespace corvessa {

FontPreparation::FontPreparation() : FontPreparation([] { FcInit(); }) {}

}  // namespace corvessa
