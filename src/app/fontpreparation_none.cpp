// Where fonts do not come from fontconfig there is nothing to read early.
#include "fontpreparation.h"

namespace corvessa {

FontPreparation::FontPreparation() : FontPreparation(nullptr) {}

}  // namespace corvessa
