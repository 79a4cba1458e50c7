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
#include "EpubNames.h"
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

// The book's archive, in the order readers expect: mimetype first, stored.
EpubArchive ArchiveOf(const EpubOutline& outline, const PageSpill& spill,
                      const ListingParts& listings, const std::optional<std::wstring>& coverPath) {
    const std::string folder(kEpubContentFolder);
    EpubArchive archive;
    archive.Reserve(8 + outline.pageCount);
    const auto addPart = [&](std::string name, const FilePart& part) {
        archive.AddFilePart(std::move(name), spill.Path(), part.offset, part.length);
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
    return archive;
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

// The title of each piece that begins at the text's start and at `cuts`,
// its heading as the books show it.
std::vector<PieceTitle> ShownTitlesOf(const HeadingTitles& titles,
                                      const std::vector<std::uint64_t>& cuts) {
    const BookChapters& book = titles.book;
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    std::vector<PieceTitle> shown = PieceTitles(book, starts);
    std::size_t owner = SIZE_MAX;  // the heading the piece starts in
    std::size_t scanned = 0;
    for (std::size_t piece = 0; piece < shown.size(); ++piece) {
        for (; scanned < book.headings.size() && book.headings[scanned].offset <= starts[piece];
             ++scanned) {
            if (!book.headings[scanned].contents) owner = scanned;
        }
        if (HasXmlText(shown[piece].heading)) continue;
        const auto standIn = titles.standIns.find(owner);
        shown[piece].heading =
            standIn == titles.standIns.end() ? titles.bookTitle : standIn->second;
    }
    return shown;
}

// The labels of the pieces of `titles`, as the .txt pieces in their place
// would have them, their headings as `shown` has them.
std::vector<PieceLabel> LabelsOfPieces(const BookChapters& book,
                                       const std::vector<std::uint64_t>& cuts,
                                       const std::vector<PieceTitle>& shown, PieceNaming naming) {
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    std::vector<PieceLabel> labels;
    std::size_t piece = 0;
    for (const PieceTitle& title : PieceTitles(book, starts)) {
        PieceLabel label = LabelOf(title, naming == PieceNaming::Title);
        label.heading = shown[piece++].Text();
        labels.push_back(std::move(label));
    }
    return labels;
}

// The book's chapters and where its text is cut into books.
struct BookCuts {
    const BookChapters& book;
    const std::vector<std::uint64_t>& cuts;
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark, left out
};

}  // namespace

// Writes the books of one split, a book for each piece, as the text comes.
class EpubBookWriter final : public PieceWriter {
public:
    EpubBookWriter(const EpubBookFacts& facts, const BookCuts& cuts, TextConverter& converter,
                   const PieceJob& job)
        : m_facts(facts),
          m_book(cuts.book),
          m_boundaries(BoundariesOf(cuts.book, cuts.cuts)),
          m_converter(converter),
          m_job(job),
          m_standIns(StandInsOf(cuts.book)),
          m_shownTitles(ShownTitlesOf({cuts.book, m_standIns, facts.title}, cuts.cuts)),
          m_labels(LabelsOfPieces(cuts.book, cuts.cuts, m_shownTitles, job.request.m_nNaming)),
          m_nPieces(static_cast<std::uint32_t>(cuts.cuts.size() + 1)),
          m_encoding(cuts.encoding),
          m_nMarkLength(cuts.markLength),
          m_names(job) {}

    // The name of the `index`-th book, and its label.
    std::wstring NameOf(std::uint32_t index, PieceLabel& label);
    // The table of contents of each book, without writing: for a listing.
    std::vector<std::vector<std::string>> Contents();
    // The book named `name` can be created; false when it cannot be.
    bool Reserve(const std::wstring& name) { return m_names.Reserve(name); }

    // A book for each piece; false when it cannot be created.
    bool Begin(const PieceStart& piece) override;
    void Write(const SourceText& text) override;
    void End(const SourceText& last) override;
    std::uint64_t Replaced() const { return m_nReplaced; }

private:
    // Adds the source's text to m_pending, a pair of CR LF as one LF.
    void Gather(const SourceText& text);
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
    // The label of each book, as the .txt piece in its place would have.
    std::vector<PieceTitle> m_shownTitles;  // of each book, as its pages show them
    std::vector<PieceLabel> m_labels;
    const std::uint32_t m_nPieces;
    const TextEncoding m_encoding;
    const std::uint32_t m_nMarkLength;  // bytes of the source's own mark, left out
    EpubBookNames m_names;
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

std::wstring EpubBookWriter::NameOf(std::uint32_t index, PieceLabel& label) {
    label = index < m_labels.size() ? m_labels[index] : PieceLabel{};
    return m_names.NameOf(index, label);
}

std::vector<std::vector<std::string>> EpubBookWriter::Contents() {
    std::vector<std::vector<std::string>> contents(m_nPieces);
    std::size_t book = 0;
    for (std::size_t at = 0; at < m_boundaries.size(); ++at) {
        const Boundary& boundary = m_boundaries[at];
        if (boundary.heading == SIZE_MAX) {
            ++book;
            // A book that begins inside the text of a chapter, or of the
            // front matter, begins with an entry of its own, as it is written.
            const bool headingHere = at + 1 < m_boundaries.size() &&
                                     m_boundaries[at + 1].heading != SIZE_MAX &&
                                     m_boundaries[at + 1].offset == boundary.offset;
            if (!headingHere && !m_book.starts.empty() && book < m_labels.size()) {
                contents[book].push_back(m_labels[book].heading);
            }
        } else {
            contents[book].push_back(HeadingText(boundary.heading));
        }
    }
    for (std::uint32_t index = 0; index < m_nPieces; ++index) {
        if (!contents[index].empty()) continue;
        const bool labelled = index < m_labels.size() && !m_book.starts.empty();
        contents[index].push_back(labelled ? m_labels[index].heading : m_facts.title);
    }
    return contents;
}

bool EpubBookWriter::Begin(const PieceStart& piece) {
    m_nIndex = piece.index;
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
    // An entry for each heading up to the next cut, and one for a first page.
    std::size_t headings = 1;
    for (std::size_t next = m_nNext;
         next < m_boundaries.size() && m_boundaries[next].heading != SIZE_MAX; ++next) {
        ++headings;
    }
    m_current->toc.reserve(headings);
    m_bFirstPageDue = true;
    m_nPieceStart = piece.start;
    m_nPendingAt = piece.start;
    return true;
}

void EpubBookWriter::Write(const SourceText& text) {
    Gather(text);
    TakePending(false);
}

void EpubBookWriter::End(const SourceText& last) {
    Gather(last);
    TakePending(true);
    if (m_bFirstPageDue) BeginFirstPage(m_nPieceStart);
    EndBook();
}

void EpubBookWriter::Gather(const SourceText& text) {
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
    const EpubArchive archive = ArchiveOf(outline, spill, listings, m_facts.coverPath);
    SplitObserver* const observer = m_job.observer;
    archive.Write(current.archive.Path(),
                  [observer] { return observer && observer->StopRequested(); });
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
    if (m_nPieces == 1 || index >= m_shownTitles.size()) return m_facts.title;
    const PieceTitle& shown = m_shownTitles[index];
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

SplitResult WriteEpubBooks(const ConvertedSource& source, const BookChapters& book,
                           const std::vector<std::uint64_t>& cuts, TextConverter& converter,
                           const PieceJob& job) {
    const SplitRequest& request = job.request;
    EpubBookFacts facts =
        FactsOfBook(request, book, source.encoding, ModificationTime(request.m_strSourcePath));
    if (facts.coverPath) {
        if (std::optional<SplitResult> refused = CheckCover(facts, job.observer)) return *refused;
    }
    EpubBookWriter writer(facts, {book, cuts, source.encoding, source.markLength}, converter, job);
    if (request.m_epub.listOnly) {
        const std::vector<std::vector<std::string>> contents = writer.Contents();
        for (std::uint32_t index = 0; index < contents.size(); ++index) {
            PieceLabel label;
            const std::wstring name = writer.NameOf(index, label);
            if (!writer.Reserve(name)) return PieceNotCreated();
            Tell(job.observer, events::BookListed{index, name, contents[index]});
        }
        return Completed();
    }
    // The books are the pieces of the cuts, written as .txt pieces are.
    PlannedCuts planned(cuts);
    const DrivenPieces driven =
        DrivePieces({source.stream, source.translate, request.m_nHeldTextBudget, job.progress},
                    planned, writer);
    if (driven.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
    // A text without a character is still one book.
    if (driven.pieces == 0) {
        if (!writer.Begin(PieceStart{})) return PieceNotCreated();
        writer.End(SourceText{});
    }
    source.stream.Close();
    Tell(job.observer, events::CharactersReplaced{writer.Replaced()});
    return Completed();
}

}  // namespace quillan
