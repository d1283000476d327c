// What the program says where it finds no display to open its windows on (an ssh session, a cron
// job, a container): one line in Italian and exit code 1, rather than Qt's advice to reinstall and
// an abort.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace corvessa {

// From its construction until end(), the time it takes to construct the QApplication: where Qt
// cannot open a display, the program ends with the line. Qt's other messages of that time are held
// back until end(), so that a program without a display prints nothing but the line.
class MissingDisplayReport {
  public:
    MissingDisplayReport();
    ~MissingDisplayReport();
    MissingDisplayReport(const MissingDisplayReport&) = delete;
    MissingDisplayReport& operator=(const MissingDisplayReport&) = delete;

    void end();

  private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<HeldMessage> held_;
    bool ended_ = false;
};

}  // namespace corvessa
