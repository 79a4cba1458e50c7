#include "SplitRun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "ByteOrderMark.h"
#include "ChapterHeadings.h"
#include "ChapterScan.h"
#include "Chapters.h"
#include "CutRule.h"
#include "EncodingDetection.h"
#include "LineEnds.h"
#include "PieceLabels.h"
#include "PieceSeries.h"
#include "Progress.h"
#include "SourceBlock.h"
#include "SourceCursor.h"
#include "SourceForm.h"
#include "SplitChoice.h"
#include "SplitJob.h"
#include "SplitResults.h"
#include "TextConverter.h"
#include "TextCuts.h"
#include "TextStream.h"
#include "WideText.h"

namespace quillan {

namespace {

// The way to cut that the request asks for, over the text of the source.
struct Cut {
    std::unique_ptr<CutRule> sizes;
    std::unique_ptr<CutRule> whole;  // keeps characters whole, over `sizes`
    CutRule& Rule() const { return whole ? *whole : *sizes; }
};

// Equal parts share the text, which a first pass measures (a UTF-16
// source's text is its raw bytes). Returns the notice that ends the
// command instead when the text is too short to share.
std::variant<Cut, SplitResult> CutForEqualParts(TextReadStream& source, const SourceForm& form,
                                                const SplitPlan& plan, Progress& progress) {
    std::uint64_t text = plan.m_nFileLength;
    if (!form.Stored()) {
        text = MeasureText(source, true, progress.Listener());
        progress.BeginNextPass();
    }
    if (text == 0) return SourceEmpty();
    const std::uint64_t size = text / plan.m_nPieceCount;
    if (size == 0) return NoSplitNeeded();
    return Cut{std::make_unique<EqualPartsCut>(CutSize(size, form), plan.m_nPieceCount), nullptr};
}

std::variant<Cut, SplitResult> ChooseCut(TextReadStream& source, const SourceForm& form,
                                         const SplitPlan& plan, const SplitRequest& request,
                                         Progress& progress) {
    const bool equalParts =
        !request.m_modes.empty() && request.m_modes.back().m_nMode == SplitMode::EqualParts;
    std::variant<Cut, SplitResult> chosen =
        equalParts ? CutForEqualParts(source, form, plan, progress)
                   : Cut{std::make_unique<FixedSizeCut>(CutSize(plan.m_nPieceSize, form)), nullptr};
    if (Cut* cut = std::get_if<Cut>(&chosen); cut && form.Stored()) {
        cut->whole = std::make_unique<WholeSurrogatePairs>(*cut->sizes, form.BigEndian());
    }
    return chosen;
}

// Writes the pieces that `rule` cuts, in order, until the text ends. A piece
// is created when its first text is due, or its end is known.
// Returns how many were written, or nothing when a piece cannot be created.
std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule,
                                         const SourceForm& form, const SplitRequest& request,
                                         Progress& progress, SplitObserver* observer,
                                         PieceLabels* labels = nullptr) {
    const auto markBytes = MarkBytes(form.mark);
    PieceSeries pieces({request, progress, observer}, labels);
    TextWriteStream piece;
    std::uint32_t index = 0;
    for (; cursor.HasText(); ++index) {
        const std::uint64_t start = cursor.At();
        auto open = [&](std::optional<std::uint64_t> end) {
            if (piece.IsOpen()) return true;
            if (!pieces.OpenNext(piece, start, end)) return false;
            if (form.Stored()) piece.StoreRawBytes();
            // Every later piece repeats the mark, so that each opens by itself.
            if (index > 0) {
                piece.Write(markBytes.data(), static_cast<std::uint32_t>(markBytes.size()));
            }
            return true;
        };
        for (std::uint64_t reach = rule.SurelyReaches(start, start); reach > cursor.At();
             reach = rule.SurelyReaches(start, cursor.At())) {
            if (!open(std::nullopt)) return std::nullopt;
            cursor.CopyTo(reach, piece, false);
        }
        const std::uint64_t aim = rule.Aim(start);
        // A rule that looks around its aim has the text before that written
        // first; for one that takes its aim as it is, the rest goes in one go
        // with the close, the piece's last bytes in the same call as the text
        // before them.
        if (rule.Reach() > 0) {
            const std::uint64_t before = aim - std::min<std::uint64_t>(aim - start, rule.Reach());
            if (before > cursor.At()) {
                if (!open(std::nullopt)) return std::nullopt;
                cursor.CopyTo(before, piece, false);
            }
        }
        const std::uint64_t end = rule.Settle(start, aim, cursor);
        if (end <= start) throw std::logic_error("a cut rule ended a piece before it began");
        // A rule that looks around its aim sees whether text follows the end.
        const bool last = end == kRestOfText || (rule.Reach() > 0 && !cursor.ByteAt(end));
        if (!open(last ? std::nullopt : std::optional(end))) return std::nullopt;
        cursor.CopyTo(end, piece, true);
    }
    return index;
}

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// Hands the text of `source` to `take` in stretches of whole characters,
// `take(start, bytes, count)` with `start` the stretch's offset in the text.
template <class Take>
void ForEachWholeStretch(TextReadStream& source, bool translate, TextEncoding encoding,
                         const BlockListener& listener, Take take) {
    constexpr std::uint32_t kKeepRoom = 16;
    const auto buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + kKeepRoom);
    std::uint8_t* const bytes = buffer.get();
    std::uint64_t base = 0;  // the offset of the buffer's first byte in the text
    std::uint32_t kept = 0;  // bytes of the block before, carried over
    for (bool ended = false; !ended;) {
        std::uint8_t* const room = bytes + kept;
        const SourceBlock block = ReadSourceBlock(source, room, nullptr, translate);
        ended = block.count == 0;
        if (!ended && listener) listener(block.rawBytesRead);
        const std::uint32_t text = ended          ? 0
                                   : block.stored ? FoldLineEnds(room, block.count)
                                                  : block.text;
        const std::uint32_t count = kept + text;
        // A character that the block may have cut short waits for the next.
        const std::uint32_t ready =
            ended ? count
                  : static_cast<std::uint32_t>(LastCharacterStart(
                        encoding, bytes, count, 0,
                        count > kLongestCharacter ? count - kLongestCharacter : 0));
        if (ready > 0) take(base, bytes, ready);
        kept = count - ready;
        std::memmove(bytes, bytes + ready, kept);
        base += ready;
    }
}

