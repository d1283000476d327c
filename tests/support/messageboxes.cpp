// Answers the program's real message boxes during a window test.
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <utility>

// Polls every 5 ms for the active modal widget, which works while a box blocks its caller because
// the box's own event loop still delivers timer events. A message box is recorded and then
// answered; any other modal window is noted by object name and closed.
MessageBoxes::MessageBoxes() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxes::answer);
    timer_.start();
}

QStringList MessageBoxes::texts() const {
    QStringList texts;
    for (const Seen& box : seen_) {
        texts << box.text;
    }
    return texts;
}

void MessageBoxes::clear() {
    seen_.clear();
    unexpected_.clear();
}

void MessageBoxes::whileNextShown(std::function<void(QMessageBox*)> action) {
    whileShown_ = std::move(action);
}

void MessageBoxes::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        unexpected_ << modal->objectName();
        modal->close();
        return;
    }
    Seen seen{box->windowTitle(), box->text(), box->icon() != QMessageBox::NoIcon, {}};
    for (QAbstractButton* button : box->buttons()) {
        seen.buttons << button->text();
    }
    seen_ << seen;
    if (whileShown_) {
        // The action may close and delete the box, so a guarded pointer tells whether it can still
        // be answered.
        const QPointer<QMessageBox> shown = box;
        // Emptied before the call, so the action can register another for the next box.
        std::exchange(whileShown_, nullptr)(box);
        if (!shown) {
            return;
        }
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        box->close();
    }
}
