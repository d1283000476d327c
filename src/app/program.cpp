// The program's run.
#include "program.h"

#include "fontpreparation.h"
#include "main_window/form1.h"
#include "missingdisplay.h"
#include "startup.h"

#include <QApplication>

namespace corvessa {

int RunProgram(int argc, char* argv[], void (*mainWindowShown)(QWidget*), void (*readFonts)()) {
    // Before the QApplication, so that it overlaps Qt's own loading.
    FontPreparation fonts = readFonts ? FontPreparation(readFonts) : FontPreparation();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    MissingDisplayReport noDisplay(arguments);
    QApplication app(argc, argv);
    noDisplay.requireUsableScreen();
    noDisplay.end();
    SetUpApplication();
    fonts.wait();
    Form1* mainWindow = ShowForm1();
    if (mainWindowShown) {
        mainWindowShown(mainWindow);
    }
    return QApplication::exec();
}

}  // namespace corvessa
