// The readers' window's application: the user's language, the common
// controls, the books named on the command line, and the window until it
// is closed.
#pragma once

#include "Application.h"

class CBooksApp : public framework::CWinApp {
public:
    CBooksApp() = default;
    ~CBooksApp() override = default;

protected:
    BOOL InitInstance() override;
};
