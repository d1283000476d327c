// What the program says where it cannot open its windows (an ssh session, a cron job, a container,
// a misspelt QT_QPA_PLATFORM, a platform plugin that is not installed): one line in Italian that
// names the cause, then the lines Qt printed about it, which are what a search for help finds; and
// exit code 1, rather than an abort.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvessa {

// What the environment tells Qt about the display: each empty when the variable is not set.
struct DisplaySettings {
    QString platform;        // QT_QPA_PLATFORM: the platforms to try, separated by ';'
    QString x11Display;      // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY

    static DisplaySettings FromEnvironment();
    // No platform asked for and no display named: nothing more to say than that.
    bool nothingSet() const {
        return platform.isEmpty() && x11Display.isEmpty() && waylandDisplay.isEmpty();
    }
};

// The line that names why no platform could start, from the settings and from what Qt said while
// it tried each platform (whether it found the platform's plugin at all), without a newline.
QString StartFailureLine(const DisplaySettings& settings, const QStringList& qtMessages);

// From its construction until end(), the time it takes to construct the QApplication: where no
// platform can start, the program ends with the report. Qt's other messages of that time are held
// back until end(), so that a program that starts prints them as Qt would have.
class MissingDisplayReport {
  public:
    MissingDisplayReport();
    ~MissingDisplayReport();
    MissingDisplayReport(const MissingDisplayReport&) = delete;
    MissingDisplayReport& operator=(const MissingDisplayReport&) = delete;

    void end();

  private:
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
    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<HeldMessage> held_;
    bool ended_ = false;
};

}  // namespace corvessa
