// The program's run.
#include "program.h"

#include "fontpreparation.h"
#include "main_window/form1.h"
#include "missingdisplay.h"
#include "startup.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace corvessa {

int RunProgram(int argc, char* argv[], void (*mainWindowShown)(QWidget*), void (*readFonts)()) {
    // Before the QApplication, so that it overlaps Qt's own loading.
    FontPreparation fonts = readFonts ? FontPreparation(readFonts) : FontPreparation();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    MissingDisplayReport noDisplay(arguments);
    // The windows are the program's own on an X11 desktop whatever name it was started by (a link
    // of another name): their instance name, which the desktop entry's StartupWMClass matches, is
    // its name, as if given as -name before anything the user gives.
    std::vector<char*> qtArguments(argv, argv + argc);
    char name[] = "-name";
    char instance[] = "corvessa";
    qtArguments.insert(qtArguments.begin() + std::min(argc, 1), {name, instance});
    int qtArgumentCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtArgumentCount, qtArguments.data());
    noDisplay.requireUsableScreen();
    SetUpApplication();
    fonts.wait();
    Form1* mainWindow = ShowForm1();
    // What Qt said while it made the window stays held until it is known to be seen.
    noDisplay.requireReachableWindow(mainWindow);
    noDisplay.end();
    if (mainWindowShown) {
        mainWindowShown(mainWindow);
    }
    return QApplication::exec();
}

}  // namespace corvessa
