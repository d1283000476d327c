// Whether the user has asked for high contrast: the platform's answer, or a test's.
#include "highcontrast.h"

namespace corvessa {

bool PlatformHighContrastOn();  // one per platform

namespace {
bool (*highContrastProbe)() = nullptr;
}

bool HighContrastOn() {
    return highContrastProbe ? highContrastProbe() : PlatformHighContrastOn();
}

void SetHighContrastProbe(bool (*probe)()) {
    highContrastProbe = probe;
}

}  // namespace corvessa
