// Corvessa's start-up as the program does it, ending once the main window has been painted.
#include "main_window/form1.h"
#include "runtime/fontpreparation.h"
#include "runtime/startup.h"
#include "startupprobe.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    corvessa::FontPreparation fonts;
    QApplication app(argc, argv);
    fonts.wait();
    corvessa::SetUpApplication();
    corvessa::bench::InstallStartupProbe(corvessa::ShowForm1());
    return QApplication::exec();
}
