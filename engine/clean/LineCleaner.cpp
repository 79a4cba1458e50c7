/*
 * Cleans a book one line at a time, copying what stays to the output in the book's own encoding
 * and noting what went or changed. A line that is surely untouched is copied by its bytes alone;
 * otherwise it is decoded, tried against the removal patterns and then the built-in rules, and
 * written if none takes it. The end of each kept line is held back in m_pendingEnd until the next
 * kept line, so that unwrapping can still drop it. What was written last (blank, heading, wrapped)
 * decides how the next line is judged, so lines must come in order, with Finish after the last.
 */
#include "LineCleaner.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <variant>

#include "HeadingStarts.h"
#include "HeadingTitle.h"
#include "JunkLines.h"
#include "LineGlance.h"
#include "Utf8Characters.h"

namespace quillan {

namespace {

std::string IdeographicIndent(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return "\xA1\xA1\xA1\xA1";
        case TextEncoding::Big5:
            return "\xA1\x40\xA1\x40";
        case TextEncoding::Utf8:
            return "\xE3\x80\x80\xE3\x80\x80";
        case TextEncoding::Utf16Le:
            // The length is given because these bytes include zeros, at which a string built from
            // the bare literal would end.
            return std::string("\x00\x30\x00\x30", 4);
        case TextEncoding::Utf16Be:
            return std::string("\x30\x00\x30\x00", 4);
    }
    return {};
}

std::string LineFeedOf(TextEncoding encoding) {
    if (encoding == TextEncoding::Utf16Le) return std::string("\x0A\x00", 2);
    if (encoding == TextEncoding::Utf16Be) return std::string("\x00\x0A", 2);
    return "\n";
}

// Expects a pattern that has already been checked: one that does not compile throws, out of the
// constructor too, and is not quietly left out.
std::unique_ptr<HeadingPattern> Compiled(const std::string& pattern) {
    std::variant<HeadingPattern, PatternError> compiled = HeadingPattern::Custom(pattern);
    if (std::holds_alternative<PatternError>(compiled)) {
        throw std::logic_error("a cleaning pattern was not checked before the split");
    }
    return std::make_unique<HeadingPattern>(std::move(std::get<HeadingPattern>(compiled)));
}

HeadingPattern HeadingsOf(const CleaningRequest& request) {
    if (request.headingPattern.empty()) return HeadingPattern::BuiltIn();
    return std::move(*Compiled(request.headingPattern));
}

// Lets two lines be compared without regard to spacing: 第一章 开始 and 第一章开始 give the same result.
std::u32string Compact(std::u32string_view points) {
    std::u32string compact;
    for (const char32_t point : points) {
        if (!IsWhiteSpace(point) && !IsZeroWidth(point)) compact += point;
    }
    return compact;
}

// Whether the line ends in a CR, which a line feed follows in the text of a
// source read as stored (UTF-16) or where the CR stood alone before a pair.
bool EndsInCarriageReturn(const std::uint8_t* bytes, std::uint32_t length, TextEncoding encoding) {
    if (!IsUtf16(encoding)) return length >= 1 && bytes[length - 1] == 0x0D;
    if (length < 2) return false;
    const bool little = encoding == TextEncoding::Utf16Le;
    const std::uint8_t low = little ? bytes[length - 2] : bytes[length - 1];
    const std::uint8_t high = little ? bytes[length - 1] : bytes[length - 2];
    // Both bytes count: 不 is U+4E0D, whose low byte alone looks like a CR, and a line ending in it
    // would lose half a character.
    return low == 0x0D && high == 0;
}

std::u32string CodePointsOf(std::string_view utf8) {
    std::u32string points;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = CharacterAt(TextEncoding::Utf8, bytes + at, utf8.size() - at);
        // A byte sequence that is no character becomes U+FFFD, so the result can still be
        // compared.
        points += character.valid ? CodePointOfUtf8(bytes + at, character.length) : U'\uFFFD';
        at += character.length;
    }
    return points;
}

