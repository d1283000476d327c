// Corvessa: a calculator for farm tractors. Start-up shows the main window; everything else is a
// reaction to the user.
#include "main_window/form1.h"
#include "runtime/application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(corvessa::ApplicationTitle());
    corvessa::ShowForm1();
    return QApplication::exec();
}
