// Corvessa: a calculator for farm tractors. Start-up shows the main window; everything else is a
// reaction to the user.
#include "app/program.h"

int main(int argc, char* argv[]) {
    return corvessa::RunProgram(argc, argv);
}
