// The main dialog: the source and output boxes with their browse buttons, the
// three split modes with a value box each, and the split and exit buttons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Dialog.h"
#include "SplitPlan.h"

class CQuillanDlg : public framework::CDialog {
public:
    CQuillanDlg();
    ~CQuillanDlg() override = default;

protected:
    BOOL OnInitDialog() override;
    const framework::MessageMap<CDialog>& GetMessageMap() const override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HICON OnQueryDragIcon();
    void OnModeFixedSize();
    void OnModeEqualParts();
    void OnModeCharCount();
    void OnBrowseSource();
    void OnBrowseOutput();
    void OnSplit();
    void OnDropFiles(HDROP hDropInfo);

private:
    void AddAboutItem();
    void SetIcons();
    // Enables, focuses and fully selects `box`; disables the two others.
    void SelectModeBox(int box, int firstOther, int secondOther);
    void KeepRadiosOutOfTabOrder();
    std::vector<quillan::ModeValue> SelectedModes() const;

    HICON m_hIcon;
    std::wstring m_strSourcePath;
    std::wstring m_strOutputDir;
    quillan::SplitPlan m_plan;  // of the last split command

    static const framework::MessageMapEntry<CDialog> s_messageEntries[];
    static const framework::MessageMap<CDialog> s_messageMap;
};