// Opens converted pieces and writes their text. Text read in text mode has
// LF line ends, which the pieces' stream writes as CR LF. A UTF-16 source,
// read as stored, keeps its CR LF pairs through the conversion: its pieces
// are stored as they are written, with a CR put only before an LF that has
// none, so that line ends are CR LF either way.
class ConvertedPieceWriter {
public:
    ConvertedPieceWriter(PieceEncoding encoding, bool storedSource)
        : m_encoding(encoding), m_storedSource(storedSource) {}

    // Opens the next piece, with the mark that the pieces' encoding asks for.
    bool Open(PieceSeries& pieces, TextWriteStream& piece) {
        if (!pieces.OpenNext(piece)) return false;
        if (m_storedSource) piece.StoreRawBytes();
        if (m_encoding == PieceEncoding::Utf8WithMark) piece.Write(kUtf8Mark, 3);
        return true;
    }

    void Write(TextWriteStream& piece, const char* text, std::size_t count) {
        if (!m_storedSource) {
            piece.Write(text, static_cast<std::uint32_t>(count));
            return;
        }
        // A pair cut apart by the end of a piece keeps its CR in that piece
        // and its LF, as it is, in the next.
        m_lineEnded.Clear();
        char* const out = m_lineEnded.Room(2 * count);
        std::size_t written = 0;
        for (std::size_t at = 0; at < count; ++at) {
            if (text[at] == kLineFeed && !m_afterCarriageReturn)
                out[written++] = static_cast<char>(kCarriageReturn);
            out[written++] = text[at];
            m_afterCarriageReturn = text[at] == kCarriageReturn;
        }
        m_lineEnded.Grow(written);
        piece.Write(out, static_cast<std::uint32_t>(written));
    }

private:
    const PieceEncoding m_encoding;
    const bool m_storedSource;
    bool m_afterCarriageReturn = false;
    ConvertedText m_lineEnded;
};

