// The files of one EPUB book while it is written: a spill beside it that
// holds its pages and then the documents that list them, and its archive,
// written under a short name of its own that takes the book's name once it
// is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "EpubArchive.h"
#include "EpubDocuments.h"
#include "EpubPages.h"
#include "FileError.h"
#include "PackQueue.h"
#include "TemporaryFile.h"
#include "TextHashThread.h"
#include "TextStream.h"

namespace quillan {

// An entry deflated into a file: where its bytes are, and what they hold.
struct PackedPart {
    std::uint64_t offset = 0;
    PackedFacts facts;
};

// What makes one of a book's documents, a part at a time.
using DocumentWriter = void (*)(const EpubOutline&, const DocumentParts&);

// A temporary file beside a book that holds its pages, deflated on the
// queue's threads as they come, and then the documents that list them,
// deflated too, until the archive copies them; removed with this object.
class PageSpill final : public PageSink, public PackedSink {
public:
    explicit PageSpill(PackQueue& queue) : m_queue(queue) {}
    ~PageSpill() override {
        // Pages of a book given up (a failure, a stop) are not waited for.
        if (!m_bPagesEnded) m_queue.Drop();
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

    void Page(const std::string&, const std::string& xhtml) override { m_queue.Add(xhtml, *this); }
    void Packed(const PackedFacts& facts, std::string_view bytes) override;
    // Waits for the last pages: every one is in the file then.
    void EndPages() {
        m_queue.Finish(*this);
        m_bPagesEnded = true;
    }
    // Deflates a document into the file after the pages, as `write` hands
    // it on, and tells where it is.
    template <class Write>
    PackedPart Document(const EpubOutline& outline, Write write) {
        PackedPart part{m_nWritten, {}};
        Deflater& deflater = m_queue.CallersDeflater();
        deflater.Reset();
        write(outline, [&](std::string_view text) { Deflate(deflater, part.facts, text, false); });
        Deflate(deflater, part.facts, {}, true);
        return part;
    }
    // Deflates documents into the file after the pages, in the order of
    // `writers`, and tells where each is. With `threaded`, every one but the
    // first is made and deflated into memory on a thread of its own while
    // the first is deflated here: the documents of a book of many headings
    // took the writing thread, alone, about a third of its time.
    std::vector<PackedPart> Documents(const EpubOutline& outline,
                                      std::span<const DocumentWriter> writers, bool threaded);
    // Ends the writing; the pages are then read back from the file.
    void Close() { m_stream.Close(); }

    // The pages fill the file from its start in the order they were given,
    // each its facts (kPackedFactsBytes, as PackedFactsBytes writes them)
    // and then its deflated bytes: a book of many pages keeps nothing of
    // them in memory.
    std::size_t PageCount() const { return m_nPages; }
    const std::wstring& Path() const { return m_file.Path(); }

private:
    void Append(std::string_view bytes) {
        m_stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        m_nWritten += bytes.size();
    }
    void Deflate(Deflater& deflater, PackedFacts& facts, std::string_view text, bool last);

    PackQueue& m_queue;
    TemporaryFile m_file;  // declared first: removed once the stream has closed it
    TextWriteStream m_stream;
    std::size_t m_nPages = 0;
    std::uint64_t m_nWritten = 0;
    bool m_bPagesEnded = false;
};

// One book being written: its pages, its table of contents and the hash of
// its text. Its archive is written under a short name of its own, beside
// the book, that takes the book's name once the archive is whole.
struct BookInProgress {
    BookInProgress(const std::string& language, PackQueue& queue)
        : spill(queue), pages(spill, language), hash(queue.Threads() > 1) {}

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
    TextHashThread hash;
    std::string line;        // the start of a line whose end has not come yet
    bool lineBegun = false;  // a line too long to hold has given its start to the pages
};

// The documents of a book that grow with its pages and headings, written
// after its pages.
struct ListingParts {
    PackedPart package;
    PackedPart navigation;
    PackedPart ncx;
};

// The book's entries, in the order readers expect: mimetype first, stored.
void AddEntries(EpubArchive& archive, const EpubOutline& outline, const PageSpill& spill,
                const ListingParts& listings, const std::optional<std::wstring>& coverPath);

}  // namespace quillan
