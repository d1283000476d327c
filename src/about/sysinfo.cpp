// Starts the system information tool.
#include "sysinfo.h"

#include "runtime/message.h"

#include <QString>

namespace corvessa {

void StartSysInfo(QWidget* window) {
    ShowMessage(window,
                QStringLiteral("Le informazioni sul sistema non sono disponibili in questa fase"));
}

}  // namespace corvessa