// Writes converted pieces, ending them at `cuts` (offsets of the source's
// text), with the source's own mark left out. Returns how many were written,
// or nothing when a piece cannot be created.
std::optional<std::uint32_t> WriteConvertedPieces(TextReadStream& source, bool translate,
                                                  const std::vector<std::uint64_t>& cuts,
                                                  TextEncoding encoding, std::uint32_t markLength,
                                                  TextConverter& converter,
                                                  const SplitRequest& request, Progress& progress,
                                                  SplitObserver* observer, PieceLabels* labels) {
    PieceSeries pieces({request, progress, observer}, labels);
    ConvertedPieceWriter writer(request.m_nPieceEncoding, !translate);
    TextWriteStream piece;
    ConvertedText converted;
    std::uint64_t replaced = 0;
    std::size_t next = 0;  // the cut that ends the piece being written
    bool failed = false;
    ForEachWholeStretch(
        source, translate, encoding, progress.Listener(),
        [&](std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
            for (std::uint64_t at = base; at < base + count && !failed;) {
                if (!piece.IsOpen() && !writer.Open(pieces, piece)) {
                    failed = true;
                    return;
                }
                const std::uint64_t stop =
                    next < cuts.size() ? std::min(base + count, cuts[next]) : base + count;
                const std::uint64_t from = std::max<std::uint64_t>(at, markLength);
                if (from < stop) {
                    converted.Clear();
                    replaced += converter.Convert(bytes + (from - base), stop - from, converted);
                    writer.Write(piece, converted.Data(), converted.Size());
                }
                at = stop;
                if (next < cuts.size() && at == cuts[next]) {
                    piece.Close();
                    ++next;
                }
            }
        });
    if (failed) return std::nullopt;
    if (piece.IsOpen()) piece.Close();
    if (observer) observer->CharactersReplaced(replaced);
    return pieces.Opened();
}

// Converted pieces of at most a size in bytes of converted text, cut in the
// converted text itself as it is made, in one pass: its line feeds and its
// characters stand where the source's do. The first piece is held back
// until a second one is certain, so that a text that fits one piece writes
// nothing.
class SizedConvertedPieces {
public:
    SizedConvertedPieces(CutAt at, PieceEncoding encoding, std::uint64_t size, PieceSeries& pieces,
                         ConvertedPieceWriter& writer)
        : m_at(at), m_encoding(encoding), m_nSize(size), m_pieces(pieces), m_writer(writer) {}

    // Takes more converted text; false when a piece cannot be created.
    bool Take(const ConvertedText& text) {
        Compact();
        std::memcpy(m_pending.Room(text.Size()), text.Data(), text.Size());
        m_pending.Grow(text.Size());
        while (m_nWritten + Left() > m_nSize) {
            if (!EndPiece()) return false;
        }
        return m_holding || Commit();
    }

    // The text has ended; false when a piece cannot be created. Nothing is
    // written when it all fits one piece.
    bool Finish() {
        if (m_holding) {
            m_anyText = Left() > 0;
            return true;
        }
        if (Left() > 0 && !Write(Left())) return false;
        if (m_piece.IsOpen()) m_piece.Close();
        return true;
    }
    bool WroteAny() const { return !m_holding; }
    // Whether a text that wrote nothing had any.
    bool AnyText() const { return m_anyText; }

private:
    std::size_t Left() const { return m_pending.Size() - m_nFrom; }
    const std::uint8_t* Data() const {
        return reinterpret_cast<const std::uint8_t*>(m_pending.Data()) + m_nFrom;
    }
    void Compact() {
        m_pending.DropFront(m_nFrom);
        m_nFrom = 0;
    }
    TextEncoding PieceTextEncoding() const {
        return m_encoding == PieceEncoding::Gb18030 ? TextEncoding::Gb18030 : TextEncoding::Utf8;
    }

