// The application title, shared by every window and message box.
#pragma once

#include <QString>

namespace corvessa {

inline QString ApplicationTitle() {
    return QStringLiteral("Corvessa");
}

}  // namespace corvessa
