#include "EpubBooks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "CutDriver.h"
#include "EpubArchive.h"
#include "EpubDocuments.h"
#include "EpubPages.h"
#include "FrontMatterTitle.h"
#include "ImageSize.h"
#include "LineEnds.h"
#include "PieceLabels.h"
#include "PieceName.h"
#include "SplitResults.h"
#include "TemporaryFile.h"
#include "TextCuts.h"
#include "TextStream.h"
#include "Utf8Lines.h"
#include "WideText.h"
#include "XmlText.h"

namespace quillan {

namespace {

// The size of a file written whole, 0 when it cannot be asked.
std::uint64_t SizeOf(const std::wstring& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(NativePath(path), error);
    return error ? 0 : size;
}

// The page of the text before the first heading.
constexpr std::string_view kFrontMatterPage = "简介";

// Two 64-bit hashes of the text of a book's paragraphs, one after the
// other, for its identifier.
class TextHash {
public:
    void Add(std::string_view text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            m_nFirst = (m_nFirst ^ byte) * 0x100000001B3ULL;  // FNV-1a
            m_nSecond = (m_nSecond ^ byte) * 0x9E3779B97F4A7C15ULL;
            m_nSecond ^= m_nSecond >> 29;
        }
    }
    std::string Urn() const { return UuidUrn(m_nFirst, m_nSecond); }

private:
    std::uint64_t m_nFirst = 0xCBF29CE484222325ULL;
    std::uint64_t m_nSecond = 0x6A09E667F3BCC909ULL;
};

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
    TextHash hash;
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
                const ListingParts& listings, const std::optional<std::wstring>& coverPath) {
    const std::string folder(kEpubContentFolder);
    const auto addPart = [&](const std::string& name, const FilePart& part) {
        archive.AddFilePart(name, spill.Path(), part.offset, part.length);
    };
    archive.AddText("mimetype", std::string(kEpubMimeType), false);
    archive.AddText("META-INF/container.xml", ContainerDocument());
    addPart(folder + std::string(kEpubPackageFile), listings.package);
    addPart(folder + std::string(kEpubNavigationFile), listings.navigation);
    addPart(folder + std::string(kEpubNcxFile), listings.ncx);
    archive.AddText(folder + std::string(kEpubStyleFile), StyleSheet());
    if (outline.cover && coverPath) {
        archive.AddText(folder + std::string(kEpubCoverPageFile), CoverPage(outline));
        // An image is compressed already.
        archive.AddFilePart(folder + outline.cover->file, *coverPath, 0, kToFileEnd, false);
    }
    for (std::size_t index = 0; index < outline.pageCount; ++index) {
        addPart(folder + PageFileName(index + 1), spill.PagePart(index));
    }
}

// A boundary in the text: a cut between two books, or a heading.
struct Boundary {
    std::uint64_t offset;
    std::size_t heading;  // SIZE_MAX: a cut
};

std::vector<Boundary> BoundariesOf(const BookChapters& book,
                                   const std::vector<std::uint64_t>& cuts) {
    std::vector<Boundary> boundaries;
    for (const std::uint64_t cut : cuts) boundaries.push_back({cut, SIZE_MAX});
    if (!book.starts.empty()) {
        for (std::size_t index = 0; index < book.headings.size(); ++index) {
            if (!book.headings[index].contents)
                boundaries.push_back({book.headings[index].offset, index});
        }
    }
    // A cut before the heading at the same place: the heading begins the next book.
    std::stable_sort(
        boundaries.begin(), boundaries.end(), [](const Boundary& a, const Boundary& b) {
            return a.offset < b.offset || (a.offset == b.offset && a.heading > b.heading);
        });
    return boundaries;
}