    // Ends the piece at the last place allowed within its size.
    bool EndPiece() {
        m_holding = false;
        const auto room = static_cast<std::size_t>(m_nSize - m_nWritten);
        std::optional<std::size_t> cut;
        if (m_at == CutAt::Line) {
            if (const std::optional<std::size_t> lineFeed = LastLineFeedBefore(room)) {
                cut = *lineFeed + 1;
            } else if (m_lineEnded) {
                cut = 0;  // the piece ends with the line end written last
            }
        }
        if (!cut) {
            cut = LastCharacterStart(PieceTextEncoding(), Data(), Left(), 0, room);
            // A single character larger than the whole piece: the piece holds it.
            if (*cut == 0 && m_nWritten == 0) {
                cut = CharacterAt(PieceTextEncoding(), Data(), Left()).length;
            }
        }
        if (!Write(*cut)) return false;
        m_piece.Close();
        m_nWritten = 0;
        m_lineEnded = false;
        return true;
    }

    // Writes what belongs to the piece whatever follows: up to the last
    // line feed, or with no line feed in the piece, all its characters.
    bool Commit() {
        if (m_at == CutAt::Line) {
            if (const std::optional<std::size_t> lineFeed = LastLineFeedBefore(Left())) {
                m_lineEnded = true;
                return Write(*lineFeed + 1);
            }
            if (m_lineEnded) return true;
        }
        return Write(Left());
    }

    std::optional<std::size_t> LastLineFeedBefore(std::size_t end) const {
        const void* found = nullptr;
        for (std::size_t at = end; at > 0 && !found; --at) {
            if (Data()[at - 1] == kLineFeed) found = Data() + at - 1;
        }
        if (!found) return std::nullopt;
        return static_cast<const std::uint8_t*>(found) - Data();
    }

    bool Write(std::size_t count) {
        if (count == 0) return true;
        if (!m_piece.IsOpen() && !m_writer.Open(m_pieces, m_piece)) return false;
        m_writer.Write(m_piece, reinterpret_cast<const char*>(Data()), count);
        m_nFrom += count;
        m_nWritten += count;
        return true;
    }

    const CutAt m_at;
    const PieceEncoding m_encoding;
    const std::uint64_t m_nSize;
    PieceSeries& m_pieces;
    ConvertedPieceWriter& m_writer;
    TextWriteStream m_piece;
    ConvertedText m_pending;  // converted text not yet written, from m_nFrom on
    std::size_t m_nFrom = 0;
    std::uint64_t m_nWritten = 0;  // bytes of text in the piece being written
    bool m_lineEnded = false;      // that piece holds a line feed
    bool m_holding = true;         // the first piece is not yet certain
    bool m_anyText = false;
};

// How a split of converted pieces of a size ended.
struct SizedOutcome {
    std::optional<std::uint32_t> written;  // nothing: a piece could not be created
    bool anyText = false;                  // when none was written
};

// Writes converted pieces of at most `size` bytes each, in one pass.
// Returns how many were written (0: the text fits one piece, and nothing
// was written), or nothing when a piece cannot be created.
SizedOutcome WriteSizedConvertedPieces(TextReadStream& source, bool translate,
                                       TextEncoding encoding, std::uint32_t markLength, CutAt at,
                                       std::uint64_t size, TextConverter& converter,
                                       const SplitRequest& request, Progress& progress,
                                       SplitObserver* observer) {
    PieceSeries pieces({request, progress, observer});
    ConvertedPieceWriter writer(request.m_nPieceEncoding, !translate);
    SizedConvertedPieces sized(at, request.m_nPieceEncoding, size, pieces, writer);
    ConvertedText converted;
    std::uint64_t replaced = 0;
    bool failed = false;
    ForEachWholeStretch(source, translate, encoding, progress.Listener(),
                        [&](std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
                            const std::uint64_t from = std::max<std::uint64_t>(base, markLength);
                            if (failed || from >= base + count) return;
                            converted.Clear();
                            replaced += converter.Convert(bytes + (from - base),
                                                          base + count - from, converted);
                            failed = !sized.Take(converted);
                        });
    if (failed || !sized.Finish()) return {};
    if (!sized.WroteAny()) return {0, sized.AnyText()};
    if (observer) observer->CharactersReplaced(replaced);
    return {pieces.Opened(), true};
}