// `utf8` with U+FFFD for each byte that begins no character. PCRE2 matches
// nothing in a line that is not UTF-8, so a UTF-8 book's line with a
// corrupt byte would escape every pattern, where a GB18030 or Big5 book's
// line, converted with the same replacement, is matched.
std::string WithReplacements(std::string utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t at = 0;
    while (at < utf8.size() && Utf8CharacterAt(bytes + at, utf8.size() - at).valid) {
        at += Utf8CharacterAt(bytes + at, utf8.size() - at).length;
    }
    // Text that is valid throughout, the usual case, goes back without being rebuilt.
    if (at == utf8.size()) return utf8;
    std::string replaced = utf8.substr(0, at);
    while (at < utf8.size()) {
        const Character character = Utf8CharacterAt(bytes + at, utf8.size() - at);
        if (character.valid) {
            replaced.append(utf8, at, character.length);
            at += character.length;
        } else {
            replaced += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a character beginning right after the corrupt byte is
            // still found: 61 FF 62 becomes 61 EF BF BD 62.
            ++at;
        }
    }
    return replaced;
}

// GaveUp means that no pattern matched and at least one reached its limit, so the line's answer is
// unknown.
enum class Removal { Matched, NotMatched, GaveUp };

// Whether a pattern takes the line; a limit reached on one pattern is no
// answer, so the others are still asked.
Removal RemovalOf(const std::vector<std::unique_ptr<HeadingPattern>>& patterns,
                  const std::string& utf8) {
    bool gaveUp = false;
    for (const auto& pattern : patterns) {
        const LineMatch match = pattern->MatchLine(utf8);
        if (match.heading) return Removal::Matched;
        gaveUp = gaveUp || match.limitReached;
    }
    return gaveUp ? Removal::GaveUp : Removal::NotMatched;
}

// The headings the built-in rules take are short; a line far longer is
// none, whatever it holds.
constexpr std::size_t kLongestLookedAtHeading = kLongestHeading + 8;

}  // namespace

// What the rules found of the line being cleaned, in its characters.
struct LineCleaner::Line {
    // Borrowed from the caller's buffer, and read only during the call that set it.
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;     // without a CR before its line feed
    std::uint32_t endLength = 0;  // of that CR
    std::size_t indent = 0;       // characters of white space it begins with
    std::size_t trailing = 0;     // characters of white space it ends with
    // Counted anywhere in the line, not just at its ends.
    std::size_t zeroWidth = 0;
    // Nothing but white space and zero-width characters, or nothing at all.
    bool blank = false;
    bool endsLine = false;
    // True until a glance says otherwise, so that a line not glanced at is never excused from the
    // link rules.
    bool letters = true;   // may hold a letter, ASCII or full-width
    std::string utf8;      // of a line short enough to be a heading
    bool heading = false;  // a heading by the pattern: never junk, never indented
};

// Members are initialised in the order the class declares them, and that order matters here:
// m_codePoints takes the converter's pointer, and m_lineStarts and m_utf8 take m_codePoints. The
// converter is null for UTF-8 and UTF-16.
LineCleaner::LineCleaner(const CleaningRequest& request, TextEncoding encoding,
                         std::size_t wrapWidth)
    : m_request(request),
      m_encoding(encoding),
      m_nWrapWidth(wrapWidth),
      m_toUtf8(encoding == TextEncoding::Gb18030 || encoding == TextEncoding::Big5
                   ? TextConverter::Open(encoding, PieceEncoding::Utf8)
                   : nullptr),
      m_codePoints(encoding, m_toUtf8.get()),
      m_lineStarts(encoding, m_codePoints),
      m_utf8(encoding, m_codePoints),
      m_headings(HeadingsOf(request)),
      m_customHeadings(!request.headingPattern.empty()),
      m_indent(IdeographicIndent(encoding)),
      m_lineFeed(LineFeedOf(encoding)) {
    for (const std::string& pattern : request.removals) m_removals.push_back(Compiled(pattern));
}

