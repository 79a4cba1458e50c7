#include "AboutDlg.h"

#include "resource.h"

// Nothing of its own: every message goes to the base's table.
const framework::MessageMap<framework::CDialog> CAboutDlg::s_messageMap{&CDialog::s_messageMap, {}};

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

const framework::MessageMap<framework::CDialog>& CAboutDlg::GetMessageMap() const {
    return s_messageMap;
}
