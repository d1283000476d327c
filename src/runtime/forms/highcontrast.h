// Whether the user has asked Windows for high contrast.
#pragma once

namespace corvessa {

// True while Windows' high contrast is on (SPI_GETHIGHCONTRAST). False elsewhere: there a
// high-contrast scheme reaches the program only as its palette.
bool HighContrastOn();

// Has `probe` answer HighContrastOn() instead of the platform, for the tests; nullptr gives the
// question back to the platform.
void SetHighContrastProbe(bool (*probe)());

}  // namespace corvessa
