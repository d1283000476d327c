// What the program says where it cannot open its windows (an ssh session, a cron job, a container,
// a misspelt QT_QPA_PLATFORM, a platform plugin that is not installed or lacks a library, an X
// server that refuses the connection, a platform without a screen it can paint on): one line in
// Italian that names the cause, then the lines Qt printed about it, which are what a search for
// help finds; and exit code 1, rather than an abort or a crash.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWidget;

namespace corvessa {

// What the program's start tells Qt about the display: each text empty where nothing says it.
struct DisplaySettings {
    QString platform;           // the platforms to try, separated by ';'
    QString x11Display;         // the X display
    QString waylandDisplay;     // WAYLAND_DISPLAY
    bool runtimeDirSet = true;  // XDG_RUNTIME_DIR, the folder a Wayland display is found in
    // What asked for the platform and named the X display: Qt's options -platform and -display,
    // which come before the variables, or the variables.
    QString platformFrom = QStringLiteral("QT_QPA_PLATFORM");
    QString x11DisplayFrom = QStringLiteral("DISPLAY");

    // From the environment and the command line, as Qt reads them.
    static DisplaySettings FromStart(const QStringList& arguments);
    // No platform asked for and no display named: nothing more to say than that.
    bool nothingSet() const {
        return platform.isEmpty() && x11Display.isEmpty() && waylandDisplay.isEmpty();
    }
};

// What the program found out by itself, once Qt had given up, of why a platform did not start.
struct StartFindings {
    QHash<QString, QString> loaderErrors;  // by platform: what the loader said of its plugin
    QString xRefusal;                      // the X server's reason for refusing the connection
};

// The line that names why no platform could start, from the settings, from what Qt said while it
// tried each platform (whether it found the platform's plugin at all) and from the findings,
// without a newline.
QString StartFailureLine(const DisplaySettings& settings, const QStringList& qtMessages,
                         const StartFindings& findings = {});

// The line that says why a platform that started cannot show a window, or an empty text where it
// can: it found no screen, or a screen with too few colours for Qt to paint on.
QString UnusableScreenLine(const QString& platform, bool hasScreen, int depth);

// The line that says why a platform that took the main window shows it to no one, or an empty text
// where the window can be reached: the platform made no native window for it, or Qt said that it
// cannot show it (vkkhrdisplay shows Vulkan surfaces alone) or that its VNC server could not open
// its port. `askedBy` names what asked for the platform, empty where Qt chose it by itself.
QString UnreachableWindowLine(const QString& platform, const QString& askedBy, bool hasNativeWindow,
                              const QStringList& qtMessages);

// From its construction until end(), the time it takes to construct the QApplication: where no
// platform can start, the program ends with the report. Qt's other messages of that time are held
// back until end(), so that a program that starts prints them as Qt would have.
class MissingDisplayReport {
  public:
    explicit MissingDisplayReport(const QStringList& arguments = {});
    ~MissingDisplayReport();
    MissingDisplayReport(const MissingDisplayReport&) = delete;
    MissingDisplayReport& operator=(const MissingDisplayReport&) = delete;

    // Once the QApplication exists: ends the program with its report where the platform has no
    // screen it can paint on.
    void requireUsableScreen();
    // Once the main window has been shown: ends the program with its report where no one can
    // reach it.
    void requireReachableWindow(const QWidget* window);
    void end();

  private:
    // What the program can find out by itself of the platforms Qt could not start.
    static StartFindings Investigate(const DisplaySettings& settings, const QStringList& qtLines);
    // Writes `line`, then Qt's lines, and ends the program with exit code 1.
    [[noreturn]] static void ReportAndExit(const QString& line, const QStringList& qtLines);
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // A message as it was logged; each text of its context null where it had none.
    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QByteArray file;
        int line;
        QByteArray function;
        QString text;
    };
    static QMessageLogContext ContextOf(const HeldMessage& message);
    // The held messages as Qt would have written them.
    static QStringList HeldLines();
    static inline QtMessageHandler previous_ = nullptr;
    static inline QStringList arguments_;
    static inline QList<HeldMessage> held_;
    bool ended_ = false;
};

}  // namespace corvessa
