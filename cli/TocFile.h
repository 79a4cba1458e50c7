// --toc=FILE: the edited table of contents read for a split, each of its
// lines checked against the book before any piece is written.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "SplitPlan.h"
#include "TableOfContents.h"

namespace quillan::cli {

using GivenHeadings = std::shared_ptr<const std::vector<TocEntry>>;

// The headings of the file at `path`, or the refusal that names the file
// and its line.
std::variant<GivenHeadings, std::wstring> ReadTocFile(const std::wstring& path);

// The refusal of a heading that no line of the book is: the book is read
// through once, its chapters found as the split will find them. Nothing
// when every heading is a line of it, or the book cannot be read (the split
// then says why).
std::optional<std::wstring> TocBeyondBook(const SplitRequest& request, const std::wstring& path);

}  // namespace quillan::cli
