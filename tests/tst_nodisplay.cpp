// The program started where it cannot open its windows: one line in Italian that names the cause,
// Qt's own lines about it, and an ordinary exit code, not an abort.
#include "app/missingdisplay.h"
#include "app/xserverrefusal.h"
#include "support/scopedenvironment.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_NoDisplay : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void saysSoAndEnds_data();
    void saysSoAndEnds();
    void namesWhatTheServerOrTheLoaderSaid_data();
    void namesWhatTheServerOrTheLoaderSaid();
    void readsTheRefusalWithStandardInputClosed();
    void namesTheCause_data();
    void namesTheCause();
    void namesThePackageOfAMissingLibrary_data();
    void namesThePackageOfAMissingLibrary();
    void screens_data();
    void screens();
    void passesOnHeldMessagesOnceAsLogged();
    void vncServerOnATakenPort();
    void namedToAWaylandDesktop();
    void namedToTheDesktop_data();
    void namedToTheDesktop();
};

namespace {

// The environment of a start with no display settings of its own but `variables` (NAME=value),
// where a Wayland display's socket would be in `runtime`.
QProcessEnvironment StartEnvironment(const QString& runtime, const QStringList& variables) {
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_SESSION_TYPE"_s,
          u"QT_PLUGIN_PATH"_s, u"XAUTHORITY"_s, u"QT_QPA_PLATFORM_PLUGIN_PATH"_s}) {
        settings.remove(name);
    }
    settings.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    for (const QString& variable : variables) {
        settings.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }
    return settings;
}

// What a start that cannot show a window did: it ended by itself with exit code 1, `line` on
// standard error, after nothing but what libraries wrote there themselves (libxcb and libwayland
// write some causes before Qt gives up), and nothing on standard output. Returns what it did
// otherwise, or an empty text; `after` receives what followed the line.
QString Unlike(QProcess& program, const QString& line, QString* after = nullptr) {
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return u"it did not end by itself: it started where it should have said why not"_s;
    }
    const QString said = QString::fromUtf8(program.readAllStandardError());
    const qsizetype at = said.startsWith(line + u'\n') ? 0 : said.indexOf(u'\n' + line + u'\n');
    if (after) {
        *after = at < 0 ? QString() : said.mid(said.indexOf(u'\n', at + 1) + 1);
    }
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 1) {
        return u"it ended %1 %2, not with exit code 1; it said: %3"_s
            .arg(program.exitStatus() == QProcess::NormalExit ? u"with exit code"_s
                                                              : u"by signal"_s)
            .arg(program.exitCode())
            .arg(said);
    }
    if (at < 0 || said.left(at).contains(u"corvessa"_s) || said.left(at).contains(u"qt."_s)) {
        return u"it did not say the line expected first; it said: "_s + said;
    }
    if (!program.readAllStandardOutput().isEmpty()) {
        return u"it wrote on standard output"_s;
    }
    return {};
}

}  // namespace

