#include "EpubBookWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "FileSystem.h"
#include "LineEnds.h"
#include "PieceName.h"
#include "TemporaryFile.h"
#include "Utf8Lines.h"
#include "XmlText.h"

namespace quillan {

namespace {

// The size of a file written whole, 0 when it cannot be asked.
std::uint64_t SizeOf(const std::wstring& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(NativePath(path), error);
    return error ? 0 : size;
}

// The entry of the contents for a front matter too long to be a title
// page's blurb.
constexpr std::string_view kFrontPart = "前言";
// The headings from which a book's documents are made on threads of their
// own: below them, the three documents take less time than the threads.
constexpr std::size_t kThreadedDocumentsHeadings = 1000;

}  // namespace

std::wstring EpubBookWriter::NameOf(std::uint32_t index, const PieceLabel& label) {
    return m_names.NameOf(index, label);
}

std::vector<EpubBookWriter::Listed> EpubBookWriter::List(const std::vector<std::uint64_t>& cuts) {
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
    std::size_t lastHeading = SIZE_MAX;
    for (std::size_t at = 0; at < boundaries.size(); ++at) {
        const Boundary& boundary = boundaries[at];
        if (boundary.heading == SIZE_MAX) {
            ++book;
            // A book that begins inside the text of a chapter, or of the
            // front matter, begins with an entry of its own, as it is
            // written, after those of the headings that hold it.
            const bool headingHere = at + 1 < boundaries.size() &&
                                     boundaries[at + 1].heading != SIZE_MAX &&
                                     boundaries[at + 1].offset == boundary.offset;
            const std::size_t first = headingHere ? boundaries[at + 1].heading : lastHeading;
            for (const std::size_t holder : HoldersInOrder(first))
                listed[book].contents.push_back(HeadingText(holder));
            if (!headingHere && !m_book.starts.empty()) {
                listed[book].contents.push_back(labels[book].heading);
            }
        } else {
            listed[book].contents.push_back(HeadingText(boundary.heading));
            lastHeading = boundary.heading;
        }
    }
    if (!m_book.starts.empty()) {
        // The first book's title page, and its front part when it is long.
        std::vector<std::string>& first = listed.front().contents;
        first.insert(first.begin(), m_facts.title);
        if (LongFrontMatter(m_book)) first.insert(first.begin() + 1, std::string(kFrontPart));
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
    if (!m_queue) m_queue = std::make_unique<PackQueue>(DeflateThreads());
    auto current = std::make_unique<BookInProgress>(m_facts.language, *m_queue);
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
    m_current->toc.reserve(headings + 2);
    m_bFirstPageDue = true;
    m_nPieceStart = piece.start;
    m_nPendingAt = piece.start;
    m_bInFront = piece.start <= m_nMarkLength;
    m_bBeganInFront = !m_book.starts.empty() && piece.start < m_book.starts.front().offset;
    // A book at the text's start opens with the title page: nothing holds it.
    m_bPlaced = m_bInFront;
    m_namingLines = m_facts.namingLines;
    if (m_bInFront && !m_book.starts.empty()) BeginTitlePage();
    return true;
}

std::vector<std::size_t> EpubBookWriter::HoldersInOrder(std::size_t heading) const {
    std::vector<std::size_t> holders;
    if (heading >= m_holders.size()) return holders;
    for (std::size_t at = m_holders[heading]; at != SIZE_MAX; at = m_holders[at]) {
        holders.push_back(at);
    }
    std::ranges::reverse(holders);
    return holders;
}

void EpubBookWriter::PlaceBook(std::size_t heading, const std::string& file) {
    if (m_bPlaced) return;
    m_bPlaced = true;
    BookInProgress& current = *m_current;
    for (const std::size_t holder : HoldersInOrder(heading)) {
        const std::string& text = HeadingText(holder);
        current.toc.push_back({text, HeadingLevel(m_book.headings[holder]), file});
        current.place.push_back(text);
    }
}

void EpubBookWriter::BeginTitlePage() {
    BookInProgress& current = *m_current;
    const std::string file = current.pages.BeginChapter(m_facts.title, ChapterHeading::None);
    current.pages.TitleBlock(m_facts.title, m_facts.author);
    current.titlePage = file;
    current.toc.push_back({m_facts.title, kLeafLevel, file});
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
    BookInProgress& current = *m_current;
    if (m_book.starts.empty()) {
        // The whole text under the title and author.
        const std::string file = current.pages.BeginChapter(m_facts.title, ChapterHeading::None);
        if (bookStart) {
            current.pages.TitleBlock(m_facts.title, m_facts.author);
            current.titlePage = file;
        }
        current.toc.push_back({m_facts.title, kLeafLevel, file});
    } else if (bookStart) {
        // A blurb goes on under the title; a longer front part has a page
        // and an entry of its own.
        if (!LongFrontMatter(m_book)) return;
        const std::string file =
            current.pages.BeginChapter(std::string(kFrontPart), ChapterHeading::None);
        current.toc.push_back({kFrontPart, kLeafLevel, file});
    } else {
        // A book that begins inside a chapter, cut by size.
        const std::string file =
            m_current->pages.BeginChapter(m_label.heading, ChapterHeading::None);
        const std::size_t owner = m_nLastHeading;
        PlaceBook(owner, file);
        const std::uint32_t level =
            owner < m_book.headings.size() ? HeadingLevel(m_book.headings[owner]) : kLeafLevel;
        m_current->toc.push_back({m_label.heading, level, file});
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
    m_bInFront = false;
    const bool volume = heading.kind == HeadingKind::Volume;
    const std::string& text = HeadingText(index);
    const std::string file =
        current.pages.BeginChapter(text, volume ? ChapterHeading::Volume : ChapterHeading::Chapter);
    if (current.textStart.empty()) current.textStart = file;
    m_nLastHeading = index;
    PlaceBook(index, file);
    current.toc.push_back({text, HeadingLevel(heading), file});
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
    if (m_bInFront && ShownByTitlePage(text)) return;
    m_current->pages.Line(line);
}

bool EpubBookWriter::ShownByTitlePage(std::string_view text) {
    const std::string_view trimmed = WithoutTrailingWhiteSpace(text);
    const auto named = std::ranges::find(m_namingLines, trimmed);
    if (named == m_namingLines.end()) return false;
    m_namingLines.erase(named);
    return true;
}

void EpubBookWriter::EndBook() {
    BookInProgress& current = *m_current;
    if (!current.line.empty() || current.lineBegun) AddLine(current.line);
    current.pages.Finish();
    current.spill.EndPages();
    if (current.toc.empty()) {
        const std::string& label = m_label.heading.empty() ? m_facts.title : m_label.heading;
        current.toc.push_back({label, kLeafLevel, PageFileName(1)});
    }
    EpubOutline outline;
    outline.metadata = {TitleOf(m_nIndex),  m_facts.author,   m_facts.language,
                        current.hash.Urn(), m_facts.modified, {}};
    if (!m_bOnly) outline.metadata.series = {m_facts.title, m_nIndex + 1};
    if (m_facts.coverPath) {
        const bool png = m_facts.coverMediaType == "image/png";
        outline.cover = EpubCover{png ? "cover.png" : "cover.jpg", m_facts.coverMediaType,
                                  m_facts.coverSize.width, m_facts.coverSize.height};
    }
    outline.pageCount = current.pages.PageCount();
    outline.toc = std::move(current.toc);
    outline.textStart = current.textStart;
    outline.titlePage = current.titlePage;
    outline.vertical = m_facts.vertical;
    outline.extraStyle = m_facts.extraStyle;
    PageSpill& spill = current.spill;
    constexpr std::array<DocumentWriter, 3> kWriters = {WritePackageDocument,
                                                        WriteNavigationDocument, WriteNcxDocument};
    // A short book's documents take less than threads would cost.
    const bool threaded =
        m_queue->Threads() > 1 && outline.toc.size() >= kThreadedDocumentsHeadings;
    const std::vector<PackedPart> parts = spill.Documents(outline, kWriters, threaded);
    const ListingParts listings{parts[0], parts[1], parts[2]};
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

std::string EpubBookWriter::SeriesPosition(std::uint32_t index) const {
    std::string position = std::to_string(index + 1);
    std::string text = "(";
    if (m_nBookCount) {
        // As wide as the count, so that the books' titles sort in their order.
        const std::string count = std::to_string(*m_nBookCount);
        if (position.size() < count.size()) position.insert(0, count.size() - position.size(), '0');
        text.append(position).append("/").append(count);
    } else {
        text.append(position);
    }
    return text.append(")");
}

std::string EpubBookWriter::TitleOf(std::uint32_t index) const {
    // A book of several is told by its place in the series and in the
    // book: the headings that hold it and the one it starts in. One that
    // starts in the front matter is named after the book already.
    if (m_bOnly || index != m_nIndex) return m_facts.title;
    std::string title = m_facts.title + " " + SeriesPosition(index);
    for (const std::string_view holder : m_current->place) title.append(" ").append(holder);
    const PieceTitle& shown = m_shown;
    if (!m_bBeganInFront && !shown.heading.empty() && shown.heading != m_facts.title) {
        title.append(" ").append(shown.Text());
    }
    return title;
}

}  // namespace quillan