// The heading pattern that the request asks for, or the notice that ends
// the command when it does not compile.
std::variant<HeadingPattern, SplitResult> PatternFor(const SplitRequest& request) {
    if (!request.m_headingPattern) return HeadingPattern::BuiltIn();
    std::variant<HeadingPattern, std::string> custom =
        HeadingPattern::Custom(*request.m_headingPattern);
    if (const std::string* error = std::get_if<std::string>(&custom)) {
        return SplitResult{
            SplitOutcome::Refused,
            {WideFromUtf8("The heading pattern does not compile: " + *error), NoticeIcon::Error}};
    }
    return std::move(std::get<HeadingPattern>(custom));
}

void WarnOfHeadings(const BookChapters& book, SplitObserver* observer) {
    if (observer == nullptr) return;
    for (const std::string& warning : ChapterWarnings(book)) observer->ChapterWarning(warning);
}

// The book's chapters, or the notice that ends the command when it has no
// text.
std::variant<BookChapters, SplitResult> CheckedChapters(BookChapters book) {
    if (book.textLength == 0) return SourceEmpty();
    return book;
}

// The first pass of a split by chapters: the book's headings, or the
// notice that ends the command.
std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress) {
    std::variant<HeadingPattern, SplitResult> pattern = PatternFor(request);
    if (const SplitResult* refused = std::get_if<SplitResult>(&pattern)) return *refused;
    const HeadingSearch search{encoding, std::get<HeadingPattern>(pattern),
                               !request.m_headingPattern, progress.Stopper()};
    BookChapters book = FindChapters(source, translate, search, progress.Listener());
    progress.BeginNextPass();
    return CheckedChapters(std::move(book));
}

// Whether a scan can settle the first piece of pieces of at most `limit`
// bytes cut before chapters: a chapter starts, and the text is longer than
// one piece. A text that ends within the limit is left to the first pass,
// which says that it has nothing to cut.
bool FirstSizedPieceWithinReach(ChapterScan& scan, std::uint64_t limit) {
    return scan.WaitWithinReach([limit](const SettledChapters& settled) {
        if (settled.chapters.starts.empty()) return false;
        return settled.ended ? settled.chapters.textLength > limit : settled.settledTo > limit;
    });
}

// A split by chapters in one pass over the source, the pieces written while
// a chapter scan reads ahead: for K chapters a piece, or pieces of at most
// `limit` bytes (at most kNearLimitReach) cut before chapters. When the scan
// cannot tell where the first piece ends within its reach, or the text has
// no cut, it gives nothing and `found` gets the chapters that the scan
// found, for the split to go on in two passes.
std::optional<SplitResult> RunScannedChapterSplit(TextReadStream& source, const SourceForm& form,
                                                  TextEncoding encoding, std::uint64_t limit,
                                                  const SplitRequest& request, Progress& progress,
                                                  SplitObserver* observer,
                                                  std::optional<BookChapters>& found) {
    std::variant<HeadingPattern, SplitResult> pattern = PatternFor(request);
    if (const SplitResult* refused = std::get_if<SplitResult>(&pattern)) return *refused;
    ChapterScan scan(source, {encoding, std::get<HeadingPattern>(pattern),
                              !request.m_headingPattern, progress.Stopper()});
    const ModeValue mode = request.m_modes.back();
    std::unique_ptr<CutRule> rule;
    bool ready = false;
    if (mode.m_nMode == SplitMode::Chapters) {
        auto counted =
            std::make_unique<ChapterCountCut>(scan, static_cast<std::uint32_t>(mode.m_nValue));
        ready = counted->FirstCutWithinReach();
        rule = std::move(counted);
    } else {
        // Whether a chapter starts at all decides between chapters and lines.
        ready = FirstSizedPieceWithinReach(scan, limit);
        rule = std::make_unique<NearLimitCut>(CutAt::Line, encoding, limit,
                                              [&scan](std::uint64_t from, std::uint64_t through) {
                                                  return scan.LastStartIn(from, through);
                                              });
    }
    if (!ready) {
        found = scan.Finish();
        source.Rewind();
        return std::nullopt;
    }
    progress.PlanPasses(1);
    LabelsAsScanned labels(scan, request.m_nNaming == PieceNaming::Title);
    SourceCursor cursor(scan, progress.Listener());
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, *rule, form, request, progress, observer, &labels);
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    const BookChapters book = scan.Finish();
    source.Close();
    WarnOfHeadings(book, observer);
    return Completed();
}