void tst_NoDisplay::saysSoAndEnds_data() {
    QTest::addColumn<QStringList>("environment");  // NAME=value, besides a clean display setting
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("qtSays");      // in Qt's lines after it; empty: nothing follows
    QTest::addColumn<bool>("fullyBuffered");  // standard error, as a wrapper may set it up
    const QStringList none;
    QTest::newRow("no DISPLAY, no WAYLAND_DISPLAY")
        << none << none
        << u"corvessa: nessun display grafico trovato (le variabili DISPLAY e WAYLAND_DISPLAY "
           u"non sono impostate)"_s
        << QString() << false;
    // No X server listens on display 99 here.
    QTest::newRow("DISPLAY where nothing listens")
        << QStringList{u"DISPLAY=:99"_s} << none
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da DISPLAY)"_s
        << u"could not connect to display :99"_s << false;
    // The program ends as soon as it has written: nothing of it may stay in a buffer.
    QTest::newRow("standard error fully buffered")
        << QStringList{u"DISPLAY=:99"_s} << none
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da DISPLAY)"_s
        << u"could not connect to display :99"_s << true;
    QTest::newRow("a misspelt platform")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=nonesuch"_s} << none
        << u"corvessa: la piattaforma grafica \"nonesuch\" richiesta da QT_QPA_PLATFORM non è "
           u"installata"_s
        << u"Available platform plugins are: "_s << false;
    QTest::newRow("Wayland asked for where no compositor runs")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=wayland"_s,
                       u"WAYLAND_DISPLAY=corvessa-none"_s}
        << none
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland \"corvessa-none\" indicato da WAYLAND_DISPLAY"_s
        << u"Could not load the Qt platform plugin \"wayland\""_s << false;
    // X tried without DISPLAY: asked for, or after Wayland.
    QTest::newRow("X asked for without DISPLAY")
        << QStringList{u"QT_QPA_PLATFORM=xcb"_s} << none
        << u"corvessa: la piattaforma grafica \"xcb\" richiesta da QT_QPA_PLATFORM non ha potuto "
           u"aprire un display X (DISPLAY non è impostata)"_s
        << u"could not connect to display"_s << false;
    QTest::newRow("only WAYLAND_DISPLAY, where nothing listens")
        << QStringList{u"WAYLAND_DISPLAY=corvessa-none"_s} << none
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display "
           u"Wayland \"corvessa-none\" indicato da WAYLAND_DISPLAY né un display X (DISPLAY non è "
           u"impostata))"_s
        << u"Failed to create wl_display"_s << false;
    // libwayland finds a display named by a bare name only in XDG_RUNTIME_DIR, whether a
    // compositor runs or not.
    QTest::newRow("Wayland without XDG_RUNTIME_DIR")
        << QStringList{u"QT_QPA_PLATFORM=wayland"_s, u"WAYLAND_DISPLAY=wayland-0"_s,
                       u"XDG_RUNTIME_DIR="_s}
        << none
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland \"wayland-0\" indicato da WAYLAND_DISPLAY "
           u"(XDG_RUNTIME_DIR, la cartella in cui si trova, non è impostata)"_s
        << u"Failed to create wl_display"_s << false;
    // Qt's own options come before the variables.
    QTest::newRow("-display")
        << QStringList{u"DISPLAY=:98"_s} << QStringList{u"-display"_s, u":99"_s}
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da -display)"_s
        << u"could not connect to display :99"_s << false;
    // An option without its value is not Qt's: DISPLAY still names the display.
    QTest::newRow("-display without a value")
        << QStringList{u"DISPLAY=:99"_s} << QStringList{u"-display"_s}
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display X "
           u"\":99\" indicato da DISPLAY)"_s
        << u"could not connect to display :99"_s << false;
    QTest::newRow("--platform")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=xcb"_s}
        << QStringList{u"--platform"_s, u"nonesuch"_s}
        << u"corvessa: la piattaforma grafica \"nonesuch\" richiesta da -platform non è "
           u"installata"_s
        << u"Available platform plugins are: "_s << false;
    // A list of platforms that names none: Qt tries a platform without a name.
    QTest::newRow("a platform list of separators alone")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=;;"_s} << none
        << u"corvessa: QT_QPA_PLATFORM (\";;\") non nomina nessuna piattaforma grafica"_s
        << u"no Qt platform plugin could be initialized"_s << false;
    QTest::newRow("a platform of options alone")
        << QStringList{u"DISPLAY=:99"_s, u"QT_QPA_PLATFORM=:"_s} << none
        << u"corvessa: QT_QPA_PLATFORM (\":\") non nomina nessuna piattaforma grafica"_s
        << u"no Qt platform plugin could be initialized"_s << false;
    QTest::newRow("-platform of a separator")
        << QStringList{u"DISPLAY=:99"_s} << QStringList{u"-platform"_s, u";"_s}
        << u"corvessa: -platform (\";\") non nomina nessuna piattaforma grafica"_s
        << u"no Qt platform plugin could be initialized"_s << false;
    // A platform that takes the window and shows it to no one.
    QTest::newRow("a platform of Vulkan surfaces alone")
        << QStringList{u"QT_QPA_PLATFORM=vkkhrdisplay"_s} << none
        << u"corvessa: la piattaforma grafica \"vkkhrdisplay\" richiesta da QT_QPA_PLATFORM non "
           u"può mostrare le finestre del programma: mostra soltanto superfici Vulkan"_s
        << u"only supports QWindow with surfaceType == VulkanSurface"_s << false;
    // A platform that starts but finds no screen: a file that is no frame buffer.
    QTest::newRow("no screen")
        << QStringList{u"QT_QPA_PLATFORM=linuxfb:fb=/dev/null"_s} << none
        << u"corvessa: la piattaforma grafica \"linuxfb\" non ha trovato nessuno schermo"_s
        << u"linuxfb: Failed to initialize screen"_s << false;
}

