// The runtime services every window relies on, through real widgets: the message box shows its
// prompt as typed, and a window's handler guard defers a close asked for during a handler to the
// handler's end, once.
#include "runtime/handlerguard.h"
#include "runtime/message.h"
#include "support/messageboxes.h"
#include "support/windowchecks.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

// A window that stays alive when closed, so that what happens after a close can be seen.
class GuardedWindow : public QWidget {
  public:
    GuardedWindow() : closeButton(new QPushButton(this)), otherButton(new QPushButton(this)) {
        auto* guard = new HandlerGuard(this);
        guard->connect(closeButton, &QPushButton::clicked, this, &GuardedWindow::closeThenWork);
        guard->connect(otherButton, &QPushButton::clicked, this, &GuardedWindow::work);
    }

    QPushButton* closeButton;
    QPushButton* otherButton;
    bool visibleAfterClose = false;  // during the handler that closed it
    int closes = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        QWidget::closeEvent(event);
    }

  private:
    void closeThenWork() {
        close();
        visibleAfterClose = isVisible();
    }
    void work() {}
};

}  // namespace

class tst_Runtime : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { IgnorePlatformNotices(); }
    void messageShowsItsPromptAsTyped_data();
    void messageShowsItsPromptAsTyped();
    void closeDuringAHandlerHappensOnceAtItsEnd();
};

void tst_Runtime::messageShowsItsPromptAsTyped_data() {
    QTest::addColumn<QString>("prompt");
    QTest::newRow("markup") << u"<b>Inserire</b> la cilindrata"_s;
    QTest::newRow("an entity") << u"1 &lt; 2 & 3 > 2"_s;
}

void tst_Runtime::messageShowsItsPromptAsTyped() {
    QFETCH(QString, prompt);
    QWidget window;
    window.show();
    MessageBoxes boxes;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    boxes.whileNextShown([&](QMessageBox* box) {
        const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        QVERIFY(label);
        shown = label->text();
        format = label->textFormat();
    });
    ShowMessage(&window, prompt);
    QCOMPARE(boxes.texts(), QStringList{prompt});
    QCOMPARE(shown, prompt);
    QCOMPARE(format, Qt::PlainText);
}

void tst_Runtime::closeDuringAHandlerHappensOnceAtItsEnd() {
    GuardedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.closeButton, Qt::LeftButton);
    QVERIFY(window.visibleAfterClose);  // still open while its handler ran
    QVERIFY(!window.isVisible());       // closed when it ended
    // Shown again, later handlers leave it open: the deferred close was done once.
    window.show();
    const int closes = window.closes;
    QTest::mouseClick(window.otherButton, Qt::LeftButton);
    QVERIFY(window.isVisible());
    QCOMPARE(window.closes, closes);
}

QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
