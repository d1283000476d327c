// A window's handlers run to their end with the window alive.
//
// A handler can wait in a message box, and meanwhile the window may be asked to close: an
// accessibility client can press its exit button, the window system can send a close request. A
// window closed then would be destroyed inside the message box's event loop, under the handler
// still running and under the box itself. Instead, a close asked for while a handler runs takes
// effect when the last running handler of that window has ended.
#pragma once

#include <QObject>
#include <QWidget>

namespace corvessa {

class HandlerGuard final : public QObject {
  public:
    // Guards `window`, which owns the guard.
    explicit HandlerGuard(QWidget* window);

    // Connects `signal` of `sender` to `handler`, a method of the guarded window, run guarded.
    template <typename Sender, typename Signal, typename Window>
    void connect(const Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
        Q_ASSERT(window == window_);
        QObject::connect(sender, signal, window, [this, window, handler] {
            const Running running(*this);
            (window->*handler)();
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Running {
      public:
        explicit Running(HandlerGuard& guard);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        HandlerGuard& guard_;
    };

    QWidget* window_;
    int running_ = 0;
    bool closePending_ = false;
};

}  // namespace corvessa
