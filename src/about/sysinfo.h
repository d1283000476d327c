// Starts the operating system's system information tool, or tells the user it is not available.
#pragma once

class QWidget;

namespace corvessa {

// `window` is the window that asked, over which the message appears.
void StartSysInfo(QWidget* window);

}  // namespace corvessa
