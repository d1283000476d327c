// Windows destroyed by another X11 client.
#include "destroyedwindows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>

#include <xcb/xproto.h>

namespace corvessa {
namespace {

// Watches the X events that reach Qt and, when a visible top-level widget's native window is
// reported destroyed, asks that widget to close. The filter only looks: each event goes on to Qt.
class DestroyedWindows final : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client's request; masked off, 0x91 and 0x11
        // both count as the notice.
        if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
            return false;
        }
        const auto window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            // The program's own closes hide a window before its native window goes.
            if (shown->isVisible() && shown->internalWinId() == window) {
                // Queued, so that the close runs from the event loop and not inside this filter.
                QMetaObject::invokeMethod(shown, &QWidget::close, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

}  // namespace

void CloseWindowsDestroyedByOthers() {
    if (QGuiApplication::platformName() == QLatin1StringView("xcb")) {
        // Static because Qt keeps only the pointer and the filter must outlive this call.
        static DestroyedWindows filter;
        QCoreApplication::instance()->installNativeEventFilter(&filter);
    }
}

}  // namespace corvessa