// What the table of contents says of each heading that XML cannot show, a
// line of characters it forbids: 第N卷 or 第N章, counted among its kind.
std::map<std::size_t, std::string> StandInsOf(const BookChapters& book) {
    std::map<std::size_t, std::string> standIns;
    std::uint32_t volumes = 0;
    std::uint32_t chapters = 0;
    for (std::size_t index = 0; index < book.headings.size(); ++index) {
        const Heading& heading = book.headings[index];
        if (heading.contents) continue;
        const bool volume = heading.kind == HeadingKind::Volume;
        const std::uint32_t number = volume ? ++volumes : ++chapters;
        if (HasXmlText(heading.text)) continue;
        standIns.emplace(index, "第" + std::to_string(number) + (volume ? "卷" : "章"));
    }
    return standIns;
}

// The headings that the book's pieces are named after.
struct HeadingTitles {
    const BookChapters& book;
    const std::map<std::size_t, std::string>& standIns;
    const std::string& bookTitle;  // for the text before the first heading
};

// The label of each book, piece by piece, as the .txt piece in its place
// would have it, its heading as the book shows it: the books are begun
// once their ends are known or their labels settled without them, so that
// their cuts may be found as they are written.
class BookTitles final : public PieceLabels {
public:
    BookTitles(const HeadingTitles& titles, PieceNaming naming)
        : m_titles(titles), m_titled(naming == PieceNaming::Title) {}

    bool SettledBy(std::uint64_t start, std::uint64_t reach) const override {
        return m_titler.SettledBy(m_titles.book, start, reach);
    }
    std::optional<PieceLabel> Label(std::uint32_t /*index*/, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override {
        const BookChapters& book = m_titles.book;
        const PieceTitle title = m_titler.Next(book, start, end);
        for (; m_nScanned < book.headings.size() && book.headings[m_nScanned].offset <= start;
             ++m_nScanned) {
            if (!book.headings[m_nScanned].contents) m_nOwner = m_nScanned;
        }
        m_shown = title;
        if (!HasXmlText(m_shown.heading)) {
            const auto standIn = m_titles.standIns.find(m_nOwner);
            m_shown.heading =
                standIn == m_titles.standIns.end() ? m_titles.bookTitle : standIn->second;
        }
        PieceLabel label = LabelOf(title, m_titled);
        label.heading = m_shown.Text();
        return label;
    }
    // The title of the piece labelled last, as its book shows it.
    const PieceTitle& Shown() const { return m_shown; }

private:
    const HeadingTitles m_titles;
    const bool m_titled;
    PieceTitler m_titler;
    std::size_t m_nOwner = SIZE_MAX;  // the heading the piece starts in
    std::size_t m_nScanned = 0;
    PieceTitle m_shown;
};

// The book's chapters and how its text is read.
struct BookText {
    const BookChapters& book;
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark, left out
};

}  // namespace

// Writes the books of one split, a book for each piece, as the text comes.
class EpubBookWriter final : public PieceWriter {
public:
    EpubBookWriter(const EpubBookFacts& facts, const BookText& text, TextConverter& converter,
                   const PieceJob& job)
        : m_facts(facts),
          m_book(text.book),
          m_boundaries(BoundariesOf(text.book, {})),
          m_converter(converter),
          m_job(job),
          m_standIns(StandInsOf(text.book)),
          m_titles({text.book, m_standIns, facts.title}, job.request.m_nNaming),
          m_encoding(text.encoding),
          m_nMarkLength(text.markLength) {}

    // The labels of the books, worked out as each is begun.
    PieceLabels& Labels() { return m_titles; }
    // The name of the `index`-th book, of the label `label`.
    std::wstring NameOf(std::uint32_t index, const PieceLabel& label) const;
    // The table of contents of each book of the pieces that end at `cuts`,
    // and their names, without writing: for a listing.
    struct Listed {
        std::wstring name;
        std::vector<std::string> contents;
    };
    std::vector<Listed> List(const std::vector<std::uint64_t>& cuts) const;
    // The book named `name` was created; false when it cannot be.
    bool Reserve(const std::wstring& name);