// Pieces of at most `rule.limit` bytes (at most kNearLimitReach) that keep
// characters or lines whole, in the one pass that writes them. Their ends
// are settled by looking ahead of the cursor, which first tells whether the
// text has anything to cut at all.
SplitResult RunNearLimitSplit(TextReadStream& source, const SourceForm& form,
                              const TextCutRule& rule, const SplitRequest& request,
                              Progress& progress, SplitObserver* observer) {
    NearLimitCut cut(rule.at, rule.encoding, rule.limit);
    SourceCursor cursor(source, !form.Stored(), progress.Listener());
    if (!cursor.HasText()) return SourceEmpty();
    if (!cursor.ByteAt(rule.limit)) return NoSplitNeeded();
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, cut, form, request, progress, observer);
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    return Completed();
}

// The book's chapters for a split that cuts by them, in one pass when a scan
// can settle the pieces as they are written (the split's result is then
// given instead), else in a first pass of their own.
std::variant<BookChapters, SplitResult> ChaptersOfBook(
    TextReadStream& source, const SourceForm& form, TextEncoding encoding, bool scannable,
    const TextCutRule& rule, const SplitRequest& request, Progress& progress,
    SplitObserver* observer) {
    if (!scannable) return ReadChapters(source, !form.Stored(), encoding, request, progress);
    std::optional<BookChapters> scanned;
    if (std::optional<SplitResult> ended = RunScannedChapterSplit(
            source, form, encoding, rule.limit, request, progress, observer, scanned)) {
        return *ended;
    }
    progress.BeginNextPass();
    return CheckedChapters(std::move(*scanned));
}

// What writing the pieces of a text split takes besides the text and its cuts.
struct TextPieceJob {
    TextConverter* converter;  // nothing: the pieces keep the source's bytes
    const SplitRequest& request;
    Progress& progress;
    SplitObserver* observer;
};

// Finds the cuts of `rule` in a first pass, or takes them from the book's
// chapters, and writes the pieces by them.
SplitResult WriteTextPieces(TextReadStream& source, const SourceForm& form,
                            const std::optional<BookChapters>& book, TextCutRule& rule,
                            const TextPieceJob& job) {
    const ModeValue mode = job.request.m_modes.back();
    const bool translate = !form.Stored();
    if (book) {
        if (book->starts.empty()) {
            if (job.observer && EveryLineIsAHeading(*book)) job.observer->EveryLineIsAHeading();
            if (mode.m_nMode == SplitMode::Chapters) {
                return Failed(SplitOutcome::NoHeadings, notices::kNoHeadings);
            }
            if (job.observer) job.observer->NoChaptersFound();
            rule.at = CutAt::Line;
        }
        for (const ChapterStart& start : book->starts) rule.chapterStarts.push_back(start.offset);
    }
    std::vector<std::uint64_t> cuts;
    if (mode.m_nMode == SplitMode::Chapters) {
        cuts = ChapterCuts(*book, static_cast<std::uint32_t>(mode.m_nValue));
    } else {
        FoundCuts found = FindTextCuts(source, translate, rule, job.progress.Listener());
        job.progress.BeginNextPass();
        if (!found.anyText) return SourceEmpty();
        cuts = std::move(found.cuts);
    }
    if (cuts.empty()) return NoSplitNeeded();
    LabelsFound labels = book && !book->starts.empty()
                             ? LabelPieces(*book, cuts, job.request.m_nNaming)
                             : LabelsFound({}, false);
    std::optional<std::uint32_t> written;
    if (job.converter) {
        written =
            WriteConvertedPieces(source, translate, cuts, *rule.encoding, rule.markLength,
                                 *job.converter, job.request, job.progress, job.observer, &labels);
    } else {
        PlannedCut cut(cuts);
        SourceCursor cursor(source, translate, job.progress.Listener());
        written = WritePieces(cursor, cut, form, job.request, job.progress, job.observer, &labels);
    }
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    return Completed();
}

