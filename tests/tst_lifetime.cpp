// The program ends when its last window closes, whichever window that is, and not before. Each
// case runs the real event loop: exec() returns only when the program would end.
#include "about/frmabout.h"
#include "converters/converterform.h"
#include "main_window/form1.h"
#include "support/windowchecks.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_Lifetime : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { IgnorePlatformNotices(); }
    void endsWithTheLastWindow_data();
    void endsWithTheLastWindow();
};

void tst_Lifetime::endsWithTheLastWindow_data() {
    QTest::addColumn<QString>("other");
    QTest::newRow("Form2 outlives Form1") << u"Form2"_s;
    QTest::newRow("Form3 outlives Form1") << u"Form3"_s;
    QTest::newRow("frmAbout outlives Form1") << u"frmAbout"_s;
}

void tst_Lifetime::endsWithTheLastWindow() {
    QFETCH(QString, other);
    Form1* main = ShowForm1();
    QWidget* window = nullptr;
    if (other == u"frmAbout"_s) {
        window = ShowAbout();
    } else {
        window = ShowConverter(other == u"Form2"_s ? ConverterKind::CvToKw : ConverterKind::KwToCv);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QStringList openAfterMainClosed;
    bool otherStillWorks = false;
    QTimer::singleShot(0, main, [main] {
        QTest::mouseClick(child<QPushButton>(main, "Command5"), Qt::LeftButton);
    });
    // Well after the main window has gone: the program is still running.
    QTimer::singleShot(200, window, [&, window] {
        openAfterMainClosed = OpenWindows();
        otherStillWorks = window->isVisible() && window->isEnabled();
        window->close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    connect(&watchdog, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        CloseAllWindows();
        QCoreApplication::quit();
    });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QCOMPARE(openAfterMainClosed, QStringList{other});
    QVERIFY(otherStillWorks);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(OpenWindows(), QStringList());
}

QTEST_MAIN(tst_Lifetime)
#include "tst_lifetime.moc"