    // A book for each piece; false when it cannot be created.
    bool Begin(const PieceStart& piece) override;
    void Write(const TextStretch& text) override;
    void End(const TextStretch& last) override;
    std::uint64_t Replaced() const { return m_nReplaced; }

private:
    // Adds the source's text to m_pending, a pair of CR LF as one LF.
    void Gather(const TextStretch& text);
    // Takes the whole characters of m_pending (all of it when `last`).
    void TakePending(bool last);
    // Takes the text from `base` on, whole characters.
    void Take(std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count);
    // The book's first page when no heading begins it.
    void BeginFirstPage(std::uint64_t start);
    void EndBook();
    // The title of the `index`-th book.
    std::string TitleOf(std::uint32_t index) const;
    // The heading's text as the book shows it.
    const std::string& HeadingText(std::size_t index) const;
    void BeginChapter(std::size_t index);
    void AddText(const std::uint8_t* bytes, std::size_t count);
    void AddLine(std::string_view line);
    // Gives the pages the line held so far, but a CR that may be its line end's.
    void PassLongLine();

    const EpubBookFacts& m_facts;
    const BookChapters& m_book;
    const std::vector<Boundary> m_boundaries;
    TextConverter& m_converter;
    const PieceJob& m_job;
    const std::map<std::size_t, std::string> m_standIns;  // of headings XML cannot show
    BookTitles m_titles;
    PieceTitle m_shown;    // the book's title, as its pages show it
    bool m_bOnly = false;  // the book being written is the only one
    const TextEncoding m_encoding;
    const std::uint32_t m_nMarkLength;  // bytes of the source's own mark, left out
    const NameLimit m_nameLimit = SystemNameLimit();
    std::size_t m_nNext = 0;  // the next boundary
    std::unique_ptr<BookInProgress> m_current;
    bool m_bFirstPageDue = false;  // the book begun has no page yet
    std::uint64_t m_nPieceStart = 0;
    std::vector<std::uint8_t> m_pending;  // text to take: a character cut short waits here
    std::uint64_t m_nPendingAt = 0;       // the text offset of m_pending's first byte
    std::wstring m_strName;
    PieceLabel m_label;
    std::uint32_t m_nIndex = 0;  // of the book being written
    std::uint32_t m_nWritten = 0;
    std::uint64_t m_nReplaced = 0;
    ConvertedText m_converted;
};

std::wstring EpubBookWriter::NameOf(std::uint32_t index, const PieceLabel& label) const {
    const SplitRequest& request = m_job.request;
    const std::wstring stem = SourceStem(request.m_strSourcePath);
    if (request.m_epub.wholeBook) return request.m_strOutputDir + stem + L".epub";
    std::wstring name = PieceName(request.m_strOutputDir, stem, static_cast<std::int32_t>(index));
    if (label.title) {
        // One byte more for .epub than for .txt.
        NameLimit limit = m_nameLimit;
        if (limit.utf8Bytes) --limit.utf8Bytes;
        if (limit.utf16Units) --limit.utf16Units;
        if (auto fitted = FittedPieceName(request.m_strOutputDir, stem,
                                          static_cast<std::int32_t>(index), *label.title, limit)) {
            name = *std::move(fitted);
        }
    }
    return name.substr(0, name.size() - 4) + L".epub";
}

bool EpubBookWriter::Reserve(const std::wstring& name) {
    FileSystem& system = ActiveFileSystem();
    // Given back as it was found: the archive is written under a name of
    // its own, then renamed.
    if (ReservedFile::Reserve(system, name)) return true;
    Tell(m_job.observer,
         events::OpenFailed{events::OpenFailed::File::Piece, name, system.LastOpenFailure()});
    return false;
}

