// What the program says where it cannot open its windows.
#include "missingdisplay.h"

#include "xserverrefusal.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace corvessa {
namespace {

// How Qt's attempt at one platform ended, as it reported it.
struct Attempt {
    QString platform;
    bool installed = true;      // false: Qt found no plugin of that name
    QString pluginFolder = {};  // where Qt was told to look first; empty: its usual folders
};

// Qt says, for each platform it tried and could not start, either that it could not find the
// platform's plugin or that it could not load it although it was found.
QList<Attempt> AttemptsReported(const QStringList& qtMessages) {
    static const QRegularExpression pattern(
        uR"re(Could not (find|load) the Qt platform plugin "([^"]*)" in "([^"]*)")re"_s);
    QList<Attempt> attempts;
    for (const QString& message : qtMessages) {
        auto matches = pattern.globalMatch(message);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const QString platform = match.captured(2);
            const bool known =
                std::any_of(attempts.cbegin(), attempts.cend(),
                            [&](const Attempt& a) { return a.platform == platform; });
            if (!known) {
                attempts.append({platform, match.captured(1) == u"load"_s, match.captured(3)});
            }
        }
    }
    return attempts;
}

// The platforms Qt tries where it says nothing of them: those asked for, else the display
// variables'.
QList<Attempt> AttemptsExpected(const DisplaySettings& settings) {
    QList<Attempt> attempts;
    if (!settings.platform.isEmpty()) {
        for (const QString& entry : settings.platform.split(u';', Qt::SkipEmptyParts)) {
            attempts.append({entry.section(u':', 0, 0).toLower()});
        }
        return attempts;
    }
    if (!settings.waylandDisplay.isEmpty()) {
        attempts.append({u"wayland"_s});
    }
    attempts.append({u"xcb"_s});
    return attempts;
}

bool IsWayland(const QString& platform) {
    return platform.startsWith(u"wayland"_s);
}

// The display a platform that opens one could not open.
QString DisplayNotOpened(const QString& platform, const DisplaySettings& settings) {
    if (IsWayland(platform)) {
        // Without XDG_RUNTIME_DIR a display named by a bare name cannot be found.
        const bool lost = !settings.runtimeDirSet && !settings.waylandDisplay.startsWith(u'/');
        if (settings.waylandDisplay.isEmpty()) {
            return lost ? u"il display Wayland predefinito (WAYLAND_DISPLAY e XDG_RUNTIME_DIR non "
                          u"sono impostate)"_s
                        : u"il display Wayland predefinito (WAYLAND_DISPLAY non è impostata)"_s;
        }
        return u"il display Wayland \""_s + settings.waylandDisplay +
               u"\" indicato da WAYLAND_DISPLAY"_s +
               (lost ? u" (XDG_RUNTIME_DIR, la cartella in cui si trova, non è impostata)"_s
                     : QString());
    }
    return settings.x11Display.isEmpty() ? u"un display X (DISPLAY non è impostata)"_s
                                         : u"il display X \""_s + settings.x11Display +
                                               u"\" indicato da "_s + settings.x11DisplayFrom;
}

