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
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); })) {
        return false;
    }
    QAction* choice = Find(popup->actions(), item);
    if (!choice) {
        return false;
    }
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(choice).center());
    return true;
}
