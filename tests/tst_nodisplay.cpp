// The program started where there is no display to open its windows on: one line in Italian and
// an ordinary exit code, not an abort.
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_NoDisplay : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void saysSoAndEnds_data();
    void saysSoAndEnds();
};

void tst_NoDisplay::saysSoAndEnds_data() {
    QTest::addColumn<QString>("display");  // DISPLAY, or none
    QTest::addColumn<QString>("line");
    QTest::newRow("no DISPLAY, no WAYLAND_DISPLAY")
        << QString()
        << u"corvessa: nessun display grafico trovato (le variabili DISPLAY e WAYLAND_DISPLAY "
           u"non sono impostate)\n"_s;
    // No X server listens on display 99 here.
    QTest::newRow("DISPLAY where nothing listens")
        << u":99"_s
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire quello "
           u"indicato da DISPLAY o WAYLAND_DISPLAY)\n"_s;
}

void tst_NoDisplay::saysSoAndEnds() {
    QFETCH(QString, display);
    QFETCH(QString, line);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}) {
        environment.remove(name);
    }
    if (!display.isEmpty()) {
        environment.insert(u"DISPLAY"_s, display);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("CORVESSA_PROGRAM"), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // not ended by a signal
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), line);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

QTEST_APPLESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