// The cut rule of a text split, as far as the request and the plan tell it.
TextCutRule TextCutRuleFor(const SplitPlan& plan, const SplitRequest& request,
                           const SourceForm& form, std::optional<TextEncoding> encoding) {
    const ModeValue mode = request.m_modes.back();
    TextCutRule rule;
    rule.at = request.m_nCutAt == CutAt::Byte ? CutAt::Character : request.m_nCutAt;
    rule.encoding = encoding;
    rule.mode = mode.m_nMode;
    rule.markLength = static_cast<std::uint32_t>(MarkBytes(form.mark).size());
    if (mode.m_nMode == SplitMode::FixedSize) rule.limit = plan.m_nPieceSize;
    if (mode.m_nMode == SplitMode::CharCount)
        rule.limit = static_cast<std::uint64_t>(mode.m_nValue);
    if (mode.m_nMode == SplitMode::EqualParts) rule.parts = plan.m_nPieceCount;
    return rule;
}

// Converted pieces of at most `rule.limit` bytes, in one pass.
SplitResult RunSizedConvertedSplit(TextReadStream& source, const SourceForm& form,
                                   const TextCutRule& rule, const SplitRequest& request,
                                   Progress& progress, SplitObserver* observer) {
    const std::unique_ptr<TextConverter> converter =
        TextConverter::Open(*rule.encoding, request.m_nPieceEncoding);
    const SizedOutcome sized =
        WriteSizedConvertedPieces(source, !form.Stored(), *rule.encoding, rule.markLength, rule.at,
                                  rule.limit, *converter, request, progress, observer);
    if (!sized.written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    if (*sized.written == 0) return sized.anyText ? NoSplitNeeded() : SourceEmpty();
    return Completed();
}

// Equal parts share the text, which a pass of its own measures. Returns
// the notice that ends the command when the text is too short to share.
std::optional<SplitResult> ShareText(TextReadStream& source, const SourceForm& form,
                                     TextCutRule& rule, Progress& progress) {
    const std::uint64_t text = MeasureText(source, !form.Stored(), progress.Listener());
    progress.BeginNextPass();
    if (text == 0) return SourceEmpty();
    rule.limit = text / rule.parts;
    if (rule.limit == 0) return NoSplitNeeded();
    return std::nullopt;
}

// The converter of converted pieces and, for pieces of a size, the widths
// of the characters in them, which the rule weighs the text by.
struct Conversion {
    std::unique_ptr<TextConverter> converter;
    std::unique_ptr<CharacterWidths> widths;
};

Conversion ConversionFor(const SplitChoice& choice, const SplitRequest& request,
                         TextCutRule& rule) {
    Conversion conversion;
    if (!choice.converts) return conversion;
    conversion.converter = TextConverter::Open(*rule.encoding, request.m_nPieceEncoding);
    if (rule.mode == SplitMode::FixedSize) {
        conversion.widths =
            std::make_unique<CharacterWidths>(*conversion.converter, *rule.encoding);
        rule.weigh = [widths = conversion.widths.get()](const std::uint8_t* bytes,
                                                        Character character) {
            return widths->Width(bytes, character);
        };
    }
    return conversion;
}

// A split that keeps characters, lines or chapters whole, or converts the
// text, by the route chosen for it.
SplitResult RunTextSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    const SplitRequest& request = job.request;
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    // Line feeds are found without knowing the encoding; anything else needs it.
    if (!encoding && (job.choice.converts || request.m_nCutAt != CutAt::Line)) {
        return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    }
    if (job.observer) job.observer->EncodingInUse(encoding);
    TextCutRule rule = TextCutRuleFor(job.plan, request, form, encoding);
    if (job.choice.measuresText) {
        if (auto ended = ShareText(source, form, rule, job.progress)) return *ended;
    }
    switch (job.choice.route) {
        case SplitRoute::TextNearLimit:
            return RunNearLimitSplit(source, form, rule, request, job.progress, job.observer);
        case SplitRoute::ConvertedSized:
            return RunSizedConvertedSplit(source, form, rule, request, job.progress, job.observer);
        default:
            break;
    }
    const Conversion conversion = ConversionFor(job.choice, request, rule);
    std::optional<BookChapters> book;
    if (job.choice.findsChapters) {
        std::variant<BookChapters, SplitResult> found =
            ChaptersOfBook(source, form, *encoding, job.choice.route == SplitRoute::ChaptersAhead,
                           rule, request, job.progress, job.observer);
        if (const SplitResult* ended = std::get_if<SplitResult>(&found)) return *ended;
        book = std::move(std::get<BookChapters>(found));
    }
    const SplitResult result =
        WriteTextPieces(source, form, book, rule,
                        {conversion.converter.get(), request, job.progress, job.observer});
    // Warnings about the headings follow the pieces, as in a split in one pass.
    if (book) WarnOfHeadings(*book, job.observer);
    return result;
}

