// Answers the program's real message boxes during a window test.
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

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
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        box->close();
    }
}
