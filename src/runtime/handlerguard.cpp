// A window's handlers run to their end with the window alive.
#include "handlerguard.h"

#include <QEvent>

namespace corvessa {

HandlerGuard::HandlerGuard(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool HandlerGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && running_ > 0) {
        closePending_ = true;
        // Ignoring the event keeps the window open; repeated requests leave just one pending
        // close.
        event->ignore();
        return true;
    }
    return false;
}

HandlerGuard::Running::Running(HandlerGuard& guard) : guard_(guard) {
    ++guard_.running_;
}

HandlerGuard::Running::~Running() {
    // Nested handlers count 2, 1, 0; the decrement comes before close(), since the filter would
    // hold that close back too.
    if (--guard_.running_ == 0 && guard_.closePending_) {
        guard_.closePending_ = false;
        guard_.window_->close();
    }
}

}  // namespace corvessa
