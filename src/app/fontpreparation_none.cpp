// Where fonts do not come from fontconfig there is nothing to read early.
#include "fontpreparation.h"

namespace corvessa {

FontPreparation::FontPreparation() = default;

void FontPreparation::wait() {}

}  // namespace corvessa
