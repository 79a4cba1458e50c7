// QuillanBooks.exe's entry point and its one application object.
#include <windows.h>

#include "BooksApp.h"

namespace {
CBooksApp theApp;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return theApp.Run();
}
