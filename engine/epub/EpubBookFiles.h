// The files of one EPUB book while it is written: a spill beside it that
// holds its pages and then the documents that list them, and its archive,
// written under a short name of its own that takes the book's name once it
// is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BookTextHash.h"
#include "EpubArchive.h"
#include "EpubDocuments.h"
#include "EpubPages.h"
#include "FileError.h"
#include "TemporaryFile.h"
#include "TextStream.h"

namespace quillan {

// A stretch of a file.
struct FilePart {
    std::uint64_t offset;
    std::uint64_t length;
};

// A temporary file beside a book that holds its pages, and then the
// documents that list them, until the archive is written; removed with this
// object.
class PageSpill final : public PageSink {
public:
    PageSpill() = default;
    ~PageSpill() override {
        if (m_stream.IsOpen()) {
            try {
                m_stream.Close();
            } catch (const FileError&) {
                // Removed with m_file all the same.
            }
        }
    }
    PageSpill(const PageSpill&) = delete;
    PageSpill& operator=(const PageSpill&) = delete;

    // Makes the file in `folder`; false when it cannot be made.
    bool Create(const std::wstring& folder) {
        if (!m_file.Create(folder, L".pages", m_stream)) return false;
        m_stream.StoreRawBytes();
        return true;
    }

    void Page(const std::string&, const std::string& xhtml) override {
        Append(xhtml);
        m_pageEnds.push_back(m_nWritten);
    }
    // Writes a document after the pages, as `write` hands it on, and tells
    // where it is.
    template <class Write>
    FilePart Document(const EpubOutline& outline, Write write) {
        const std::uint64_t start = m_nWritten;
        write(outline, [this](std::string_view part) { Append(part); });
        return {start, m_nWritten - start};
    }
    // Ends the writing; the pages are then read back from the file.
    void Close() { m_stream.Close(); }

    // The `index`-th page, from 0, as pages were given.
    FilePart PagePart(std::size_t index) const {
        const std::uint64_t start = index == 0 ? 0 : m_pageEnds[index - 1];
        return {start, m_pageEnds[index] - start};
    }
    const std::wstring& Path() const { return m_file.Path(); }

private:
    void Append(std::string_view text) {
        m_stream.Write(text.data(), static_cast<std::uint32_t>(text.size()));
        m_nWritten += text.size();
    }

    TemporaryFile m_file;  // declared first: removed once the stream has closed it
    TextWriteStream m_stream;
    std::vector<std::uint64_t> m_pageEnds;  // where each page ends in the file
    std::uint64_t m_nWritten = 0;
};

// One book being written: its pages, its table of contents and the hash of
// its text. Its archive is written under a short name of its own, beside
// the book, that takes the book's name once the archive is whole.
struct BookInProgress {
    explicit BookInProgress(const std::string& language) : pages(spill, language) {}

    // Makes the temporary files in `folder`; false, with the path tried in
    // `failed`, when one cannot be made.
    bool Create(const std::wstring& folder, std::wstring& failed) {
        TextWriteStream placeholder;
        if (!spill.Create(folder)) {
            failed = spill.Path();
            return false;
        }
        if (!archive.Create(folder, L".epub", placeholder)) {
            failed = archive.Path();
            return false;
        }
        placeholder.Close();
        return true;
    }

    PageSpill spill;
    TemporaryFile archive;
    TextPages pages;
    std::vector<EpubTocEntry> toc;
    std::string textStart;  // the page of the first heading, if any
    std::string titlePage;  // if any
    // The headings that hold the book's first, outermost first: where it is.
    std::vector<std::string_view> place;
    BookTextHash hash;
    std::string line;        // the start of a line whose end has not come yet
    bool lineBegun = false;  // a line too long to hold has given its start to the pages
};

// The documents of a book that grow with its pages and headings, written
// after its pages.
struct ListingParts {
    FilePart package;
    FilePart navigation;
    FilePart ncx;
};

// The book's entries, in the order readers expect: mimetype first, stored.
void AddEntries(EpubArchive& archive, const EpubOutline& outline, const PageSpill& spill,
                const ListingParts& listings, const std::optional<std::wstring>& coverPath);

}  // namespace quillan