void tst_NoDisplay::saysSoAndEnds() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    QFETCH(QString, qtSays);
    QFETCH(bool, fullyBuffered);
    const QTemporaryDir runtime;  // where a Wayland display's socket would be
    QVERIFY(runtime.isValid());
    QProcessEnvironment settings = StartEnvironment(runtime.path(), environment);
    if (fullyBuffered) {
        // stdbuf buffers through a preloaded library, which AddressSanitizer lets come first.
        const QString asan = settings.value(u"ASAN_OPTIONS"_s);
        settings.insert(u"ASAN_OPTIONS"_s,
                        asan + (asan.isEmpty() ? u""_s : u":"_s) + u"verify_asan_link_order=0"_s);
    }
    QProcess program;
    program.setProcessEnvironment(settings);
    if (fullyBuffered) {
        program.start(
            u"stdbuf"_s,
            QStringList{u"--error=65536"_s, qEnvironmentVariable("CORVESSA_PROGRAM")} + arguments);
    } else {
        program.start(qEnvironmentVariable("CORVESSA_PROGRAM"), arguments);
    }
    QString after;
    const QString unlike = Unlike(program, line, &after);
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
    if (qtSays.isEmpty()) {
        QCOMPARE(after, QString());
    } else {
        QVERIFY2(after.contains(qtSays), qPrintable(after));
    }
}

namespace {

// A private X server on a display number of its own choosing, for as long as the object lives.
class XServer {
  public:
    explicit XServer(const QStringList& options) {
        server_.start(qEnvironmentVariable("CORVESSA_XVFB"),
                      QStringList{u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s} + options);
        while (server_.waitForReadyRead(10000) && !server_.canReadLine()) {
        }
        if (server_.canReadLine()) {
            display_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
        }
    }
    ~XServer() {
        server_.kill();
        server_.waitForFinished();
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty where the server did not start.
    QString display() const { return display_; }

  private:
    QProcess server_;
    QString display_;
};

// An X authority file with one MIT-MAGIC-COOKIE-1 for any display, as Xvfb's -auth reads it.
bool WriteCookie(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);  // big-endian, as the format wants
    const auto field = [&out](const QByteArray& bytes) {
        out << quint16(bytes.size());
        out.writeRawData(bytes.constData(), int(bytes.size()));
    };
    out << quint16(0xffff);  // any address
    field({});
    field({});
    field("MIT-MAGIC-COOKIE-1");
    field(QByteArray(16, '\x5a'));
    return out.status() == QDataStream::Ok;
}

}  // namespace

// Causes only another program knows: an X server that refuses the connection, a loader that misses
// a library, a screen Qt cannot paint on.
void tst_NoDisplay::namesWhatTheServerOrTheLoaderSaid_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("line");  // %1: the private X server's display
    QTest::newRow("a refused authorisation")
        << u"refused"_s
        << u"corvessa: il display X \"%1\" indicato da DISPLAY ha rifiutato la connessione "
           u"(\"Authorization required, but no authorization protocol specified\"): "
           u"l'autorizzazione (XAUTHORITY) manca o non vale per questo display"_s;
    QTest::newRow("a plugin that lacks a library")
        << u"plugin"_s
        << u"corvessa: la piattaforma grafica \"xcb\" è installata ma non si è potuta caricare: "
           u"manca la libreria libcorvessa-missing.so.1"_s;
    // The folder Qt is told to take its platform plugin from is searched first, and it may be the
    // only one that has it.
    QTest::newRow("the only plugin, in QT_QPA_PLATFORM_PLUGIN_PATH, lacks a library")
        << u"QT_QPA_PLATFORM_PLUGIN_PATH"_s
        << u"corvessa: la piattaforma grafica \"xcb\" è installata ma non si è potuta caricare: "
           u"manca la libreria libcorvessa-missing.so.1"_s;
    QTest::newRow("the only plugin, in -platformpluginpath, lacks a library")
        << u"-platformpluginpath"_s
        << u"corvessa: la piattaforma grafica \"xcb\" è installata ma non si è potuta caricare: "
           u"manca la libreria libcorvessa-missing.so.1"_s;
    QTest::newRow("an 8-bit screen")
        << u"8-bit"_s
        << u"corvessa: lo schermo ha colori a 8 bit, troppo pochi per disegnare le finestre (ne "
           u"servono almeno 15)"_s;
}