// An X server that refused the connection, with its reason.
QString DisplayRefused(const DisplaySettings& settings, const QString& reason) {
    static const QRegularExpression authorisation(u"authori[sz]ation|cookie"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    return u"il display X \""_s + settings.x11Display + u"\" indicato da "_s +
           settings.x11DisplayFrom + u" ha rifiutato la connessione (\""_s + reason + u"\")"_s +
           (reason.contains(authorisation)
                ? u": l'autorizzazione (XAUTHORITY) manca o non vale per questo display"_s
                : QString());
}

// The Debian packages of the libraries that Qt's platform plugins need and that a Qt copied or
// built by hand most often lacks.
QString PackageOf(const QString& library) {
    static const QHash<QString, QString> packages = {
        {u"libxcb-cursor.so.0"_s, u"libxcb-cursor0"_s},
        {u"libxcb-icccm.so.4"_s, u"libxcb-icccm4"_s},
        {u"libxcb-image.so.0"_s, u"libxcb-image0"_s},
        {u"libxcb-keysyms.so.1"_s, u"libxcb-keysyms1"_s},
        {u"libxcb-randr.so.0"_s, u"libxcb-randr0"_s},
        {u"libxcb-render-util.so.0"_s, u"libxcb-render-util0"_s},
        {u"libxcb-shape.so.0"_s, u"libxcb-shape0"_s},
        {u"libxcb-xinerama.so.0"_s, u"libxcb-xinerama0"_s},
        {u"libxcb-xkb.so.1"_s, u"libxcb-xkb1"_s},
        {u"libxkbcommon-x11.so.0"_s, u"libxkbcommon-x11-0"_s},
        {u"libwayland-client.so.0"_s, u"libwayland-client0"_s},
        {u"libwayland-cursor.so.0"_s, u"libwayland-cursor0"_s},
        {u"libQt6WaylandClient.so.6"_s, u"libqt6waylandclient6"_s},
    };
    return packages.value(library);
}

// What a plugin that was found but could not be loaded lacks: the missing library where the
// loader names one, else the loader's own words.
QString NotLoaded(const QString& loaderError) {
    static const QRegularExpression missing(
        uR"re(([^\s:()]+): cannot open shared object file)re"_s);
    const auto match = missing.match(loaderError);
    if (!match.hasMatch()) {
        return u" è installata ma non si è potuta caricare (\""_s + loaderError + u"\")"_s;
    }
    const QString library = match.captured(1);
    const QString package = PackageOf(library);
    return u" è installata ma non si è potuta caricare: manca la libreria "_s + library +
           (package.isEmpty() ? QString() : u" (si trova nel pacchetto "_s + package + u')');
}

// The folders Qt looks for a platform plugin in, in its order.
QStringList PluginFolders(const Attempt& attempt) {
    QStringList folders;
    if (!attempt.pluginFolder.isEmpty()) {
        folders << attempt.pluginFolder;
    }
    for (const QString& path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        folders << path + u"/platforms"_s;
    }
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s
            << QCoreApplication::applicationDirPath() + u"/platforms"_s;
    return folders;
}

// What the loader says of the first plugin for `attempt`'s platform, where loading it fails.
QString LoaderError(const Attempt& attempt) {
    for (const QString& folder : PluginFolders(attempt)) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            QPluginLoader plugin(file.absoluteFilePath());
            const QJsonArray keys =
                plugin.metaData().value(u"MetaData"_s).toObject().value(u"Keys"_s).toArray();
            const bool forPlatform = std::any_of(keys.begin(), keys.end(), [&](const auto& key) {
                return key.toString().compare(attempt.platform, Qt::CaseInsensitive) == 0;
            });
            if (!forPlatform) {
                continue;
            }
            // Qt keeps the failed library under its canonical path and answers a second load of
            // it with "Unknown error": another spelling of the same file is loaded afresh.
            QLibrary library(folder + u"/./"_s + file.fileName());
            if (library.load()) {
                library.unload();
                return {};
            }
            return library.errorString();
        }
    }
    return {};
}

}  // namespace

DisplaySettings DisplaySettings::FromStart(const QStringList& arguments) {
    DisplaySettings settings{
        qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
        qEnvironmentVariable("WAYLAND_DISPLAY"), !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")};
    // Qt takes its options with one dash or two.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString option =
            arguments[i].startsWith(u"--"_s) ? arguments[i].mid(1) : arguments[i];
        if (option == u"-platform"_s) {
            settings.platform = arguments[++i];
            settings.platformFrom = u"-platform"_s;
        } else if (option == u"-display"_s) {
            settings.x11Display = arguments[++i];
            settings.x11DisplayFrom = u"-display"_s;
        }
    }
    return settings;
}