// The dialog's cut, at counts of bytes.
SplitResult RunByteSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    // A byte cut needs no encoding; it is told only to an observer that asks.
    if (job.observer && job.observer->WantsEncoding()) {
        job.observer->EncodingInUse(EncodingToUse(source, form, job.request));
    }
    std::variant<Cut, SplitResult> chosen =
        ChooseCut(source, form, job.plan, job.request, job.progress);
    if (const SplitResult* ended = std::get_if<SplitResult>(&chosen)) return *ended;
    SourceCursor cursor(source, !form.Stored(), job.progress.Listener());
    const std::optional<std::uint32_t> written = WritePieces(
        cursor, std::get<Cut>(chosen).Rule(), form, job.request, job.progress, job.observer);
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (*written == 0) return SourceEmpty();
    return Completed();
}

}  // namespace

SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request, SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) {
        if (observer) observer->SourceNotOpened(ActiveFileSystem().LastOpenFailure());
        return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
    }
    plan.m_nFileLength = source.GetLength();
    if (plan.m_nFileLength == 0) return SourceEmpty();
    // A text split learns whether the text needs cutting from its cuts:
    // characters are not two bytes each, and converted text has a size of
    // its own. Only a value the plan cannot take refuses it at once.
    if (auto refusal = PlanSplit(plan, request);
        refusal && (!CutsTextAsText(request) || refusal->m_nIcon == NoticeIcon::Error)) {
        return {SplitOutcome::Refused, *refusal};
    }

    const SourceForm form = TakeSourceForm(source, request);
    const SplitChoice choice = ChooseSplit(request, plan, {plan.m_nFileLength, form.Stored()});
    Progress progress(observer, plan.m_nFileLength);
    progress.PlanPasses(choice.passes);
    const SplitJob job{choice, plan, request, progress, observer};
    return choice.route == SplitRoute::Bytes ? RunByteSplit(source, form, job)
                                             : RunTextSplit(source, form, job);
}

std::variant<BookChapters, SplitResult> ListChapters(const SplitRequest& request,
                                                     SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) {
        if (observer) observer->SourceNotOpened(ActiveFileSystem().LastOpenFailure());
        return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
    }
    const std::uint64_t length = source.GetLength();
    if (length == 0) return SourceEmpty();
    const SourceForm form = TakeSourceForm(source, request);
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    if (!encoding) return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    if (observer) observer->EncodingInUse(encoding);
    Progress progress(observer, length);
    std::variant<BookChapters, SplitResult> found =
        ReadChapters(source, !form.Stored(), *encoding, request, progress);
    if (const BookChapters* book = std::get_if<BookChapters>(&found)) {
        WarnOfHeadings(*book, observer);
        if (observer && EveryLineIsAHeading(*book)) observer->EveryLineIsAHeading();
    }
    return found;
}

}  // namespace quillan
