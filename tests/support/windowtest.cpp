// The fixture of the window tests.
#include "windowtest.h"

#include "app/startup.h"
#include "main_window/form1.h"
#include "menus.h"
#include "windowchecks.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// Qt Test runs this once before the first test function, then init() and cleanup() around each
// one, so every test gets a fresh main window and message box watcher. What cleanup() finds wrong
// fails the test that caused it.
void WindowTest::initTestCase() {
    IgnorePlatformNotices();
    corvessa::SetUpApplication();
}

void WindowTest::init() {
    // Results in the "." locale unless a test asks for another.
    QLocale::setDefault(QLocale::c());
    main_ = corvessa::ShowForm1();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    boxes_ = std::make_unique<MessageBoxes>();
}

void WindowTest::cleanup() {
    QString problems;
    if (boxes_ && !boxes_->unexpected().isEmpty()) {
        problems = QStringLiteral("unexpected modal windows: ") + boxes_->unexpected().join(u',');
    }
    boxes_.reset();
    CloseAllWindows();
    if (!OpenWindows().isEmpty()) {
        problems += QStringLiteral(" windows left open: ") + OpenWindows().join(u',');
    }
    // Checked last because a failed QVERIFY2 returns at once: the windows are closed by then, and
    // the next test starts without them.
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void WindowTest::Run(Via via, const char* button, const char* menu, const char* item) const {
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>(main_, button), Qt::LeftButton);
    } else {
        // On failure this returns from Run() only; the calling test carries on unless it checks
        // for the failure itself.
        QVERIFY(ChooseMenuItem(main_, menu, item));
    }
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}
