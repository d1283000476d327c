// The program's start as the program runs it: the font configuration is read before the first
// window, and Qt's messages are held only while the platform starts.
#include "app/fontpreparation.h"
#include "app/program.h"

#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_Start : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fontsAreReadBeforeTheWaitEnds();
    void runWaitsForFontsAndPassesMessagesOn();
};

namespace {

std::atomic<bool> fontsRead = false;

void SlowRead() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fontsRead = true;
}

}  // namespace

void tst_Start::fontsAreReadBeforeTheWaitEnds() {
    fontsRead = false;
    FontPreparation fonts(&SlowRead);
    fonts.wait();
    QVERIFY2(fontsRead, "the wait ended before the fonts were read");
    fonts.wait();  // a second wait has nothing to wait for
}

namespace {

QStringList logged;

void Record(QtMsgType, const QMessageLogContext&, const QString& text) {
    logged << text;
}

// Once the main window is shown, notes whether the fonts had been read, logs a warning, notes
// whether it reached the test's handler at once, and closes the window, which ends the run.
bool readBeforeTheWindow = false;
QString heardAtOnce;
void WarnOnceShown(QWidget* mainWindow) {
    readBeforeTheWindow = fontsRead;
    qWarning("avviso dopo l'avvio");
    heardAtOnce = logged.join(u"; "_s);
    QMetaObject::invokeMethod(mainWindow, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace

// The program's run: its first window waits for the fonts, and a message of the running program
// goes out when it is logged, not at the end of the run.
void tst_Start::runWaitsForFontsAndPassesMessagesOn() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    logged.clear();
    heardAtOnce.clear();
    fontsRead = false;
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    char name[] = "corvessa";
    char* argv[] = {name, nullptr};
    const int code = RunProgram(1, argv, &WarnOnceShown, &SlowRead);
    qInstallMessageHandler(previous);
    QCOMPARE(code, 0);
    QVERIFY2(readBeforeTheWindow, "the main window was shown before the fonts were read");
    QVERIFY2(heardAtOnce.contains(u"avviso dopo l'avvio"_s),
             qPrintable(u"held back; heard then: "_s + heardAtOnce));
}

QTEST_APPLESS_MAIN(tst_Start)
#include "tst_start.moc"
