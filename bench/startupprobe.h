// Start-up probe for the benchmark: when the window has been shown and painted for the first time,
// prints the CLOCK_MONOTONIC time in nanoseconds and ends the program. The benchmark subtracts the
// time it started the process at.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace corvessa::bench {

class StartupProbe : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint event has been handled and flushed to the screen.
            QTimer::singleShot(0, watched, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("painted %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

  private:
    bool seen_ = false;
};

inline void InstallStartupProbe(QWidget* window) {
    window->installEventFilter(new StartupProbe(window));
}

}  // namespace corvessa::bench
