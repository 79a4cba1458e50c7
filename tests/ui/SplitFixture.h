// A source file and an output folder for the split command, typed into the
// dialog's boxes, and the state of the dialog that a command must not change.
#pragma once

#include <string>
#include <vector>

#include "GuiDriver.h"
#include "TempFolder.h"
#include "resource.h"

namespace splittest {

class SplitFiles {
public:
    // Writes `unit` `repeat` times as the source book.txt and puts its path
    // and the output folder into the boxes, with 1 KB per piece.
    void Fill(const gui::RunningApp& app, const std::string& unit, int repeat,
              bool sourceExists = true, bool outputExists = true) {
        for (int i = 0; i < repeat; ++i) m_source += unit;
        if (sourceExists)
            quillan::testing::WriteBytes(m_sourceFolder.Path() / L"book.txt", m_source);
        app.SetText(IDC_SOURCE_PATH, SourcePath());
        app.SetText(IDC_OUTPUT_PATH,
                    outputExists ? m_outputFolder.Prefix() : m_outputFolder.Child(L"missing\\"));
        app.SetText(IDC_FIXED_SIZE_KB, L"1");
    }

    std::wstring SourcePath() const { return m_sourceFolder.Child(L"book.txt"); }
    const std::string& Source() const { return m_source; }
    std::wstring OutputPrefix() const { return m_outputFolder.Prefix(); }
    std::vector<std::wstring> PieceNames() const { return m_outputFolder.FileNames(); }
    std::string JoinedPieces() const {
        std::string joined;
        for (const std::wstring& name : PieceNames()) {
            joined += quillan::testing::ReadBytes(m_outputFolder.Path() / name);
        }
        return joined;
    }

private:
    quillan::testing::TempFolder m_sourceFolder;
    quillan::testing::TempFolder m_outputFolder;
    std::string m_source;
};

// What the user sees of the dialog's boxes and modes.
struct DialogState {
    std::vector<std::wstring> m_texts;
    std::vector<bool> m_checks;
    std::vector<bool> m_enabled;

    static DialogState Read(const gui::RunningApp& app) {
        DialogState state;
        for (int id : {IDC_SOURCE_PATH, IDC_OUTPUT_PATH, IDC_FIXED_SIZE_KB, IDC_PART_COUNT,
                       IDC_CHAR_COUNT}) {
            state.m_texts.push_back(app.Text(id));
            state.m_enabled.push_back(app.IsEnabled(id));
        }
        for (int id : {IDC_MODE_FIXED_SIZE, IDC_MODE_EQUAL_PARTS, IDC_MODE_CHAR_COUNT}) {
            state.m_checks.push_back(app.IsChecked(id));
        }
        return state;
    }
    bool operator==(const DialogState&) const = default;
};

inline void PrintTo(const DialogState& state, std::ostream* out) {
    for (const std::wstring& text : state.m_texts)
        *out << '[' << std::string(text.begin(), text.end()) << ']';
    for (bool check : state.m_checks) *out << (check ? " on" : " off");
    for (bool enabled : state.m_enabled) *out << (enabled ? " enabled" : " disabled");
}

}  // namespace splittest