void tst_NoDisplay::namesWhatTheServerOrTheLoaderSaid() {
    QFETCH(QString, cause);
    QFETCH(QString, line);
    if (qEnvironmentVariableIsEmpty("CORVESSA_XVFB") ||
        qEnvironmentVariableIsEmpty("CORVESSA_PATCHELF")) {
        QSKIP("needs Xvfb and patchelf, which the build did not find");
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QString program = qEnvironmentVariable("CORVESSA_PROGRAM");
    QStringList arguments;
    QStringList variables;
    QStringList serverOptions{u"-screen"_s, u"0"_s, u"640x480x24"_s};
    if (cause == u"refused"_s) {
        QVERIFY(WriteCookie(work.filePath(u"server-cookie"_s)));
        serverOptions << u"-auth"_s << work.filePath(u"server-cookie"_s);
        variables << u"XAUTHORITY="_s + work.filePath(u"no-cookie"_s);
    } else if (cause == u"8-bit"_s) {
        serverOptions = {u"-screen"_s, u"0"_s, u"640x480x8"_s};
    } else {
        // Qt's own xcb plugin, made to need a library that does not exist.
        const QString platforms = work.filePath(u"plugins/platforms"_s);
        QVERIFY(QDir().mkpath(platforms));
        const QString plugin = platforms + u"/libqxcb.so"_s;
        QVERIFY(QFile::copy(
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqxcb.so"_s, plugin));
        QCOMPARE(QProcess::execute(qEnvironmentVariable("CORVESSA_PATCHELF"),
                                   {u"--add-needed"_s, u"libcorvessa-missing.so.1"_s, plugin}),
                 0);
        if (cause == u"plugin"_s) {
            variables << u"QT_PLUGIN_PATH="_s + work.filePath(u"plugins"_s);
        } else {
            // A copy of the program whose Qt has no plugins of its own: the folder named is the
            // only one that has the platform.
            program = work.filePath(u"corvessa"_s);
            QVERIFY(QFile::copy(qEnvironmentVariable("CORVESSA_PROGRAM"), program));
            QFile settings(work.filePath(u"qt.conf"_s));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[Paths]\nPlugins=" + QFile::encodeName(work.filePath(u"none"_s)) +
                           '\n');
            settings.close();
            if (cause == u"-platformpluginpath"_s) {
                arguments << cause << platforms;
            } else {
                variables << cause + u'=' + platforms;
            }
        }
    }
    const XServer server(serverOptions);
    QVERIFY2(!server.display().isEmpty(), "the private X server did not start");
    variables << u"DISPLAY="_s + server.display();
    QProcess started;
    started.setProcessEnvironment(StartEnvironment(work.path(), variables));
    started.start(program, arguments);
    const QString unlike = Unlike(started, QString(line).replace(u"%1"_s, server.display()));
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
}

namespace {

int OpenDescriptors() {
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

}  // namespace

// The X server's reason is caught on a descriptor of its own, whichever descriptors are free (a
// program started with standard input closed has the lowest free), and every descriptor taken
// for it is given back.
void tst_NoDisplay::readsTheRefusalWithStandardInputClosed() {
    if (qEnvironmentVariableIsEmpty("CORVESSA_XVFB")) {
        QSKIP("needs Xvfb, which the build did not find");
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(WriteCookie(work.filePath(u"server-cookie"_s)));
    const XServer server(
        {u"-screen"_s, u"0"_s, u"640x480x24"_s, u"-auth"_s, work.filePath(u"server-cookie"_s)});
    QVERIFY2(!server.display().isEmpty(), "the private X server did not start");
    const ScopedVariable noCookie("XAUTHORITY", QFile::encodeName(work.filePath(u"no-cookie"_s)));
    const int input = dup(STDIN_FILENO);
    QVERIFY(input >= 0);
    close(STDIN_FILENO);
    const int before = OpenDescriptors();
    const QString reason = XServerRefusal(server.display());
    const int after = OpenDescriptors();
    dup2(input, STDIN_FILENO);
    close(input);
    QCOMPARE(reason, u"Authorization required, but no authorization protocol specified"_s);
    QCOMPARE(after, before);
}

// Causes that this machine's set of platforms cannot show: a platform that is not installed but
// for which a package is known, several platforms in turn, a platform that ends the program
// without a word from Qt, what a loader or an X server may say besides what the runs above show.
void tst_NoDisplay::namesTheCause_data() {
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::addColumn<QString>("x11Display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QStringList>("qtMessages");
    QTest::addColumn<QString>("xcbLoaderError");
    QTest::addColumn<QString>("xRefusal");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("runtimeDirSet");  // XDG_RUNTIME_DIR
    const QString notFound = u"Could not find the Qt platform plugin \"%1\" in \"\""_s;
    const QString notLoaded =
        u"Could not load the Qt platform plugin \"%1\" in \"\" even though it was found."_s;
    QTest::newRow("Wayland asked for, not installed")
        << u"wayland"_s << u":0"_s << QString() << QStringList{notFound.arg(u"wayland"_s)}
        << QString() << QString()
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non è "
           u"installata (si trova nel pacchetto qt6-wayland)"_s
        << true;
    QTest::newRow("Wayland, then X, asked for")
        << u"wayland;xcb"_s << u":0"_s << QString()
        << QStringList{notLoaded.arg(u"wayland"_s), notLoaded.arg(u"xcb"_s)} << QString()
        << QString()
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland predefinito (WAYLAND_DISPLAY non è impostata); la "
           u"piattaforma grafica \"xcb\" richiesta da QT_QPA_PLATFORM non ha potuto aprire il "
           u"display X \":0\" indicato da DISPLAY"_s
        << true;
    QTest::newRow("both displays named, neither opens")
        << QString() << u":0"_s << u"wayland-1"_s
        << QStringList{notLoaded.arg(u"wayland"_s), notLoaded.arg(u"xcb"_s)} << QString()
        << QString()
        << u"corvessa: nessun display grafico trovato (non è stato possibile aprire il display "
           u"Wayland \"wayland-1\" indicato da WAYLAND_DISPLAY né il display X \":0\" indicato da "
           u"DISPLAY)"_s
        << true;
    QTest::newRow("a platform that ends the program itself")
        << u"eglfs"_s << u":0"_s << QString() << QStringList{u"Could not find DRM device!"_s}
        << QString() << QString()
        << u"corvessa: la piattaforma grafica \"eglfs\" richiesta da QT_QPA_PLATFORM non si è "
           u"avviata"_s
        << true;
    QTest::newRow("a missing library of a known package")
        << QString() << u":0"_s << QString() << QStringList{notLoaded.arg(u"xcb"_s)}
        << u"Cannot load library /q/platforms/libqxcb.so: (libxcb-cursor.so.0: cannot open "
           u"shared object file: No such file or directory)"_s
        << QString()
        << u"corvessa: la piattaforma grafica \"xcb\" è installata ma non si è potuta caricare: "
           u"manca la libreria libxcb-cursor.so.0 (si trova nel pacchetto libxcb-cursor0)"_s
        << true;
    QTest::newRow("a loader error of another kind")
        << u"xcb"_s << u":0"_s << QString() << QStringList{notLoaded.arg(u"xcb"_s)}
        << u"Cannot load library q.so: (undefined symbol: f)"_s << QString()
        << u"corvessa: la piattaforma grafica \"xcb\" richiesta da QT_QPA_PLATFORM è installata "
           u"ma non si è potuta caricare (\"Cannot load library q.so: (undefined symbol: f)\")"_s
        << true;
    QTest::newRow("an X server refusing for another reason")
        << QString() << u":0"_s << QString() << QStringList{notLoaded.arg(u"xcb"_s)} << QString()
        << u"Maximum number of clients reached"_s
        << u"corvessa: il display X \":0\" indicato da DISPLAY ha rifiutato la connessione "
           u"(\"Maximum number of clients reached\")"_s
        << true;
    // Qt's Wayland platforms all start with "wayland".
    QTest::newRow("another Wayland platform asked for, no compositor")
        << u"wayland-egl"_s << QString() << QString()
        << QStringList{notLoaded.arg(u"wayland-egl"_s)} << QString() << QString()
        << u"corvessa: la piattaforma grafica \"wayland-egl\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland predefinito (WAYLAND_DISPLAY non è impostata)"_s
        << true;
    // A display given by its full path is found without XDG_RUNTIME_DIR.
    QTest::newRow("a Wayland display by its path, without XDG_RUNTIME_DIR")
        << u"wayland"_s << QString() << u"/run/compositor/wayland-0"_s
        << QStringList{notLoaded.arg(u"wayland"_s)} << QString() << QString()
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland \"/run/compositor/wayland-0\" indicato da "
           u"WAYLAND_DISPLAY"_s
        << false;
    QTest::newRow("Wayland asked for, neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR")
        << u"wayland"_s << QString() << QString() << QStringList{notLoaded.arg(u"wayland"_s)}
        << QString() << QString()
        << u"corvessa: la piattaforma grafica \"wayland\" richiesta da QT_QPA_PLATFORM non ha "
           u"potuto aprire il display Wayland predefinito (WAYLAND_DISPLAY e XDG_RUNTIME_DIR non "
           u"sono impostate)"_s
        << false;
    QTest::newRow("an X server refusing a wrong cookie")
        << QString() << u":0"_s << QString() << QStringList{notLoaded.arg(u"xcb"_s)} << QString()
        << u"Invalid MIT-MAGIC-COOKIE-1 key"_s
        << u"corvessa: il display X \":0\" indicato da DISPLAY ha rifiutato la connessione "
           u"(\"Invalid MIT-MAGIC-COOKIE-1 key\"): l'autorizzazione (XAUTHORITY) manca o non vale "
           u"per questo display"_s
        << true;
}

void tst_NoDisplay::namesTheCause() {
    QFETCH(QString, platform);
    QFETCH(QString, x11Display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QStringList, qtMessages);
    QFETCH(QString, xcbLoaderError);
    QFETCH(QString, xRefusal);
    QFETCH(QString, line);
    QFETCH(bool, runtimeDirSet);
    StartFindings findings;
    if (!xcbLoaderError.isEmpty()) {
        findings.loaderErrors.insert(u"xcb"_s, xcbLoaderError);
    }
    findings.xRefusal = xRefusal;
    QCOMPARE(StartFailureLine({platform, x11Display, waylandDisplay, runtimeDirSet}, qtMessages,
                              findings),
             line);
}

// The libraries a platform plugin most often lacks where Qt was copied or built by hand, each named
// with the Debian package that has it: the package that installed it here, or, where it is not
// installed, a package of that name that the archive has.
void tst_NoDisplay::namesThePackageOfAMissingLibrary_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("library");
    for (const char* library :
         {"libxcb-cursor.so.0", "libxcb-icccm.so.4", "libxcb-image.so.0", "libxcb-keysyms.so.1",
          "libxcb-randr.so.0", "libxcb-render-util.so.0", "libxcb-shape.so.0",
          "libxcb-xinerama.so.0", "libxcb-xkb.so.1", "libxkbcommon-x11.so.0"}) {
        QTest::newRow(library) << u"xcb"_s << QString::fromLatin1(library);
    }
    for (const char* library :
         {"libwayland-client.so.0", "libwayland-cursor.so.0", "libQt6WaylandClient.so.6"}) {
        QTest::newRow(library) << u"wayland"_s << QString::fromLatin1(library);
    }
}

void tst_NoDisplay::namesThePackageOfAMissingLibrary() {
    QFETCH(QString, platform);
    QFETCH(QString, library);
    StartFindings findings;
    findings.loaderErrors.insert(platform, u"Cannot load library /q/platforms/plugin.so: ("_s +
                                               library +
                                               u": cannot open shared object file: No such "
                                               u"file or directory)"_s);
    const QString line = StartFailureLine(
        {QString(), u":0"_s, QString(), true},
        {u"Could not load the Qt platform plugin \"%1\" in \"\" even though it was found."_s.arg(
            platform)},
        findings);
    const QString start = u"corvessa: la piattaforma grafica \""_s + platform +
                          u"\" è installata ma non si è potuta caricare: manca la libreria "_s +
                          library + u" (si trova nel pacchetto "_s;
    QVERIFY2(line.startsWith(start) && line.endsWith(u')'), qPrintable(line));
    const QString named = line.mid(start.size()).chopped(1);

    QProcess owner;
    owner.start(u"dpkg-query"_s, {u"-S"_s, u"*/"_s + library});
    QVERIFY2(owner.waitForFinished(10000), "dpkg-query did not answer");
    if (owner.exitCode() == 0) {
        // "package:architecture: path"
        QCOMPARE(named, QString::fromUtf8(owner.readAllStandardOutput()).section(u':', 0, 0));
        return;
    }
    QProcess archive;
    archive.start(u"apt-cache"_s, {u"show"_s, u"--no-all-versions"_s, named});
    QVERIFY2(archive.waitForFinished(10000), "apt-cache did not answer");
    QVERIFY2(archive.exitCode() == 0 && !archive.readAllStandardOutput().isEmpty(),
             qPrintable(named + u" is no package the archive knows"_s));
}

void tst_NoDisplay::screens_data() {
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("line");
    QTest::newRow("none") << false << 0
                          << u"corvessa: la piattaforma grafica \"xcb\" non ha trovato nessuno "
                             u"schermo"_s;
    QTest::newRow("8-bit") << true << 8
                           << u"corvessa: lo schermo ha colori a 8 bit, troppo pochi per "
                              u"disegnare le finestre (ne servono almeno 15)"_s;
    QTest::newRow("15-bit") << true << 15 << QString();
    QTest::newRow("24-bit") << true << 24 << QString();
}

void tst_NoDisplay::screens() {
    QFETCH(bool, hasScreen);
    QFETCH(int, depth);
    QFETCH(QString, line);
    QCOMPARE(UnusableScreenLine(u"xcb"_s, hasScreen, depth), line);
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

namespace {

// A property of an X window as bytes; empty where it has none.
QByteArray WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &std::free);
    if (!reply) {
        return {};
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The X11 class of the top-level window titled `title`, as a window manager and a task bar read
// it: instance and class, each ended by a zero byte. Empty while there is no such window.
QByteArray ClassOfWindowTitled(xcb_connection_t* connection, const QByteArray& title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree) {
        return {};
    }
    const xcb_atom_t name = Atom(connection, "_NET_WM_NAME");
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (WindowProperty(connection, windows[i], name) == title) {
            return WindowProperty(connection, windows[i], XCB_ATOM_WM_CLASS);
        }
    }
    return {};
}

}  // namespace

// The VNC platform whose server cannot open its port, which another program listens on: no one
// could reach the window, and the program says so and ends.
void tst_NoDisplay::vncServerOnATakenPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto close = qScopeGuard([&] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
    QVERIFY(listen(listener, 1) == 0);
    QVERIFY(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcess program;
    program.setProcessEnvironment(StartEnvironment(
        runtime.path(), {u"QT_QPA_PLATFORM=vnc:port=%1"_s.arg(ntohs(address.sin_port))}));
    program.start(qEnvironmentVariable("CORVESSA_PROGRAM"), {});
    QString after;
    const QString unlike =
        Unlike(program,
               u"corvessa: la piattaforma grafica \"vnc\" richiesta da "
               u"QT_QPA_PLATFORM non può ricevere connessioni: il suo server VNC "
               u"non ha potuto aprire la porta"_s,
               &after);
    QVERIFY2(unlike.isEmpty(), qPrintable(unlike));
    QVERIFY2(after.contains(u"QVncServer could not connect"_s), qPrintable(after));
}

void tst_NoDisplay::namedToTheDesktop_data() {
    QTest::addColumn<QString>("startedAs");  // the name the program is started by; empty: its own
    QTest::newRow("its own name") << QString();
    QTest::newRow("a link of another name") << u"trattore"_s;
}

// The program's windows carry its name to the desktop, whatever name it was started by: the X11
// class by which a window manager and a task bar group its windows and match them to the desktop
// entry (its StartupWMClass) for their name and icon.
void tst_NoDisplay::namedToTheDesktop() {
    QFETCH(QString, startedAs);
    if (qEnvironmentVariableIsEmpty("CORVESSA_XVFB")) {
        QSKIP("needs Xvfb, which the build did not find");
    }
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QString started = qEnvironmentVariable("CORVESSA_PROGRAM");
    if (!startedAs.isEmpty()) {
        const QString link = runtime.filePath(startedAs);
        QVERIFY(QFile::link(started, link));
        started = link;
    }
    const XServer server({u"-screen"_s, u"0"_s, u"1024x768x24"_s});
    QVERIFY2(!server.display().isEmpty(), "the private X server did not start");
    QProcess program;
    program.setProcessEnvironment(StartEnvironment(
        runtime.path(), {u"DISPLAY="_s + server.display(), u"QT_QPA_PLATFORM=xcb"_s}));
    program.start(started, {});
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    xcb_connection_t* connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(connection); });
    QVERIFY(!xcb_connection_has_error(connection));
    QByteArray shown;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     shown = ClassOfWindowTitled(connection, "Calcolatore Corvessa - MORVAKEL");
                     return !shown.isEmpty() || program.state() == QProcess::NotRunning;
                 },
                 10000),
             "the main window did not appear on the X server");
    QCOMPARE(shown, QByteArray("corvessa\0Corvessa\0", 18));
}