QString StartFailureLine(const DisplaySettings& settings, const QStringList& qtMessages,
                         const StartFindings& findings) {
    if (settings.nothingSet()) {
        return u"corvessa: nessun display grafico trovato (le variabili DISPLAY e WAYLAND_DISPLAY "
               u"non sono impostate)"_s;
    }
    const bool asked = !settings.platform.isEmpty();
    QList<Attempt> attempts = AttemptsReported(qtMessages);
    if (attempts.isEmpty()) {
        attempts = AttemptsExpected(settings);
    }
    // A list of platforms that names none (";", ":"): Qt tries a platform without a name.
    attempts.removeIf([](const Attempt& attempt) { return attempt.platform.isEmpty(); });
    if (asked && attempts.isEmpty()) {
        return u"corvessa: "_s + settings.platformFrom + u" (\""_s + settings.platform +
               u"\") non nomina nessuna piattaforma grafica"_s;
    }
    QStringList causes;
    QStringList displays;  // not opened by the platforms Qt chose by itself
    for (const Attempt& attempt : std::as_const(attempts)) {
        const bool opensDisplay = attempt.platform == u"xcb"_s || IsWayland(attempt.platform);
        const QString named = u"la piattaforma grafica \""_s + attempt.platform + u'"' +
                              (asked ? u" richiesta da "_s + settings.platformFrom : QString());
        if (findings.loaderErrors.contains(attempt.platform)) {
            causes << named + NotLoaded(findings.loaderErrors.value(attempt.platform));
        } else if (!attempt.installed) {
            causes << named + u" non è installata"_s +
                          (IsWayland(attempt.platform) ? u" (si trova nel pacchetto qt6-wayland)"_s
                                                       : QString());
        } else if (!opensDisplay) {
            causes << named + u" non si è avviata"_s;
        } else if (!IsWayland(attempt.platform) && !findings.xRefusal.isEmpty()) {
            causes << DisplayRefused(settings, findings.xRefusal);
        } else if (asked) {
            causes << named + u" non ha potuto aprire "_s +
                          DisplayNotOpened(attempt.platform, settings);
        } else {
            displays << DisplayNotOpened(attempt.platform, settings);
        }
    }
    if (!displays.isEmpty()) {
        causes.prepend(u"nessun display grafico trovato (non è stato possibile aprire "_s +
                       displays.join(u" né "_s) + u')');
    }
    return u"corvessa: "_s + causes.join(u"; "_s);
}

QString UnusableScreenLine(const QString& platform, bool hasScreen, int depth) {
    // Qt paints windows in 15-bit colour and more; below that its painters do not start.
    constexpr int kLeastDepth = 15;
    if (!hasScreen) {
        return u"corvessa: la piattaforma grafica \""_s + platform +
               u"\" non ha trovato nessuno schermo"_s;
    }
    if (depth < kLeastDepth) {
        return u"corvessa: lo schermo ha colori a %1 bit, troppo pochi per disegnare le finestre "
               u"(ne servono almeno %2)"_s.arg(depth)
                   .arg(kLeastDepth);
    }
    return {};
}

QString UnreachableWindowLine(const QString& platform, const QString& askedBy, bool hasNativeWindow,
                              const QStringList& qtMessages) {
    const QString named = u"corvessa: la piattaforma grafica \""_s + platform + u'"' +
                          (askedBy.isEmpty() ? QString() : u" richiesta da "_s + askedBy);
    if (!hasNativeWindow) {
        return named + u" non può mostrare le finestre del programma"_s;
    }
    // Platforms that start and take the window, but show it to no one, as Qt says of them.
    struct Unseen {
        QString platform;
        QString qtSays;
        QString cause;
    };
    static const Unseen kUnseen[] = {
        {u"vnc"_s, u"QVncServer could not connect"_s,
         u" non può ricevere connessioni: il suo server VNC non ha potuto aprire la porta"_s},
        {u"vkkhrdisplay"_s, u"only supports QWindow with surfaceType == VulkanSurface"_s,
         u" non può mostrare le finestre del programma: mostra soltanto superfici Vulkan"_s},
    };
    for (const Unseen& unseen : kUnseen) {
        const bool said = std::any_of(qtMessages.cbegin(), qtMessages.cend(),
                                      [&](const QString& m) { return m.contains(unseen.qtSays); });
        if (platform == unseen.platform && said) {
            return named + unseen.cause;
        }
    }
    return {};
}

