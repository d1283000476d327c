// What the program says where it cannot open its windows.
#include "missingdisplay.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace corvessa {
namespace {

// How Qt's attempt at one platform ended, as it reported it.
struct Attempt {
    QString platform;
    bool installed = true;  // false: Qt found no plugin of that name
};

// Qt says, for each platform it tried and could not start, either that it could not find the
// platform's plugin or that it could not load it although it was found.
QList<Attempt> AttemptsReported(const QStringList& qtMessages) {
    static const QRegularExpression pattern(
        uR"re(Could not (find|load) the Qt platform plugin "([^"]*)")re"_s);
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
                attempts.append({platform, match.captured(1) == u"load"_s});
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
        return settings.waylandDisplay.isEmpty()
                   ? u"il display Wayland predefinito (WAYLAND_DISPLAY non è impostata)"_s
                   : u"il display Wayland \""_s + settings.waylandDisplay +
                         u"\" indicato da WAYLAND_DISPLAY"_s;
    }
    return settings.x11Display.isEmpty()
               ? u"un display X (DISPLAY non è impostata)"_s
               : u"il display X \""_s + settings.x11Display + u"\" indicato da DISPLAY"_s;
}

}  // namespace

DisplaySettings DisplaySettings::FromEnvironment() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

QString StartFailureLine(const DisplaySettings& settings, const QStringList& qtMessages) {
    if (settings.nothingSet()) {
        return u"corvessa: nessun display grafico trovato (le variabili DISPLAY e WAYLAND_DISPLAY "
               u"non sono impostate)"_s;
    }
    const bool asked = !settings.platform.isEmpty();
    QList<Attempt> attempts = AttemptsReported(qtMessages);
    if (attempts.isEmpty()) {
        attempts = AttemptsExpected(settings);
    }
    QStringList causes;
    QStringList displays;  // not opened by the platforms Qt chose by itself
    for (const Attempt& attempt : std::as_const(attempts)) {
        const bool opensDisplay = attempt.platform == u"xcb"_s || IsWayland(attempt.platform);
        const QString named = u"la piattaforma grafica \""_s + attempt.platform + u'"' +
                              (asked ? u" richiesta da QT_QPA_PLATFORM"_s : QString());
        if (!attempt.installed) {
            causes << named + u" non è installata"_s +
                          (IsWayland(attempt.platform) ? u" (si trova nel pacchetto qt6-wayland)"_s
                                                       : QString());
        } else if (!opensDisplay) {
            causes << named + u" non si è avviata"_s;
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

QMessageLogContext MissingDisplayReport::ContextOf(const HeldMessage& message) {
    const auto text = [](const QByteArray& bytes) {
        return bytes.isNull() ? nullptr : bytes.constData();
    };
    return QMessageLogContext(text(message.file), message.line, text(message.function),
                              text(message.category));
}

MissingDisplayReport::MissingDisplayReport() {
    previous_ = qInstallMessageHandler(&MissingDisplayReport::Handle);
}

MissingDisplayReport::~MissingDisplayReport() {
    end();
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
    const DisplaySettings settings = DisplaySettings::FromEnvironment();
    QStringList qtLines;
    for (const HeldMessage& held : std::as_const(held_)) {
        qtLines << qFormatLogMessage(held.type, ContextOf(held), held.text);
    }
    qtLines << qFormatLogMessage(type, context, message).trimmed();
    QString report = StartFailureLine(settings, qtLines) + u'\n';
    // Without any display variable the one line says it all.
    if (!settings.nothingSet()) {
        report += qtLines.join(u'\n') + u'\n';
    }
    std::fputs(report.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace corvessa
