// Corvessa's start-up as the program does it, ending once the main window has been painted.
#include "main_window/form1.h"
#include "runtime/startup.h"
#include "startupprobe.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    corvessa::SetUpApplication();
    corvessa::bench::InstallStartupProbe(corvessa::ShowForm1());
    return QApplication::exec();
}
