// The application: prepares the common controls and runs the main dialog
// until it ends.
#pragma once

#include "Application.h"

class CQuillanApp : public framework::CWinApp {
public:
    CQuillanApp();
    ~CQuillanApp() override = default;

protected:
    BOOL InitInstance() override;
    const framework::MessageMap<CWinApp>& GetMessageMap() const override;

private:
    static const framework::MessageMapEntry<CWinApp> s_messageEntries[];
    static const framework::MessageMap<CWinApp> s_messageMap;
};
