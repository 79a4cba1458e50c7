// What a split runs for a request, decided once, before any text is read,
// from the request and what is known of the source then: whether it is read
// as stored. A plain value, so that the decision can be
// tested by itself and the split only follows it.
#pragma once

#include <cstdint>

#include "SplitPlan.h"

namespace quillan {

enum class SplitRoute {
    Bytes,  // the dialog's cut: counts of bytes, the source's bytes copied
    // Whole characters or lines, or converted text: the cuts found as the
    // text is read (CutDriver.h), in a first pass of their own when the
    // text held until one is known passes the budget.
    TextCuts,
    // Whole chapters, K a piece or of a size: the chapters and the cuts found
    // as the text is read, as for TextCuts.
    ChapterCuts,
    // A first pass finds the chapters, the next the cuts and pieces: equal
    // parts, which need the text's length, and EPUB books, which need every
    // chapter before the first book.
    ChaptersFirst,
};

// What is known of the source before its text is read.
struct SourceFacts {
    bool stored = false;  // UTF-16, read and copied as stored
};

struct SplitChoice {
    SplitRoute route = SplitRoute::Bytes;
    // Equal parts: the text is measured first, in a pass of its own or in
    // the one that finds the chapters.
    bool measuresText = false;
    bool findsChapters = false;  // the cuts fall before chapter headings
    bool converts = false;       // the pieces are written in another encoding
    // Passes over the source that are certain: the text and chapter cuts
    // take one more when they are found first.
    std::uint32_t passes = 1;

    friend bool operator==(const SplitChoice&, const SplitChoice&) = default;
};

// Whether the request cuts the text as text (whole characters, lines or
// chapters, or converted), rather than at counts of bytes as the dialog does.
bool CutsTextAsText(const SplitRequest& request);

SplitChoice ChooseSplit(const SplitRequest& request, const SourceFacts& source);

}  // namespace quillan
