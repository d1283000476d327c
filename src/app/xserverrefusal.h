// Why an X server refused a connection, in its own words. An X server that is reached but refuses
// the client (no cookie, a wrong one, too many clients) sends a reason that libxcb writes to
// standard error itself; Qt then only says that it could not connect.
#pragma once

#include <QString>

namespace corvessa {

// Connects to `display` once more and returns the reason its server gave for refusing, or an empty
// text where the connection succeeds, no server answers, or X is not this system's display.
QString XServerRefusal(const QString& display);

}  // namespace corvessa