// Under Wayland the main window names the desktop entry as its app id, by which a dock matches it
// to the entry's name and icon, as it says it to a compositor of the test's own (weston, headless).
void tst_NoDisplay::namedToAWaylandDesktop() {
    const QString weston = qEnvironmentVariable("CORVESSA_WESTON");
    if (weston.isEmpty()) {
        QSKIP("needs weston, which the build did not find");
    }
    QTemporaryDir runtime;  // only its owner may use it, as a Wayland runtime folder
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString socket = runtime.filePath(u"corvessa-test"_s);
    QProcess compositor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    compositor.setProcessEnvironment(environment);
    compositor.setStandardOutputFile(QProcess::nullDevice());
    compositor.setStandardErrorFile(QProcess::nullDevice());
    // Weston names its backends so since version 12, and by their files before.
    for (const QString& backend : {u"headless"_s, u"headless-backend.so"_s}) {
        compositor.start(
            weston, {u"--backend="_s + backend, u"--socket=corvessa-test"_s, u"--idle-time=0"_s});
        // Without an event loop here, a process's end is seen by waiting for it.
        const auto up = [&] { return QFile::exists(socket) || compositor.waitForFinished(50); };
        if (QTest::qWaitFor(up, 10000) && QFile::exists(socket)) {
            break;
        }
        compositor.kill();
        compositor.waitForFinished();
    }
    const auto stopCompositor = qScopeGuard([&] {
        compositor.kill();
        compositor.waitForFinished();
    });
    QVERIFY2(QFile::exists(socket), "weston did not start");
    QProcess program;
    program.setProcessEnvironment(StartEnvironment(
        runtime.path(), {u"WAYLAND_DISPLAY=corvessa-test"_s, u"QT_QPA_PLATFORM=wayland"_s,
                         u"WAYLAND_DEBUG=client"_s}));
    program.start(qEnvironmentVariable("CORVESSA_PROGRAM"), {});
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    QByteArray said;
    const auto named = [&] {
        program.waitForReadyRead(100);  // no event loop reads it here
        said += program.readAllStandardError();
        return said.contains(".set_app_id(") || program.state() == QProcess::NotRunning;
    };
    QVERIFY2(QTest::qWaitFor(named, 10000), "the program named no app id to the compositor");
    // libwayland names an object "xdg_toplevel@15" before version 1.23, "xdg_toplevel#15" since.
    static const QRegularExpression appId(uR"re(xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\))re"_s);
    const auto match = appId.match(QString::fromUtf8(said));
    QVERIFY2(match.hasMatch(), said.right(2000).constData());
    QCOMPARE(match.captured(1), u"it.morvakel.corvessa"_s);
}

QTEST_APPLESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
