// Corvessa's start-up as the program does it, ending once the main window has been painted.
#include "app/program.h"
#include "startupprobe.h"

int main(int argc, char* argv[]) {
    return corvessa::RunProgram(argc, argv, corvessa::bench::InstallStartupProbe);
}
