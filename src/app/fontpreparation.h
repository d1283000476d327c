// Reading the system's font configuration early, on a thread of its own.
//
// Where fonts come from fontconfig (Linux), loading its configuration and font cache is the largest
// single piece of the program's start-up, and the toolkit does it on the main thread when the first
// window asks for a font. Started before the QApplication, it overlaps the toolkit's own loading
// (its libraries, the platform plugin, the connection to the display) instead.
#pragma once

#include <thread>

namespace corvessa {

class FontPreparation {
  public:
    // Starts reading the configuration; does nothing where fonts do not come from fontconfig.
    FontPreparation();
    // Starts `read` instead, where it is given: what the wait below waits for.
    explicit FontPreparation(void (*read)());
    // Waits until the configuration has been read; call before the first window is built.
    void wait();

  private:
    std::jthread thread_;
};

}  // namespace corvessa