std::vector<EpubBookWriter::Listed> EpubBookWriter::List(
    const std::vector<std::uint64_t>& cuts) const {
    BookTitles titles({m_book, m_standIns, m_facts.title}, m_job.request.m_nNaming);
    std::vector<PieceLabel> labels;
    for (std::size_t index = 0; index <= cuts.size(); ++index) {
        const std::uint64_t start = index == 0 ? 0 : cuts[index - 1];
        const std::optional<std::uint64_t> end =
            index < cuts.size() ? std::optional(cuts[index]) : std::nullopt;
        labels.push_back(*titles.Label(static_cast<std::uint32_t>(index), start, end));
    }
    std::vector<Listed> listed(labels.size());
    const std::vector<Boundary> boundaries = BoundariesOf(m_book, cuts);
    std::size_t book = 0;
    for (std::size_t at = 0; at < boundaries.size(); ++at) {
        const Boundary& boundary = boundaries[at];
        if (boundary.heading == SIZE_MAX) {
            ++book;
            // A book that begins inside the text of a chapter, or of the
            // front matter, begins with an entry of its own, as it is written.
            const bool headingHere = at + 1 < boundaries.size() &&
                                     boundaries[at + 1].heading != SIZE_MAX &&
                                     boundaries[at + 1].offset == boundary.offset;
            if (!headingHere && !m_book.starts.empty()) {
                listed[book].contents.push_back(labels[book].heading);
            }
        } else {
            listed[book].contents.push_back(HeadingText(boundary.heading));
        }
    }
    for (std::size_t index = 0; index < listed.size(); ++index) {
        listed[index].name = NameOf(static_cast<std::uint32_t>(index), labels[index]);
        if (!listed[index].contents.empty()) continue;
        listed[index].contents.push_back(m_book.starts.empty() ? m_facts.title
                                                               : labels[index].heading);
    }
    return listed;
}

bool EpubBookWriter::Begin(const PieceStart& piece) {
    m_nIndex = piece.index;
    m_label = piece.label.value_or(PieceLabel{});
    m_shown = m_titles.Shown();
    // A book begun before its end is known has a cut after it.
    m_bOnly = piece.index == 0 && !piece.end && piece.endKnown;
    m_strName = NameOf(piece.index, m_label);
    if (!Reserve(m_strName)) return false;
    auto current = std::make_unique<BookInProgress>(m_facts.language);
    std::wstring failed;
    if (!current->Create(FolderOf(m_strName), failed)) {
        const OpenFailure why = ActiveFileSystem().LastOpenFailure();
        current.reset();
        Tell(m_job.observer, events::OpenFailed{events::OpenFailed::File::Temporary, failed, why});
        return false;
    }
    m_current = std::move(current);
    Tell(m_job.observer, events::PieceBegun{m_nIndex, m_strName, std::nullopt});
    // An entry for each heading up to the book's end, when it is known, and
    // one for a first page.
    std::size_t headings = 1;
    for (std::size_t next = m_nNext; piece.endKnown && next < m_boundaries.size() &&
                                     (!piece.end || m_boundaries[next].offset < *piece.end);
         ++next) {
        ++headings;
    }
    m_current->toc.reserve(headings);
    m_bFirstPageDue = true;
    m_nPieceStart = piece.start;
    m_nPendingAt = piece.start;
    return true;
}

void EpubBookWriter::Write(const TextStretch& text) {
    Gather(text);
    TakePending(false);
}

void EpubBookWriter::End(const TextStretch& last) {
    Gather(last);
    TakePending(true);
    if (m_bFirstPageDue) BeginFirstPage(m_nPieceStart);
    EndBook();
}

void EpubBookWriter::Gather(const TextStretch& text) {
    const std::size_t before = m_pending.size();
    m_pending.insert(m_pending.end(), text.bytes, text.bytes + text.count);
    const std::uint32_t count =
        text.crLf ? FoldLineEnds(m_pending.data() + before, text.count) : text.text;
    m_pending.resize(before + count);
}

void EpubBookWriter::TakePending(bool last) {
    const std::size_t count = m_pending.size();
    // A character that the text given so far may have cut short waits for
    // the rest of it.
    const std::size_t ready =
        last ? count
             : LastCharacterStart(m_encoding, m_pending.data(), count, 0,
                                  count > kLongestCharacter ? count - kLongestCharacter : 0);
    if (ready == 0) return;
    Take(m_nPendingAt, m_pending.data(), static_cast<std::uint32_t>(ready));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(ready));
    m_nPendingAt += ready;
}