QMessageLogContext MissingDisplayReport::ContextOf(const HeldMessage& message) {
    const auto text = [](const QByteArray& bytes) {
        return bytes.isNull() ? nullptr : bytes.constData();
    };
    return QMessageLogContext(text(message.file), message.line, text(message.function),
                              text(message.category));
}

QStringList MissingDisplayReport::HeldLines() {
    QStringList lines;
    for (const HeldMessage& held : std::as_const(held_)) {
        lines << qFormatLogMessage(held.type, ContextOf(held), held.text);
    }
    return lines;
}

MissingDisplayReport::MissingDisplayReport(const QStringList& arguments) {
    arguments_ = arguments;
    previous_ = qInstallMessageHandler(&MissingDisplayReport::Handle);
}

MissingDisplayReport::~MissingDisplayReport() {
    end();
}

void MissingDisplayReport::requireUsableScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString line = UnusableScreenLine(QGuiApplication::platformName(), screen != nullptr,
                                            screen ? screen->depth() : 0);
    if (line.isEmpty()) {
        return;
    }
    ReportAndExit(line, HeldLines());
}

void MissingDisplayReport::requireReachableWindow(const QWidget* window) {
    // A platform may finish its start in a call it posted (the VNC server opens its port so).
    QCoreApplication::sendPostedEvents();
    const DisplaySettings settings = DisplaySettings::FromStart(arguments_);
    const QWindow* shown = window->windowHandle();
    const QString line =
        UnreachableWindowLine(QGuiApplication::platformName(),
                              settings.platform.isEmpty() ? QString() : settings.platformFrom,
                              shown && shown->handle(), HeldLines());
    if (!line.isEmpty()) {
        ReportAndExit(line, HeldLines());
    }
}

void MissingDisplayReport::ReportAndExit(const QString& line, const QStringList& qtLines) {
    const QString report =
        line + u'\n' + qtLines.join(u'\n') + (qtLines.isEmpty() ? u""_s : u"\n"_s);
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void MissingDisplayReport::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : std::as_const(held_)) {
        const QMessageLogContext context = ContextOf(message);
        if (previous_) {
            previous_(message.type, context, message.text);
        } else {
            qt_message_output(message.type, context, message.text);
        }
    }
    held_.clear();
}

void MissingDisplayReport::Handle(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
    if (type != QtFatalMsg) {
        held_.append({type, QByteArray(context.category), QByteArray(context.file), context.line,
                      QByteArray(context.function), message});
        return;
    }
    // Constructing the QApplication ends only this way: no platform could start.
    const DisplaySettings settings = DisplaySettings::FromStart(arguments_);
    QStringList qtLines = HeldLines();
    qtLines << qFormatLogMessage(type, context, message).trimmed();
    const QString line = StartFailureLine(settings, qtLines, Investigate(settings, qtLines));
    // Without any display variable the one line says it all.
    ReportAndExit(line, settings.nothingSet() ? QStringList() : qtLines);
}

StartFindings MissingDisplayReport::Investigate(const DisplaySettings& settings,
                                                const QStringList& qtLines) {
    StartFindings findings;
    bool xTried = false;
    for (const Attempt& attempt : AttemptsReported(qtLines)) {
        if (!attempt.installed) {
            continue;
        }
        const QString error = LoaderError(attempt);
        if (!error.isEmpty()) {
            findings.loaderErrors.insert(attempt.platform, error);
        } else if (attempt.platform == u"xcb"_s) {
            xTried = true;
        }
    }
    if (xTried) {
        findings.xRefusal = XServerRefusal(settings.x11Display);
    }
    return findings;
}

}  // namespace corvessa
