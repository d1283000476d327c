// Helpers for window tests.
#pragma once

#include <QApplication>
#include <QWidget>

// Closes every open window and lets the closed ones be destroyed, as the event loop would.
inline void CloseAllWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The windows that are shown, by object name.
inline QStringList OpenWindows() {
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            names << window->objectName();
        }
    }
    names.sort();
    return names;
}
