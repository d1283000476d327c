// Corvessa: a calculator for farm tractors. Start-up shows the main window; everything else is a
// reaction to the user.
#include "main_window/form1.h"
#include "runtime/fontpreparation.h"
#include "runtime/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    corvessa::FontPreparation fonts;
    QApplication app(argc, argv);
    fonts.wait();
    corvessa::SetUpApplication();
    corvessa::ShowForm1();
    return QApplication::exec();
}