LineCleaner::~LineCleaner() = default;

void LineCleaner::Decode(const std::uint8_t* line, std::uint32_t length) {
    m_points.clear();
    m_starts.clear();
    for (std::uint32_t at = 0; at < length;) {
        const Character character = CharacterAt(m_encoding, line + at, length - at);
        m_starts.push_back(at);
        m_points.push_back(m_codePoints.At(line + at, character));
        at += character.length;
    }
    // One entry more than there are characters, so that m_starts[i + 1] - m_starts[i] is the size
    // of the last one too. In UTF-8, a中 gives 0, 1, 4.
    m_starts.push_back(length);
}

std::string LineCleaner::Utf8Of(const std::uint8_t* bytes, std::size_t count) {
    // UTF-8 is returned as it stands, corrupt bytes included; Removes repairs them for itself
    // before matching.
    if (m_encoding == TextEncoding::Utf8) return {reinterpret_cast<const char*>(bytes), count};
    m_scratch.Clear();
    m_utf8.Append(bytes, count, m_scratch);
    return {m_scratch.Data(), m_scratch.Size()};
}

bool LineCleaner::IsHeading(const std::string& utf8) const {
    return m_headings.Match(utf8).has_value();
}

// Compares with the last line written that was not blank, so blank lines between a heading and its
// repeat do not hide it. A repeat that is dropped leaves that state alone, and a third copy goes
// as well.
bool LineCleaner::RepeatsHeadingAbove() {
    if (!m_aboveHeading || m_points.size() > kLongestLookedAtHeading) return false;
    const std::u32string compact = Compact(m_points);
    return compact == m_aboveCompact || compact == m_aboveTitle;
}

bool LineCleaner::Removes(const Line& line, std::vector<CleanedLine>& notes) {
    if (m_removals.empty()) return false;
    std::string utf8 = Utf8Of(line.bytes, line.length);
    if (m_encoding == TextEncoding::Utf8) utf8 = WithReplacements(std::move(utf8));
    switch (RemovalOf(m_removals, utf8)) {
        case Removal::Matched:
            return true;
        case Removal::GaveUp:
            // Noted here because the line is not dropped: it goes on to the built-in rules, and
            // may get further notes from them.
            Note(notes, CleanRule::RemoveGaveUp, line);
            return false;
        case Removal::NotMatched:
            break;
    }
    return false;
}

std::optional<CleanRule> LineCleaner::RuleTaking(const Line& line) {
    if (line.blank) {
        // The first blank line of a run stays. A dropped line does not reset m_previousBlank, so
        // blank, ad, blank comes out as a single blank line.
        if (m_request.blanks && m_previousBlank) return CleanRule::Blanks;
        return std::nullopt;
    }
    // Must come before the heading test below, since a repeated heading is often a heading itself
    // and would be kept there.
    if (m_request.titles && RepeatsHeadingAbove()) return CleanRule::Titles;
    // A heading with an ad after it stays, its title cleaned where it is named.
    if (line.heading) return std::nullopt;
    // Links and domains are written in letters.
    if (!line.letters) return std::nullopt;
    const std::u32string_view points = m_points;
    if (m_request.urls && IsOnlyALink(points)) return CleanRule::Urls;
    // White space at the ends is not counted: 64 characters with two of indent and two trailing
    // make 60, which is still within the limit. A domain or a slogan alone is not enough.
    if (m_request.ads && points.size() - line.indent - line.trailing <= kLongestAdLine &&
        HoldsADomain(points) && HoldsASlogan(points)) {
        return CleanRule::Ads;
    }
    return std::nullopt;
}

