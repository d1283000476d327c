// Corvessa: a calculator for farm tractors. Start-up shows the main window; everything else is a
// reaction to the user.
#include "main_window/form1.h"
#include "runtime/startup.h"

#include <QApplication>

#ifdef CORVESSA_STARTUP_PROBE
#include "startupprobe.h"
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    corvessa::SetUpApplication();
    [[maybe_unused]] QWidget* window = corvessa::ShowForm1();
#ifdef CORVESSA_STARTUP_PROBE
    corvessa::bench::InstallStartupProbe(window);  // the benchmark's build only
#endif
    return QApplication::exec();
}
