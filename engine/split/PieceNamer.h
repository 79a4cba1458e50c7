// Names the pieces of one split, .txt files and EPUB books alike: by the
// index, or by the label's title shortened to fit the file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PieceLabels.h"
#include "PieceName.h"
#include "SplitJob.h"

namespace quillan {

class PieceNamer {
public:
    // Names that end in `extension` (kTxtExtension, kEpubExtension).
    PieceNamer(const PieceJob& job, std::wstring_view extension);

    // The name of the `index`-th piece: by its label's title if it has one,
    // else by its index. Where even the stem leaves a title no room, by the
    // index alone, which the observer hears of once.
    std::wstring NameOf(std::uint32_t index, const std::optional<PieceLabel>& label);

private:
    std::wstring TitledName(std::int32_t index, const NameTitle& title);

    const std::wstring& m_strOutput;
    const std::wstring m_strStem;
    const std::wstring_view m_extension;
    SplitObserver* const m_observer;
    const NameLimit m_nameLimit = SystemNameLimit();
    bool m_saidNamedByIndex = false;
};

}  // namespace quillan
