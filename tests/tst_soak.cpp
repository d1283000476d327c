// Long use: every window opened and closed 500 times (CORVESSA_SOAK_ROUNDS for another count), and
// 10,000 calculations of every kind, all through the real widgets. Afterwards no window or widget
// is left over, and the resident memory has stayed within 2 MiB of what it was after the first
// hundred rounds.
#include "about/frmabout.h"
#include "main_window/form1.h"
#include "support/windowchecks.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <unistd.h>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

// Each round opens Form1, has its menu items open the three other windows, runs its share of the
// calculations through the fields and buttons, then clicks the windows shut and has Qt delete
// them. Resident memory is read at the same point of a round, once after the warm-up and once
// after the last round, so the two readings compare like with like. The reading comes from /proc,
// which ties the test to Linux.
constexpr int kDefaultRounds = 500;
constexpr int kCalculations = 10000;  // of each kind
constexpr int kWarmUpRounds = 100;
constexpr qint64 kAllowedGrowth = 2 * 1024 * 1024;

// The second field of statm is the resident size in pages, so 5000 pages of 4096 bytes give
// 20,480,000. An unreadable file gives -1 and a missing field 0, and longUse accepts neither as
// its baseline.
qint64 ResidentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void Click(const QWidget* window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

void Trigger(const QWidget* window, const char* item) {
    child<QAction>(window, item)->trigger();
}

}  // namespace

class tst_Soak : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { IgnorePlatformNotices(); }
    void longUse();
};

void tst_Soak::longUse() {
    bool isNumber = false;
    // At least 101 rounds, so that the baseline after round 100 is taken before the end: a setting
    // of 20 runs 101. Where the variable is unset or no number, this value is dropped for the
    // default.
    const int rounds = std::max(kWarmUpRounds + 1,
                                qEnvironmentVariableIntValue("CORVESSA_SOAK_ROUNDS", &isNumber));
    const int roundCount = isNumber ? rounds : kDefaultRounds;
    const int calculationsPerRound = kCalculations / roundCount;
    qint64 afterWarmUp = 0;
    for (int round = 0; round < roundCount; ++round) {
        Form1* main = ShowForm1();
        Trigger(main, "cvkw");
        Trigger(main, "kwcv");
        Trigger(main, "informazioni");
        QWidget* form2 = ShownWindow(u"Form2"_s);
        QWidget* form3 = ShownWindow(u"Form3"_s);
        QWidget* about = ShownWindow(u"frmAbout"_s);
        QVERIFY(form2 && form3 && about);

        for (int i = 0; i < calculationsPerRound; ++i) {
            // No number repeats: with 20 calculations a round, round 0 enters 1000 to 1019 and
            // round 499 ends at 10999.
            const QString number = QString::number(1000 + round * calculationsPerRound + i);
            child<QLineEdit>(main, "Text1")->setText(number);
            child<QLineEdit>(main, "Text2")->setText(u"2200"_s);
            Click(main, "Command1");
            child<QLineEdit>(main, "Text3")->setText(number);
            child<QLineEdit>(main, "Text4")->setText(u"72"_s);
            Click(main, "Command3");
            child<QLineEdit>(form2, "Text1")->setText(number);
            Click(form2, "Command3");
            child<QLineEdit>(form3, "Text1")->setText(number);
            Click(form3, "Command3");
        }
        QVERIFY(!child<QLabel>(main, "Label4")->text().isEmpty());
        QVERIFY(!child<QLabel>(form3, "Label3")->text().isEmpty());

        Click(form2, "Command1");
        Click(form3, "Command1");
        Click(about, "cmdOK");
        Click(main, "Command5");
        // What the event loop does between a user's actions, closed windows' deletion included.
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions waiting outside a running event loop, so they
        // are delivered by hand. Without this the closed windows would pile up and count as
        // growth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(OpenWindows(), QStringList());
        if (round + 1 == kWarmUpRounds) {
            afterWarmUp = ResidentBytes();
        }
    }
    // Hidden widgets and child widgets count here too, so a window that was closed but not deleted
    // is found.
    QCOMPARE(QApplication::allWidgets().size(), 0);
    const qint64 atEnd = ResidentBytes();
    QVERIFY(afterWarmUp > 0);
    qInfo("resident memory after %d rounds: %lld KiB; after %d: %lld KiB", kWarmUpRounds,
          afterWarmUp / 1024, roundCount, atEnd / 1024);
    QVERIFY2(atEnd - afterWarmUp <= kAllowedGrowth,
             qPrintable(u"grew by %1 KiB"_s.arg((atEnd - afterWarmUp) / 1024)));
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
