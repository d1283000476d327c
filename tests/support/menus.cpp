// Chooses a window's menu items as a user does with the mouse.
#include "menus.h"

#include "windowchecks.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

QAction* Find(const QList<QAction*>& actions, const char* name) {
    for (QAction* action : actions) {
        if (action->objectName() == QLatin1StringView(name)) {
            return action;
        }
    }
    return nullptr;
}

// The pointer as the window system reports it to Qt: each move and click reaches the window under
// it at once. A move of the real pointer (QCursor::setPos, which QTest uses for a widget) arrives
// when the window system sends it, under wine often after the click that follows it, and a menu
// takes a click as the one that opened it where the pointer has not moved since.
void Move(QWidget* widget, const QPoint& position) {
    QWidget* window = widget->window();
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, position));
}

void Click(QWidget* widget, const QPoint& position) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, position));
}

}  // namespace

bool ChooseMenuItem(QWidget* window, const char* menu, const char* item) {
    auto* bar = window->findChild<QMenuBar*>();
    QAction* title = bar ? Find(bar->actions(), menu) : nullptr;
    if (!title || !title->menu()) {
        qWarning("%s has no menu %s", qPrintable(window->objectName()), menu);
        return false;
    }
    // The pointer travels as a real one does: onto the title, then onto the item. A click alone
    // does not move it, and a menu ignores a pointer that has not moved since it opened (Qt 6.8
    // counts the first motion over a new menu as that).
    const QPoint onTitle = bar->actionGeometry(title).center();
    Move(bar, onTitle);
    Click(bar, onTitle);
    QMenu* popup = title->menu();
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, Promptly())) {
        qWarning("the menu %s did not open when its title was clicked", menu);
        return false;
    }
    QAction* choice = Find(popup->actions(), item);
    if (!choice) {
        qWarning("the menu %s has no item %s", menu, item);
        return false;
    }
    const QRect onItem = popup->actionGeometry(choice);
    const bool highlighted = QTest::qWaitFor(
        [&] {
            Move(popup, onItem.topLeft() + QPoint(2, 2));
            Move(popup, onItem.center());
            return popup->activeAction() == choice;
        },
        Promptly());
    if (!highlighted) {
        qWarning("the item %s of the menu %s was not highlighted under the pointer", item, menu);
        return false;
    }
    Click(popup, onItem.center());
    return true;
}

QWidget* OpenFromMenu(QWidget* window, const char* menu, const char* item, const QString& opened) {
    if (!ChooseMenuItem(window, menu, item)) {
        return nullptr;
    }
    QWidget* shown = nullptr;
    if (QTest::qWaitFor(
            [&] {
                shown = ShownWindow(opened);
                // The application's active window, with its focus widget: on Windows a window
                // counts as active as soon as the system says so, before Qt has moved the focus.
                return shown && QApplication::activeWindow() == shown;
            },
            Promptly())) {
        return shown;
    }
    const QWidget* active = QApplication::activeWindow();
    qWarning("choosing %s in the menu %s: %s; open: %s; active: %s", item, menu,
             shown ? "the window opened but did not become the active one"
                   : qPrintable(opened + QStringLiteral(" did not open")),
             qPrintable(OpenWindows().join(u", ")),
             active ? qPrintable(active->objectName()) : "none");
    return nullptr;
}
