// The fixture of the window tests: every test starts with the main window shown and active and
// the message boxes answered, and ends with every window closed and no unexpected modal window.
#pragma once

#include "messageboxes.h"
#include "windowchecks.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;

namespace corvessa {
class Form1;
}

class WindowTest : public QObject {
    Q_OBJECT
  public:
    // How a command is given: its button, or its menu item.
    enum class Via { Button, Menu };
    Q_ENUM(Via)

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

  protected:
    corvessa::Form1* main() const { return main_; }
    MessageBoxes& boxes() const { return *boxes_; }

    // Gives a command of the main window: clicks `button`, or chooses `item` in `menu`.
    void Run(Via via, const char* button, const char* menu, const char* item) const;

  private:
    corvessa::Form1* main_ = nullptr;
    std::unique_ptr<MessageBoxes> boxes_;
};

// Replaces the text box's text by typing, as a user does; the empty text deletes it.
void TypeInto(QLineEdit* edit, const QString& text);
