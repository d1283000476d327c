// Chooses a window's menu items as a user does with the mouse.
#include "menus.h"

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

}  // namespace

bool ChooseMenuItem(QWidget* window, const char* menu, const char* item) {
    auto* bar = window->findChild<QMenuBar*>();
    QAction* title = bar ? Find(bar->actions(), menu) : nullptr;
    if (!title || !title->menu()) {
        return false;
    }
    // The pointer travels as a real one does: onto the title, then onto the item. A click alone
    // does not move it, and a menu ignores a pointer that has not moved since it opened (Qt 6.8
    // counts the first motion over a new menu as that).
    const QPoint onTitle = bar->actionGeometry(title).center();
    QTest::mouseMove(bar, onTitle);
    QTest::mouseClick(bar, Qt::LeftButton, {}, onTitle);
    QMenu* popup = title->menu();
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); })) {
        return false;
    }
    QAction* choice = Find(popup->actions(), item);
    if (!choice) {
        return false;
    }
    const QRect onItem = popup->actionGeometry(choice);
    const bool highlighted = QTest::qWaitFor(
        [&] {
            QTest::mouseMove(popup, onItem.topLeft() + QPoint(2, 2));
            QTest::mouseMove(popup, onItem.center());
            return popup->activeAction() == choice;
        },
        1000);
    if (!highlighted) {
        return false;
    }
    QTest::mouseClick(popup, Qt::LeftButton, {}, onItem.center());
    return true;
}
