// Pieces written in another encoding than the source's: the text is read
// in stretches of whole characters, converted, and written either to ends
// found before (offsets of the source's text) or to sizes counted in the
// converted text as it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "PieceLabels.h"
#include "SourceBlock.h"
#include "SplitJob.h"
#include "SplitPlan.h"
#include "TextConverter.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// The source of converted pieces, as the conversion reads it.
struct ConvertedSource {
    TextReadStream& stream;
    bool translate;            // read in text mode; else as stored (UTF-16)
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark, left out
};

// Takes the text of a source in stretches of whole characters:
// (start, bytes, count), `start` the stretch's offset in the text.
using StretchTaker = std::function<void(std::uint64_t, const std::uint8_t*, std::uint32_t)>;

// Hands the text of `source` (`translate` as for ReadSourceBlock) to `take`
// in stretches of whole characters of `encoding`, line ends as LF.
void ForEachTextStretch(TextReadStream& source, bool translate, TextEncoding encoding,
                        const BlockListener& listener, const StretchTaker& take);

// Writes converted pieces, ending them at `cuts` (offsets of the source's
// text). Returns how many were written, or nothing when a piece cannot be
// created.
std::optional<std::uint32_t> WriteConvertedPieces(const ConvertedSource& source,
                                                  const std::vector<std::uint64_t>& cuts,
                                                  TextConverter& converter, const PieceJob& job,
                                                  PieceLabels* labels);

// How a split of converted pieces of a size ended.
struct SizedOutcome {
    std::optional<std::uint32_t> written;  // nothing: a piece could not be created
    bool anyText = false;                  // when none was written
};

// Writes converted pieces of at most `size` bytes each, cut at `at`, in one
// pass. Returns how many were written (0: the text fits one piece, and
// nothing was written), or nothing when a piece cannot be created.
SizedOutcome WriteSizedConvertedPieces(const ConvertedSource& source, CutAt at, std::uint64_t size,
                                       TextConverter& converter, const PieceJob& job);

}  // namespace quillan