void LineCleaner::Note(std::vector<CleanedLine>& notes, CleanRule rule, const Line& line) {
    CleanedLine note{m_nLine, rule, {}};
    // The text is converted only when it will be told, or when a pattern gave up, where the line
    // is the only clue to what happened.
    if (m_request.tellsLines || rule == CleanRule::RemoveGaveUp) {
        note.text = Utf8Of(line.bytes, line.length);
    }
    notes.push_back(std::move(note));
}

void LineCleaner::Take(const std::uint8_t* bytes, std::uint32_t length, bool endsLine,
                       std::string& out, std::vector<CleanedLine>& notes) {
    ++m_nLine;
    const std::uint32_t unit = IsUtf16(m_encoding) ? 2 : 1;
    // The CR is set apart from the line, so that it is neither matched by the patterns nor hides
    // white space before it.
    const bool cr = EndsInCarriageReturn(bytes, length, m_encoding);
    Line line;
    line.bytes = bytes;
    line.length = cr ? length - unit : length;
    line.endLength = cr ? unit : 0U;
    line.endsLine = endsLine;
    if (PassesAsItIs(line, out)) return;
    if (m_request.urls || m_request.ads) {
        const LineGlance glance = GlanceAt(line.bytes, line.length, m_encoding);
        // Special counts as letters because the glance may stop at such a byte before it reaches a
        // letter further on.
        line.letters = glance.letters || glance.special;  // a glance stopped short
    }
    Decode(line.bytes, line.length);
    // Zero-width characters count as indent here, so a line of nothing else ends up blank.
    while (line.indent < m_points.size() &&
           (IsWhiteSpace(m_points[line.indent]) || IsZeroWidth(m_points[line.indent]))) {
        ++line.indent;
    }
    line.blank = line.indent == m_points.size();
    // Cannot run past the start: a line that is not blank holds a character that is not white
    // space.
    while (!line.blank && IsWhiteSpace(m_points[m_points.size() - 1 - line.trailing])) {
        ++line.trailing;
    }
    line.zeroWidth =
        static_cast<std::size_t>(std::count_if(m_points.begin(), m_points.end(), IsZeroWidth));
    // A longer line keeps an empty utf8 and is never a heading.
    if (!line.blank && m_points.size() <= kLongestLookedAtHeading) {
        line.utf8 = Utf8Of(line.bytes, line.length);
        line.heading = IsHeading(line.utf8);
    }
    // The reader's own patterns come first and may take any line, even a heading or a blank one. A
    // dropped line returns before Write, so the held line end and the state of the last kept line
    // still apply to the next line.
    if (Removes(line, notes)) {
        Note(notes, CleanRule::Removed, line);
        return;
    }
    if (const std::optional<CleanRule> rule = RuleTaking(line)) {
        Note(notes, *rule, line);
        return;
    }
    Write(line, out, notes);
}

