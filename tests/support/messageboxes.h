// Answers the program's real message boxes during a window test: records each one and presses its
// OK button. Any other modal window is recorded as unexpected and closed, so a test fails instead
// of hanging.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMessageBox;

class MessageBoxes : public QObject {
    Q_OBJECT
  public:
    struct Seen {
        QString title;
        QString text;
        bool hasIcon = false;
        QStringList buttons;
    };

    MessageBoxes();

    // The texts of the boxes seen so far, in order.
    QStringList texts() const;
    const QList<Seen>& seen() const { return seen_; }
    QStringList unexpected() const { return unexpected_; }
    void clear();
    // Runs `action` once, while the next box is shown, before the box is answered.
    void whileNextShown(std::function<void(QMessageBox*)> action);

  private:
    void answer();

    QTimer timer_;
    QList<Seen> seen_;
    QStringList unexpected_;
    std::function<void(QMessageBox*)> whileShown_;
};