void EpubBookWriter::Take(std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint64_t at = base; at < base + count;) {
        while (m_nNext < m_boundaries.size() && m_boundaries[m_nNext].offset <= at) {
            const Boundary& boundary = m_boundaries[m_nNext++];
            // A cut is where the piece before ended.
            if (boundary.heading == SIZE_MAX) continue;
            m_bFirstPageDue = false;
            BeginChapter(boundary.heading);
        }
        if (m_bFirstPageDue) BeginFirstPage(at);
        const std::uint64_t end = base + count;
        const std::uint64_t stop =
            m_nNext < m_boundaries.size() ? std::min(end, m_boundaries[m_nNext].offset) : end;
        const std::uint64_t from = std::max<std::uint64_t>(at, m_nMarkLength);
        if (from < stop) AddText(bytes + (from - base), stop - from);
        at = stop;
    }
}

void EpubBookWriter::BeginFirstPage(std::uint64_t start) {
    m_bFirstPageDue = false;
    const bool bookStart = start <= m_nMarkLength;
    if (m_book.starts.empty()) {
        const std::string file = m_current->pages.BeginChapter(m_facts.title, ChapterHeading::None);
        m_current->toc.push_back({m_facts.title, false, file});
    } else if (bookStart) {
        m_current->pages.BeginChapter(std::string(kFrontMatterPage), ChapterHeading::None);
    } else {
        // A book that begins inside a chapter, cut by size.
        const std::string file =
            m_current->pages.BeginChapter(m_label.heading, ChapterHeading::None);
        m_current->toc.push_back({m_label.heading, false, file});
    }
}

const std::string& EpubBookWriter::HeadingText(std::size_t index) const {
    const auto standIn = m_standIns.find(index);
    return standIn == m_standIns.end() ? m_book.headings[index].text : standIn->second;
}

void EpubBookWriter::BeginChapter(std::size_t index) {
    const Heading& heading = m_book.headings[index];
    BookInProgress& current = *m_current;
    if (!current.line.empty() || current.lineBegun) {
        AddLine(current.line);
        current.line.clear();
    }
    const bool volume = heading.kind == HeadingKind::Volume;
    const std::string& text = HeadingText(index);
    const std::string file =
        current.pages.BeginChapter(text, volume ? ChapterHeading::Volume : ChapterHeading::Chapter);
    current.toc.push_back({text, volume, file});
}

void EpubBookWriter::AddText(const std::uint8_t* bytes, std::size_t count) {
    m_converted.Clear();
    m_nReplaced += m_converter.Convert(bytes, count, m_converted);
    std::string_view text(m_converted.Data(), m_converted.Size());
    std::string& line = m_current->line;
    for (std::size_t lineFeed; (lineFeed = text.find('\n')) != std::string_view::npos;) {
        if (line.empty() && !m_current->lineBegun) {
            AddLine(text.substr(0, lineFeed));
        } else {
            line.append(text, 0, lineFeed);
            AddLine(line);
            line.clear();
        }
        text.remove_prefix(lineFeed + 1);
    }
    line.append(text);
    if (line.size() > kLargestPageBytes) PassLongLine();
}

void EpubBookWriter::PassLongLine() {
    BookInProgress& current = *m_current;
    std::string& line = current.line;
    const std::size_t held = line.ends_with('\r') ? 1 : 0;
    std::string_view part(line.data(), line.size() - held);
    if (!current.lineBegun) {
        part = WithoutLeadingWhiteSpace(part);
        // Blank so far: what is left out of the paragraph in any case.
        if (WithoutTrailingWhiteSpace(part).empty()) part = {};
    }
    if (!part.empty()) {
        current.hash.Add(part);
        current.pages.LinePart(part);
        current.lineBegun = true;
    }
    line.erase(0, line.size() - held);
}

