// One window test's session: the main window shown and active, the message boxes answered. Its end
// checks that no unexpected modal window appeared and closes every window.
#pragma once

#include "messageboxes.h"

#include <QString>

#include <memory>

class QLineEdit;

namespace corvessa {
class Form1;
}

class WindowSession {
  public:
    // False when the main window did not become active.
    [[nodiscard]] bool start();
    // What went wrong, or the empty text: an unexpected modal window, or a window left open.
    [[nodiscard]] QString finish();

    corvessa::Form1* main() const { return main_; }
    const MessageBoxes& boxes() const { return *boxes_; }

  private:
    corvessa::Form1* main_ = nullptr;
    std::unique_ptr<MessageBoxes> boxes_;
};

// Replaces the text box's text by typing, as a user does; the empty text deletes it.
void TypeInto(QLineEdit* edit, const QString& text);