void LineCleaner::Write(const Line& line, std::string& out, std::vector<CleanedLine>& notes) {
    const auto* text = reinterpret_cast<const char*>(line.bytes);
    const std::size_t count = m_points.size();
    const bool heading = line.heading;
    // An indent or an opening quotation mark begins a new paragraph, so such a line is never
    // joined. The blank test comes before front(), which needs at least one character.
    const bool joins = m_previousWrapped && !line.blank && !heading && line.indent == 0 &&
                       !BeginsDialogue(m_points.front());
    if (joins) {
        Note(notes, CleanRule::Unwrap, line);
    } else {
        out += m_pendingEnd;
    }
    std::size_t from = 0;
    std::size_t to = count;
    // Only an existing indent is changed; a line without one gets none. A heading loses its indent
    // altogether.
    if (m_request.indent && line.indent > 0 && !line.blank) {
        const std::string indent = heading ? "" : m_indent;
        const std::string_view had(text, m_starts[line.indent]);
        // Compared as bytes, so a line already indented correctly is neither rewritten nor noted.
        // In UTF-8, four ASCII spaces become the six bytes of two ideographic ones.
        if (had != indent) {
            out += indent;
            from = line.indent;
            Note(notes, CleanRule::Indent, line);
        }
    }
    if (m_request.spaces &&
        (line.trailing > 0 || line.zeroWidth > 0 || (line.blank && count > 0))) {
        // A blank line is emptied: from is still 0 for it, so nothing is copied.
        to = line.blank ? from : count - line.trailing;
        Note(notes, CleanRule::Spaces, line);
        // Goes character by character because zero-width ones may stand in the middle of the line.
        for (std::size_t at = from; at < to; ++at) {
            if (!IsZeroWidth(m_points[at]))
                out.append(text + m_starts[at], m_starts[at + 1] - m_starts[at]);
        }
    } else {
        out.append(text + m_starts[from], m_starts[to] - m_starts[from]);
    }
    // A CR before the line feed goes with it, and with it when the next
    // line joins this one.
    m_pendingEnd.assign(text + line.length, line.endLength);
    if (line.endsLine) m_pendingEnd += m_lineFeed;
    m_previousBlank = line.blank;
    // A blank line leaves the line above as it was, for RepeatsHeadingAbove.
    if (!line.blank) {
        m_aboveCompact = count <= kLongestLookedAtHeading ? Compact(m_points) : U"";
        m_aboveHeading = line.heading;
        m_aboveTitle = line.heading ? Compact(CodePointsOf(CleanTitle(line.utf8))) : U"";
    }
    const std::size_t width = count - line.trailing;
    // Wrapped means as wide as the wrap width or one character short of it: at 40, widths 39 and
    // 40 count, 38 and 41 do not. A line that ends a sentence may end its paragraph, so the next
    // is not joined to it. Not being blank makes width at least 1, as the index needs.
    m_previousWrapped = m_nWrapWidth != 0 && !line.blank && !heading && width + 1 >= m_nWrapWidth &&
                        width <= m_nWrapWidth && !EndsASentence(m_points[width - 1]);
}

// Needs a line that is not empty, which IsPlain ensures by its length test. Only the ideographic
// space, space and tab are looked for, as IsPlain has already turned away the spaces that a glance
// marks special.
bool LineCleaner::EndsInWhiteSpace(const Line& line) const {
    const std::string_view text(reinterpret_cast<const char*>(line.bytes), line.length);
    // Half of the indent is one ideographic space in the book's encoding.
    const std::string_view space(m_indent.data(), m_indent.size() / 2);
    if (IsUtf16(m_encoding)) {
        const bool little = m_encoding == TextEncoding::Utf16Le;
        const char last = little ? text[text.size() - 2] : text.back();
        const char high = little ? text.back() : text[text.size() - 2];
        return text.ends_with(space) || (high == 0 && (last == ' ' || last == '\t'));
    }
    return text.ends_with(space) || text.back() == ' ' || text.back() == '\t';
}

// Custom headings are ruled out because StartsPlainly knows only how the built-in ones begin.
bool LineCleaner::LooksAtLinesAlone() const {
    // Patterns, unwrapping and a heading just above look at every line.
    return m_removals.empty() && m_nWrapWidth == 0 && !m_aboveHeading && !m_customHeadings;
}

