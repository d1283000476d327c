// The lifetime of the program's windows: each exists at most once, is created in its design state
// when first shown, and is destroyed with its contents when closed. The program ends when the last
// window closes (QApplication's quitOnLastWindowClosed).
#pragma once

#include <QPointer>
#include <QWidget>

namespace corvessa {

// Shows the window held in `slot` modeless, creating it with `create` when there is none, or
// brings the existing one to the front with its contents unchanged.
template <typename Window, typename Create>
Window* ShowWindow(QPointer<Window>& slot, Create create) {
    // A closed window is hidden at once but deleted only later by the event loop: it no longer
    // counts as open.
    if (slot && !slot->isVisible()) {
        slot.clear();
    }
    if (!slot) {
        slot = create();
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (slot->isMinimized()) {
        slot->showNormal();
    } else {
        slot->show();
    }
    slot->raise();
    slot->activateWindow();
    return slot;
}

}  // namespace corvessa