void EpubBookWriter::AddLine(std::string_view line) {
    BookInProgress& current = *m_current;
    if (current.lineBegun) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        current.hash.Add(line);
        current.hash.Add("\n");
        current.pages.EndLine(line);
        current.lineBegun = false;
        return;
    }
    const std::string_view text = ParagraphText(line);
    if (text.empty()) return;
    m_current->hash.Add(text);
    m_current->hash.Add("\n");
    m_current->pages.Line(line);
}

void EpubBookWriter::EndBook() {
    BookInProgress& current = *m_current;
    if (!current.line.empty() || current.lineBegun) AddLine(current.line);
    current.pages.Finish();
    if (current.toc.empty()) {
        const std::string& label = m_label.heading.empty() ? m_facts.title : m_label.heading;
        current.toc.push_back({label, false, PageFileName(1)});
    }
    EpubOutline outline;
    outline.metadata = {TitleOf(m_nIndex), m_facts.author, m_facts.language, current.hash.Urn(),
                        m_facts.modified};
    if (m_facts.coverPath) {
        const bool png = m_facts.coverMediaType == "image/png";
        outline.cover = EpubCover{png ? "cover.png" : "cover.jpg", m_facts.coverMediaType};
    }
    outline.pageCount = current.pages.PageCount();
    outline.toc = std::move(current.toc);
    PageSpill& spill = current.spill;
    const ListingParts listings{spill.Document(outline, WritePackageDocument),
                                spill.Document(outline, WriteNavigationDocument),
                                spill.Document(outline, WriteNcxDocument)};
    spill.Close();
    // The documents hold the table of contents now: a book of many headings
    // does not keep it while its zip is written too.
    std::vector<EpubTocEntry>().swap(outline.toc);
    SplitObserver* const observer = m_job.observer;
    // Written as its entries come: it keeps only what its directory needs.
    EpubArchive archive(current.archive.Path(),
                        [observer] { return observer && observer->StopRequested(); });
    AddEntries(archive, outline, spill, listings, m_facts.coverPath);
    archive.Close();
    if (const std::error_code error = current.archive.RenameTo(m_strName)) {
        throw FileError(FileErrorCause::Unspecified, error, m_strName);
    }
    m_current.reset();
    m_job.progress.PieceCreated();
    if (observer) observer->OnEvent(events::PieceWritten{m_nIndex, m_strName, SizeOf(m_strName)});
    ++m_nWritten;
}

std::string EpubBookWriter::TitleOf(std::uint32_t index) const {
    // A book of several is told apart by the heading it starts in; one that
    // the book's own title begins is named after the book already, and
    // numbered when that text fills several.
    if (m_bOnly || index != m_nIndex) return m_facts.title;
    const PieceTitle& shown = m_shown;
    if (shown.heading.empty()) return m_facts.title;
    if (shown.heading == m_facts.title) return shown.Text();
    return m_facts.title + " " + shown.Text();
}

EpubBookFacts FactsOfBook(const SplitRequest& request, const BookChapters& book,
                          TextEncoding encoding, std::int64_t modifiedAt) {
    const EpubRequest& asked = request.m_epub;
    const std::string stem = Utf8FromWide(SourceStem(request.m_strSourcePath));
    EpubBookFacts facts;
    facts.title = asked.title
                      ? *asked.title
                      : FrontMatterNamedTitle(book.frontLines).value_or(TitleOfFileName(stem));
    // A title that XML cannot show is no title.
    if (!HasXmlText(facts.title)) facts.title = HasXmlText(stem) ? stem : "EPUB";
    facts.author = asked.author ? *asked.author
                                : FrontMatterAuthor(book.frontLines)
                                      .value_or(AuthorOfFileName(stem).value_or(std::string()));
    if (!HasXmlText(facts.author)) facts.author.clear();
    facts.language = asked.language.value_or(encoding == TextEncoding::Big5 ? "zh-TW" : "zh-CN");
    facts.modified = UtcTimestamp(modifiedAt);
    facts.coverPath = asked.coverPath;
    return facts;
}