bool LineCleaner::StartsPlainly(const Line& line) {
    // Most lines begin with a character known at once, or with the indent
    // the rule leaves as it is before one.
    if (m_lineStarts.PlainAt(line.bytes, line.length)) return true;
    const std::size_t indent = m_indent.size();
    if (line.length >= indent + 2 && std::memcmp(line.bytes, m_indent.data(), indent) == 0 &&
        m_lineStarts.PlainAt(line.bytes + indent, line.length - indent)) {
        return true;
    }
    std::uint32_t at = 0;
    std::size_t spaces = 0;
    bool ideographic = true;
    char32_t first = 0;
    while (at < line.length) {
        const Character character = CharacterAt(m_encoding, line.bytes + at, line.length - at);
        first = m_codePoints.At(line.bytes + at, character);
        if (!IsWhiteSpace(first)) break;
        ideographic = ideographic && first == kIdeographicSpace;
        ++spaces;
        at += character.length;
    }
    if (at == line.length) return false;  // blank
    // Two ideographic spaces are the one indent Write would leave alone; a tab or three spaces
    // must go the long way round.
    if (m_request.indent && spaces > 0 && !(spaces == 2 && ideographic)) return false;
    // What the built-in rules may take for a heading, after its indent.
    return BeginsPlainLine(first);
}

bool LineCleaner::IsPlain(const Line& line) {
    // Under 12 bytes in UTF-8, or 8 in the other encodings, a line gets the closer look.
    if (line.length < 2 * m_indent.size()) return false;
    const LineGlance glance = GlanceAt(line.bytes, line.length, m_encoding);
    if (glance.special || ((m_request.urls || m_request.ads) && glance.letters)) return false;
    if (m_request.spaces && EndsInWhiteSpace(line)) return false;
    return StartsPlainly(line);
}

bool LineCleaner::PassesAsItIs(const Line& line, std::string& out) {
    if (!LooksAtLinesAlone() || !IsPlain(line)) return false;
    out += m_pendingEnd;
    // The CR lies right after the line and is copied with it, since with unwrapping off no line
    // can join this one.
    out.append(reinterpret_cast<const char*>(line.bytes), line.length + line.endLength);
    m_pendingEnd.clear();
    if (line.endsLine) m_pendingEnd = m_lineFeed;
    // The text of the line above is not updated: m_aboveHeading is false on this path, and without
    // it that text is not consulted.
    m_previousBlank = false;
    m_previousWrapped = false;
    return true;
}

std::size_t LineCleaner::TakePlainLines(const std::uint8_t* text, std::size_t size,
                                        std::string& out) {
    // In UTF-16 a 0x0A byte may be half of a character, as in 上 (U+4E0A), so a search for single
    // bytes would split lines wrongly.
    if (IsUtf16(m_encoding) || !LooksAtLinesAlone()) return 0;
    std::size_t taken = 0;
    while (taken < size) {
        const void* feed = std::memchr(text + taken, '\n', size - taken);
        // A last line without its line feed is left for Take.
        if (feed == nullptr) break;
        Line line;
        line.bytes = text + taken;
        line.length =
            static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(feed) - line.bytes);
        const std::uint32_t whole = line.length;
        // The CR is left out for the tests only; whole still counts it, so the copy below includes
        // it.
        if (EndsInCarriageReturn(line.bytes, whole, m_encoding)) --line.length;
        // The line that stops the run is not counted in m_nLine, as Take will count it.
        if (!IsPlain(line)) break;
        taken += whole + 1;
        ++m_nLine;
    }
    if (taken == 0) return 0;
    // As each line would have gone, the last one's line feed held back.
    out += m_pendingEnd;
    // Lines of 20 and 30 bytes take 52 with their line feeds; 51 are copied and the last feed is
    // held back.
    out.append(reinterpret_cast<const char*>(text), taken - 1);
    m_pendingEnd = m_lineFeed;
    m_previousBlank = false;
    m_previousWrapped = false;
    return taken;
}

void LineCleaner::PassedOn(std::string& out) {
    Finish(out);
    ++m_nLine;
    m_previousBlank = m_previousWrapped = false;
    // Nothing is known of what that line held, so the next one is judged as if no heading, blank
    // or wrapped line stood above it.
    m_aboveCompact.clear();
    m_aboveHeading = false;
}

void LineCleaner::Finish(std::string& out) {
    out += m_pendingEnd;
    // Cleared so that a second call adds nothing.
    m_pendingEnd.clear();
}

}  // namespace quillan
