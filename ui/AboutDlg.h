// The About box: the icon, the name and version, and a credit text.
#pragma once

#include "Dialog.h"

class CAboutDlg : public framework::CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override = default;

protected:
    const framework::MessageMap<CDialog>& GetMessageMap() const override;

private:
    static const framework::MessageMap<CDialog> s_messageMap;
};
