// Quillan's entry point and its one application object.
#include <windows.h>

#include "QuillanApp.h"

namespace {
CQuillanApp theApp;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return theApp.Run();
}
