/*
 * Loads a table of contents whole, parses it into one shared read-only list, and then tests that
 * list against the book in a separate listing pass. Refusals come back as translated text for the
 * caller to print. TocBeyondBook takes the entries from the request, so the list must be stored
 * there first.
 */
#include "TocFile.h"

#include "CommandFailure.h"
#include "SplitRun.h"
#include "TextStream.h"
#include "Translation.h"

namespace quillan::cli {

namespace {

// A table of contents longer than this is no list of a book's headings.
constexpr std::uint64_t kLongestTocFile = 256ull * 1024 * 1024;

}  // namespace

std::variant<GivenHeadings, std::wstring> ReadTocFile(const std::wstring& path) {
    std::string text;
    bool opened = false;
    const std::optional<Outcome> failed = FailureOf([&] {
        TextReadStream file;
        // Leaving before `opened` is set gives an oversized file the same refusal as an unopenable
        // one, and keeps its length from sizing the buffer.
        if (!file.Open(path) || file.GetLength() > kLongestTocFile) return;
        opened = true;
        text.resize(static_cast<std::size_t>(file.GetLength()));
        std::size_t read = 0;
        while (read < text.size()) {
            const std::uint32_t count =
                file.Read(text.data() + read, static_cast<std::uint32_t>(std::min<std::size_t>(
                                                  text.size() - read, std::size_t{1} << 20)));
            if (count == 0) break;
            read += count;
        }
        // Reading can end short of the reported length; without this, the buffer's zero-filled
        // tail would be parsed as text.
        text.resize(read);
    });
    if (failed || !opened) {
        return Format(Translate("cannot read the table of contents \"{1}\""), {path});
    }
    std::variant<std::vector<TocEntry>, TocError> read = ReadToc(text);
    if (const TocError* error = std::get_if<TocError>(&read)) {
        return Format(Translate("{1}:{2}: not a heading's line number above the one before, a "
                                "tab and its title in UTF-8"),
                      {path, std::to_wstring(error->fileLine)});
    }
    return std::make_shared<const std::vector<TocEntry>>(
        std::move(std::get<std::vector<TocEntry>>(read)));
}

std::optional<std::wstring> TocBeyondBook(const SplitRequest& request, const std::wstring& path) {
    std::variant<BookChapters, SplitResult> listed;
    if (FailureOf([&] { listed = ListChapters(request, nullptr); })) return std::nullopt;
    const BookChapters* book = std::get_if<BookChapters>(&listed);
    if (book == nullptr || !book->givenBeyond) return std::nullopt;
    return Format(Translate("{1}:{2}: the book has no line {3}"),
                  {path, std::to_wstring(book->givenBeyond->fileLine),
                   std::to_wstring(book->givenBeyond->line)});
}

}  // namespace quillan::cli
