// The program started where it cannot open its windows: one line in Italian that names the cause,
// Qt's own lines about it, and an ordinary exit code, not an abort.
#include "app/missingdisplay.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_NoDisplay : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void saysSoAndEnds_data();
    void saysSoAndEnds();
    void namesTheCause_data();
    void namesTheCause();
    void passesOnHeldMessagesOnceAsLogged();
};

void tst_NoDisplay::saysSoAndEnds_data() {
    QTest::addColumn<QStringList>("environment");  // NAME=value, besides a clean display setting
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("qtSays");      // in Qt's lines after it; empty: nothing follows
    QTest::addColumn<bool>("fullyBuffered");  // standard error, as a wrapper may set it up
    QTest::newRow("no DISPLAY, no WAYLAND_DISPLAY")
        << QStringList()
        << u"corvessa: nessun display grafico trovato (le variabili DISPLAY e WAYLAND_DISPLAY "
           u"non sono impostate)"_s
        << QString() << false;
    // No X server listens on display 99 here.
    QTest::newRow("DISPLAY where nothing listens")
        << QStringList{u"DISPLAY=:99"_s}
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da DISPLAY)"_s
        << u"could not connect to display :99"_s << false;
    // The program ends as soon as it has written: nothing of it may stay in a buffer.
    QTest::newRow("standard error fully buffered")
        << QStringList{u"DISPLAY=:99"_s}
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da DISPLAY)"_s
        << u"could not connect to display :99"_s << true;
    QTest::newRow("a misspelt platform")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=nonesuch"_s}
        << u"corvessa: la piattaforma grafica \"nonesuch\" richiesta da QT_QPA_PLATFORM non è "
           u"installata"_s
        << u"Available platform plugins are: "_s << false;
    QTest::newRow("Wayland asked for where no compositor runs")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=wayland"_s,
                       u"WAYLAND_DISPLAY=corvessa-none"_s}
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland \"corvessa-none\" indicato da WAYLAND_DISPLAY"_s
        << u"Could not load the Qt platform plugin \"wayland\""_s << false;
}

void tst_NoDisplay::saysSoAndEnds() {
    QFETCH(QStringList, environment);
    QFETCH(QString, line);
    QFETCH(QString, qtSays);
    QFETCH(bool, fullyBuffered);
    const QTemporaryDir runtime;  // where a Wayland display's socket would be
    QVERIFY(runtime.isValid());
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_SESSION_TYPE"_s}) {
        settings.remove(name);
    }
    settings.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    for (const QString& variable : environment) {
        settings.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }
    if (fullyBuffered) {
        // stdbuf buffers through a preloaded library, which AddressSanitizer lets come first.
        const QString asan = settings.value(u"ASAN_OPTIONS"_s);
        settings.insert(u"ASAN_OPTIONS"_s,
                        asan + (asan.isEmpty() ? u""_s : u":"_s) + u"verify_asan_link_order=0"_s);
    }
    QProcess program;
    program.setProcessEnvironment(settings);
    if (fullyBuffered) {
        program.start(u"stdbuf"_s, {u"--error=65536"_s, qEnvironmentVariable("CORVESSA_PROGRAM")});
    } else {
        program.start(qEnvironmentVariable("CORVESSA_PROGRAM"), {});
    }
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // not ended by a signal
    QCOMPARE(program.exitCode(), 1);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    if (qtSays.isEmpty()) {
        QCOMPARE(said, line + u'\n');
    } else {
        QCOMPARE(said.section(u'\n', 0, 0), line);
        QVERIFY2(said.section(u'\n', 1).contains(qtSays), qPrintable(said));
    }
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Causes that this machine's set of platforms cannot show: a platform that is not installed but
// for which a package is known, several platforms in turn, a platform that ends the program
// without a word from Qt.
void tst_NoDisplay::namesTheCause_data() {
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::addColumn<QString>("x11Display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QStringList>("qtMessages");
    QTest::addColumn<QString>("line");
    const QString notFound = u"Could not find the Qt platform plugin \"%1\" in \"\""_s;
    const QString notLoaded =
        u"Could not load the Qt platform plugin \"%1\" in \"\" even though it was found."_s;
    QTest::newRow("Wayland asked for, not installed")
        << u"wayland"_s << u":0"_s << QString() << QStringList{notFound.arg(u"wayland"_s)}
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non è "
           u"installata (si trova nel pacchetto qt6-wayland)"_s;
    QTest::newRow("Wayland, then X, asked for")
        << u"wayland;xcb"_s << u":0"_s << QString()
        << QStringList{notLoaded.arg(u"wayland"_s), notLoaded.arg(u"xcb"_s)}
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland predefinito (WAYLAND_DISPLAY non è impostata); la "
           u"piattaforma grafica \"xcb\" richiesta da QT_QPA_PLATFORM non ha potuto aprire il "
           u"display X \":0\" indicato da DISPLAY"_s;
    QTest::newRow("both displays named, neither opens")
        << QString() << u":0"_s << u"wayland-1"_s
        << QStringList{notLoaded.arg(u"wayland"_s), notLoaded.arg(u"xcb"_s)}
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display "
           u"Wayland \"wayland-1\" indicato da WAYLAND_DISPLAY né il display X \":0\" indicato da "
           u"DISPLAY)"_s;
    QTest::newRow("a platform that ends the program itself")
        << u"eglfs"_s << u":0"_s << QString() << QStringList{u"Could not find DRM device!"_s}
        << u"corvessa: la piattaforma grafica \"eglfs\" richiesta da QT_QPA_PLATFORM non si è "
           u"avviata"_s;
}

void tst_NoDisplay::namesTheCause() {
    QFETCH(QString, platform);
    QFETCH(QString, x11Display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QStringList, qtMessages);
    QFETCH(QString, line);
    QCOMPARE(StartFailureLine({platform, x11Display, waylandDisplay}, qtMessages), line);
}

namespace {

struct Logged {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};
QList<Logged> logged;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    logged.append({type, context.category, context.file, context.function, context.line, text});
}

}  // namespace

// Qt's messages while the program starts are held back, then passed on once, as they were logged.
void tst_NoDisplay::passesOnHeldMessagesOnceAsLogged() {
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    logged.clear();
    {
        MissingDisplayReport report;
        QMessageLogger("startup.cpp", 42, "Start()", "corvessa.test").warning("tenuto");
        QVERIFY(logged.isEmpty());
        report.end();
        QCOMPARE(logged.size(), 1);
        report.end();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(logged.size(), 1);
    const Logged& message = logged.first();
    QCOMPARE(message.type, QtWarningMsg);
    QCOMPARE(message.category, "corvessa.test"_ba);
    QCOMPARE(message.file, "startup.cpp"_ba);
    QCOMPARE(message.line, 42);
    QCOMPARE(message.function, "Start()"_ba);
    QCOMPARE(message.text, u"tenuto"_s);
}

QTEST_APPLESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
