// One window test's session.
#include "session.h"

#include "main_window/form1.h"
#include "windows.h"

#include <QLineEdit>
#include <QTest>

// The message box watcher is created only once the main window is active, so after a failed start
// it stays null, which finish() allows for but boxes() does not.
bool WindowSession::start() {
    main_ = corvessa::ShowForm1();
    if (!QTest::qWaitForWindowActive(main_)) {
        return false;
    }
    boxes_ = std::make_unique<MessageBoxes>();
    return true;
}

QString WindowSession::finish() {
    QString problems;
    if (boxes_ && !boxes_->unexpected().isEmpty()) {
        problems = QStringLiteral("unexpected modal windows: ") + boxes_->unexpected().join(u',');
    }
    // Destroys the records too, so they are read above.
    boxes_.reset();
    CloseAllWindows();
    if (!OpenWindows().isEmpty()) {
        problems += QStringLiteral(" windows left open: ") + OpenWindows().join(u',');
    }
    return problems;
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // Typing an empty text would send no keys and leave the selected text in place.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}
