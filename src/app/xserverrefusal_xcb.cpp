// Why an X server refused a connection, through libxcb.
#include "xserverrefusal.h"

#include <xcb/xcb.h>

#include <unistd.h>
#include <cstdio>
#include <memory>

namespace corvessa {

QString XServerRefusal(const QString& display) {
    if (display.isEmpty()) {
        return {};
    }
    // libxcb writes the server's reason to standard error: for the time of this one attempt,
    // standard error is a temporary file.
    const std::unique_ptr<FILE, int (*)(FILE*)> caught(std::tmpfile(), &std::fclose);
    if (!caught) {
        return {};
    }
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    if (saved < 0) {
        return {};
    }
    dup2(fileno(caught.get()), STDERR_FILENO);
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool refused = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    dup2(saved, STDERR_FILENO);
    close(saved);
    if (!refused) {
        return {};
    }
    QByteArray reason(4096, '\0');
    std::rewind(caught.get());
    reason.truncate(static_cast<qsizetype>(
        std::fread(reason.data(), 1, static_cast<size_t>(reason.size()), caught.get())));
    return QString::fromLocal8Bit(reason).simplified();
}

}  // namespace corvessa