std::int64_t ModificationTime(const std::wstring& sourcePath) {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        const std::string_view digits(epoch);
        if (!digits.empty() && digits.size() <= 18 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
            return std::stoll(std::string(digits));
        }
    }
    std::error_code error;
    const auto time = std::filesystem::last_write_time(NativePath(sourcePath), error);
    if (error) return 0;
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::string ImageMediaType(const std::string& start) {
    if (start.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (start.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    return {};
}

namespace {

// The cover's media type, or the result that ends the split when the cover
// cannot be read or is no JPEG or PNG image.
std::optional<SplitResult> CheckCover(EpubBookFacts& facts, SplitObserver* observer) {
    const std::wstring& path = *facts.coverPath;
    TextReadStream cover;
    if (!cover.Open(path)) {
        Tell(observer, events::OpenFailed{events::OpenFailed::File::Cover, path,
                                          ActiveFileSystem().LastOpenFailure()});
        return Failed(SplitOutcome::CoverNotRead, L"");
    }
    std::string start(8, '\0');
    start.resize(cover.PeekStart(start.data(), static_cast<std::uint32_t>(start.size())));
    facts.coverMediaType = ImageMediaType(start);
    if (facts.coverMediaType.empty()) {
        cover.Close();
        return Failed(SplitOutcome::CoverNotImage, L"");
    }
    // A reader, and epubcheck, take the image's size from its header.
    const ImageBytes bytes = [&cover](std::uint64_t offset, void* buffer, std::uint32_t count) {
        return offset >= INT32_MAX ? 0 : cover.PeekAt(offset, buffer, count);
    };
    const bool sized = facts.coverMediaType == "image/png" ? PngSize(bytes).has_value()
                                                           : JpegSize(bytes).has_value();
    cover.Close();
    if (!sized) return Failed(SplitOutcome::CoverCutShort, L"");
    return std::nullopt;
}

}  // namespace

SplitResult WriteEpubBooks(const ConvertedSource& source, const BookChapters& book, CutFinder& cuts,
                           TextConverter& converter, const PieceJob& job) {
    const SplitRequest& request = job.request;
    EpubBookFacts facts =
        FactsOfBook(request, book, source.encoding, ModificationTime(request.m_strSourcePath));
    if (facts.coverPath) {
        if (std::optional<SplitResult> refused = CheckCover(facts, job.observer)) return *refused;
    }
    EpubBookWriter writer(facts, {book, source.encoding, source.markLength}, converter, job);
    const DrivenSource driven{source.stream, source.translate, request.m_nHeldTextBudget,
                              job.progress};
    if (job.choice.listsBooks) {
        // A listing names the books and writes none: cuts still to be found
        // take the pass that would have written them.
        if (!cuts.Done()) RecordPass(driven, cuts);
        const std::vector<EpubBookWriter::Listed> listed = writer.List(cuts.Cuts());
        for (std::uint32_t index = 0; index < listed.size(); ++index) {
            if (!writer.Reserve(listed[index].name)) return PieceNotCreated();
            Tell(job.observer,
                 events::BookListed{index, listed[index].name, listed[index].contents});
        }
        return Completed();
    }
    // The books are the pieces of the cuts, written as .txt pieces are.
    const DrivenPieces written = DrivePieces(driven, cuts, writer, &writer.Labels());
    if (written.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
    if (written.pieces == 0) {
        // A text of one character has no cut, and is read again as one
        // book; a text without a character is still one book.
        PlannedCuts whole({});
        const bool text = written.outcome == DrivenPieces::Outcome::NoCut;
        if (text) source.stream.Rewind();
        const DrivenPieces again =
            text ? DrivePieces(driven, whole, writer, &writer.Labels()) : DrivenPieces{};
        if (again.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
        if (again.pieces == 0) {
            const PieceStart piece{0, 0, std::nullopt, writer.Labels().Label(0, 0, std::nullopt)};
            if (!writer.Begin(piece)) return PieceNotCreated();
            writer.End(TextStretch{});
        }
    }
    source.stream.Close();
    Tell(job.observer, events::CharactersReplaced{writer.Replaced()});
    return Completed();
}

}  // namespace quillan
