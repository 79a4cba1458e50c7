#include "HeadingSequences.h"

#include <algorithm>
#include <utility>

#include "ChapterHeadings.h"
#include "HeadingWords.h"
#include "Utf8Lines.h"

namespace quillan {

using namespace heading_words;

namespace {

// The lines a heading stands at least from the line of the count before
// it: a list inside a chapter numbers lines that are closer. A bare number
// (22) heads a chapter as short as five lines: no list is numbered so.
constexpr std::uint64_t kLinesBetween = 6;
constexpr std::uint64_t kLinesBetweenBare = 5;
// The lines within which an item of a list follows the one before it.
constexpr std::uint64_t kListLines = 4;
// Lines of a form in a row, each one more, that make it the book's count:
// four, as three numbered notes before a book's first chapter are not one.
constexpr std::size_t kLinesToChoose = 4;
// Headings of the built-in rules behind one prefix in a row that make it
// the book's: the prefix says more than a number alone.
constexpr std::size_t kPrefixedToChoose = 3;
// Text after a waiting line, with no line that goes on its count, before
// the line is given up: far more than a chapter of any real book.
constexpr std::uint64_t kWaitingReach = 1024 * 1024;  // bytes
// How far after the last line of a chain of another form a chain lies whole
// within its chapter, as sections do (1. title, then 一 二 三 inside it).
constexpr std::uint64_t kNestedReach = 256 * 1024;  // bytes
// The most chains of one form that wait at once.
constexpr std::size_t kMostChains = 8;

// What the first character of a line that the built-in rules did not take
// says it may be, so that most such lines are turned away at once.
enum class LineStart : std::uint8_t {
    Other,
    BuiltIn,  // 第 (after an opening bracket): a heading that runs on
    Count,    // a numeral, part, Chapter., ☆: a heading of a sequence
    Prefix,   // a mark that begins a downloader's prefix
};

LineStart StartOfLine(std::string_view line) {
    const std::string_view text = WithoutLeadingWhiteSpace(line);
    if (text.empty()) return LineStart::Other;
    if (AfterOpening(text).starts_with("第")) return LineStart::BuiltIn;
    // Asked of many lines: the answers for the basic plane in a table.
    static const std::vector<LineStart> kStarts = [] {
        constexpr std::u32string_view kCountFirsts =
            U"0123456789０１２３４５６７８９〇○零一二两兩三四五六七八九十百千万萬壹贰貳叁參肆伍陆陸"
            U"柒捌玖拾佰仟☆pPcC";
        constexpr std::u32string_view kPrefixFirsts = U"《〈〔（［([<★※◆◇■□●◎▲△＊*=～~|｜@＠#＃";
        std::vector<LineStart> starts(0x10000, LineStart::Other);
        for (const char32_t first : kCountFirsts) starts[first] = LineStart::Count;
        for (const char32_t first : kPrefixFirsts) starts[first] = LineStart::Prefix;
        return starts;
    }();
    const char32_t first = FirstCodePoint(text).first;
    return first < kStarts.size() ? kStarts[first] : LineStart::Other;
}

// Whether a title runs straight on from a heading's unit into its chapter's
// first verse (第五十八回潘金莲打狗伤人孟玉楼周贫磨镜诗曰：…), short and
// without sentence punctuation before the verse.
bool IntoVerse(std::string_view rest) {
    return std::any_of(std::begin(kVerseStarts), std::end(kVerseStarts),
                       [&](std::string_view verse) {
                           const std::size_t at = rest.find(verse);
                           return at != std::string_view::npos &&
                                  !Holds(rest.substr(0, at), kSentencePunctuation) &&
                                  CharacterCount(rest.substr(0, at)) <= kLongestHeading;
                       });
}

// What tells the lines of a count apart from those of sections inside its
// chapters: 一、 after a number, a number alone, or anything else (a space,
// a full stop: 1. title, 2．title and 27 title mix in one book).
enum class FormShape : std::uint8_t { Comma, Bare, Other };

FormShape Shape(std::string_view form) {
    if (form.find("、") != std::string_view::npos) return FormShape::Comma;
    return form.ends_with("title") ? FormShape::Other : FormShape::Bare;
}

std::uint64_t LinesBetween(std::string_view form) {
    return Shape(form) == FormShape::Bare ? kLinesBetweenBare : kLinesBetween;
}

// Whether lines of forms `a` and `b` may count on from one to the other
// before a count is taken: of one shape, or a bare number among lines with
// a word before their number (part1 title, then 22), which a section never is.
bool SameCount(std::string_view a, std::string_view b) {
    const auto worded = [](std::string_view form) {
        return !form.empty() && ((form[0] | 0x20) >= 'a' && (form[0] | 0x20) <= 'z');
    };
    const FormShape shapeA = Shape(a);
    const FormShape shapeB = Shape(b);
    if (shapeA == shapeB) return true;
    return (shapeA == FormShape::Bare && worded(b)) || (shapeB == FormShape::Bare && worded(a));
}

// Where a prefix of a few characters ends: at the 第 of a heading of the
// built-in rules within a line's first characters.
constexpr std::size_t kLongestPrefix = 16;  // characters

struct PrefixRead {
    std::string_view prefix;  // without white space around it
    HeadingMatch match;
};

std::optional<PrefixRead> ReadPrefix(std::string_view line, const HeadingPattern& pattern) {
    const std::string_view text = WithoutWhiteSpaceAround(line);
    const std::size_t at = text.find("第");
    if (at == 0 || at == std::string_view::npos) return std::nullopt;
    const std::string_view prefix = WithoutTrailingWhiteSpace(text.substr(0, at));
    if (CharacterCount(prefix) > kLongestPrefix) return std::nullopt;
    const std::optional<HeadingMatch> match = pattern.Match(text.substr(at));
    if (!match) return std::nullopt;
    return PrefixRead{prefix, *match};
}

}  // namespace

std::vector<SequenceHeading> HeadingSequences::Offer(std::string_view line,
                                                     const SequencePlace& place) {
    const std::string_view text = WithoutLeadingWhiteSpace(line);
    if (m_prefixFirst != 0 && !text.empty() && FirstCodePoint(text).first == m_prefixFirst &&
        ReadPrefix(line, m_pattern)) {
        return OfferPrefixed(line, place);
    }
    switch (StartOfLine(line)) {
        case LineStart::Other:
            return {};
        case LineStart::BuiltIn:
            if (auto runOn = RunOnOfBuiltIn(line, place)) return {*std::move(runOn)};
            return {};
        case LineStart::Prefix:
            // （一） numbers a chapter as 一 does.
            if (!ReadSequenceLine(line)) return OfferPrefixed(line, place);
            break;
        case LineStart::Count:
            break;
    }
    const std::optional<SequenceLine> read = ReadSequenceLine(line);
    if (!read) return {};
    Heading heading;
    heading.offset = place.offset;
    heading.line = static_cast<std::uint32_t>(place.line);
    heading.number = read->number;
    heading.text = read->runsOn ? RunOnTitle(line) : std::string(WithoutWhiteSpaceAround(line));
    heading.titleEnd = TitleEnd(line, heading.text);
    heading.followsHeadingClosely = place.followsHeadingClosely;
    return OfferInFamily(
        *read, Entry{{std::move(heading), place.textBefore, place.frontLines}, read->form});
}

std::vector<SequenceHeading> HeadingSequences::OfferInFamily(const SequenceLine& read,
                                                             Entry entry) {
    Family& family = m_families[static_cast<std::size_t>(read.family)];
    const std::uint64_t line = entry.taken.heading.line;
    const std::optional<std::uint64_t> number = read.number;
    // Whether `number` counts on from `before`, strictly or over a line lost.
    const auto follows = [&](std::optional<std::uint64_t> before, std::uint64_t most) {
        return !number || (before && *number > *before && *number <= *before + most);
    };
    const auto lastRead = std::exchange(family.lastRead, Family::Read{line, number, read.form});
    // A list inside a chapter: 1、苹果 and 2、香蕉, of one form, on lines close
    // together. Its first item begins no sequence.
    if (lastRead && line - lastRead->line < kListLines && lastRead->form == read.form &&
        follows(lastRead->number, 1)) {
        std::erase_if(family.chains, [&](const Chain& chain) {
            return chain.size() == 1 && chain.back().taken.heading.line == lastRead->line;
        });
        return {};
    }
    if (family.chosen) {
        // A book that turns out to number its chapters with 第 (the lines
        // taken before were numbered notes of its front matter, say) takes
        // no more of them.
        const bool goesOn = follows(family.lastNumber, 2) || (family.volumeSince && number == 1);
        const std::uint64_t between = family.bare ? kLinesBetweenBare : kLinesBetween;
        if (!goesOn || line - family.lastLine < between || m_builtInChapters) {
            return {};
        }
        family.lastNumber = number.value_or(0);
        family.lastLine = line;
        family.volumeSince = false;
        return {std::move(entry.taken)};
    }
    // One count of chapters per book: once the book has one, no other begins.
    if (m_builtInChapters || m_sequenceChosen) return {};
    bool extended = false;
    // A line that runs on may begin a sequence (一 title诗曰：…) but goes on
    // none that waits: prose that begins with a number runs on too.
    const std::size_t chains = read.runsOn ? 0 : family.chains.size();
    for (std::size_t chain = 0; chain < chains; ++chain) {
        const Heading& back = family.chains[chain].back().taken.heading;
        const std::string& backForm = family.chains[chain].back().form;
        const std::uint64_t between = std::max(LinesBetween(backForm), LinesBetween(entry.form));
        if (!follows(back.number, 1) || line - back.line < between) continue;
        if (!SameCount(family.chains[chain].back().form, entry.form)) continue;
        family.chains[chain].push_back(entry);
        if (family.chains[chain].size() >= kLinesToChoose && !Nested(family.chains[chain])) {
            return Choose(family, chain);
        }
        extended = true;
    }
    if (!extended && (!number || *number <= 2)) {
        if (family.chains.size() == kMostChains) family.chains.erase(family.chains.begin());
        family.chains.push_back({std::move(entry)});
    }
    return {};
}

std::vector<SequenceHeading> HeadingSequences::OfferPrefixed(std::string_view line,
                                                             const SequencePlace& place) {
    const std::optional<PrefixRead> read = ReadPrefix(line, m_pattern);
    if (!read) return {};
    auto known = std::find_if(m_prefixed.begin(), m_prefixed.end(),
                              [&](const Prefixed& each) { return each.prefix == read->prefix; });
    if (known == m_prefixed.end()) {
        if (m_prefixed.size() == kMostChains) m_prefixed.erase(m_prefixed.begin());
        known = m_prefixed.insert(m_prefixed.end(), Prefixed{std::string(read->prefix), {}, false});
    }
    SequenceHeading taken;
    taken.heading.offset = place.offset;
    taken.heading.line = static_cast<std::uint32_t>(place.line);
    taken.heading.kind = read->match.kind;
    taken.heading.rank = read->match.rank;
    taken.heading.holdsChapter = read->match.holdsChapter;
    taken.heading.number = read->match.number;
    taken.heading.text = std::string(WithoutWhiteSpaceAround(line));
    // Its title, shown wherever the heading names something, begins at 第.
    taken.heading.titleFrom =
        static_cast<std::uint8_t>(std::min<std::size_t>(taken.heading.text.find("第"), 255));
    taken.heading.followsHeadingClosely = place.followsHeadingClosely;
    taken.textBefore = place.textBefore;
    taken.frontLines = place.frontLines;
    if (known->chosen) return {std::move(taken)};
    std::vector<SequenceHeading>& chain = known->chain;
    const auto counted = [](const SequenceHeading& each) {
        return each.heading.kind == HeadingKind::Chapter && each.heading.number;
    };
    if (!counted(taken)) return {};
    const bool goesOn = !chain.empty() &&
                        *taken.heading.number == *chain.back().heading.number + 1 &&
                        place.line - chain.back().heading.line >= kLinesBetween;
    if (goesOn) {
        chain.push_back(std::move(taken));
    } else if (*taken.heading.number <= 2) {
        chain = {std::move(taken)};
    }
    if (chain.size() < kPrefixedToChoose) return {};
    known->chosen = true;
    m_builtInChapters = true;
    return std::exchange(chain, {});
}

std::vector<SequenceHeading> HeadingSequences::Choose(Family& family, std::size_t chain) {
    std::vector<SequenceHeading> taken;
    for (Entry& entry : family.chains[chain]) taken.push_back(std::move(entry.taken));
    family.chosen = true;
    family.bare = Shape(family.chains[chain].back().form) == FormShape::Bare;
    m_sequenceChosen = true;
    family.lastNumber = taken.back().heading.number.value_or(0);
    family.lastLine = taken.back().heading.line;
    for (Family& each : m_families) each.chains.clear();
    return taken;
}

bool HeadingSequences::Nested(const Chain& chain) const {
    const Heading& first = chain.front().taken.heading;
    const Heading& last = chain.back().taken.heading;
    for (const Family& family : m_families) {
        for (const Chain& other : family.chains) {
            const Heading& otherLast = other.back().taken.heading;
            if (&other != &chain && otherLast.line < first.line &&
                last.offset - otherLast.offset < kNestedReach) {
                return true;
            }
        }
    }
    return false;
}

std::optional<SequenceHeading> HeadingSequences::RunOnOfBuiltIn(std::string_view line,
                                                                const SequencePlace& place) {
    const std::optional<BuiltInRead> read = ReadBuiltInNumber(line, false);
    // Only a separator after the unit, or a title straight into a verse:
    // 第三节比赛结束的时候，… is prose.
    if (!read || (!StartOf(read->rest, kSeparators) && !IntoVerse(read->rest))) {
        return std::nullopt;
    }
    SequenceHeading taken;
    taken.heading.offset = place.offset;
    taken.heading.line = static_cast<std::uint32_t>(place.line);
    taken.heading.number = std::optional(read->number);
    taken.heading.text = RunOnTitle(line);
    taken.heading.titleEnd = TitleEnd(line, taken.heading.text);
    taken.heading.followsHeadingClosely = place.followsHeadingClosely;
    taken.textBefore = place.textBefore;
    taken.frontLines = place.frontLines;
    BuiltInNumber number{read->number, std::string(read->unit)};
    if (!m_lastBuiltIn) {
        if (read->number == 1 && !m_runOnFirst) m_runOnFirst.emplace(taken, std::move(number));
        return std::nullopt;
    }
    if (m_lastBuiltIn->unit != number.unit || m_lastBuiltIn->number + 1 != number.number) {
        return std::nullopt;
    }
    m_lastBuiltIn = std::move(number);
    return taken;
}

std::optional<SequenceHeading> HeadingSequences::Took(const Heading& heading) {
    if (heading.kind == HeadingKind::Volume) {
        for (Family& family : m_families) family.volumeSince = true;
    }
    if (heading.kind != HeadingKind::Chapter || !heading.number) return std::nullopt;
    m_builtInChapters = true;
    for (Family& family : m_families) family.chains.clear();
    for (Prefixed& prefixed : m_prefixed) prefixed.chain.clear();
    const std::optional<BuiltInRead> read = ReadBuiltInNumber(heading.text, false);
    BuiltInNumber number{*heading.number, read ? std::string(read->unit) : std::string()};
    std::optional<SequenceHeading> confirmed;
    if (m_runOnFirst && m_runOnFirst->second.unit == number.unit && number.number == 2) {
        confirmed = std::move(m_runOnFirst->first);
    }
    m_runOnFirst.reset();
    m_lastBuiltIn = std::move(number);
    return confirmed;
}

std::optional<std::uint64_t> HeadingSequences::WaitsFrom() const {
    std::optional<std::uint64_t> from;
    const auto consider = [&](std::uint64_t offset) {
        if (!from || offset < *from) from = offset;
    };
    for (const Family& family : m_families) {
        for (const Chain& chain : family.chains) consider(chain.front().taken.heading.offset);
    }
    if (m_runOnFirst) consider(m_runOnFirst->first.heading.offset);
    for (const Prefixed& prefixed : m_prefixed) {
        if (!prefixed.chain.empty()) consider(prefixed.chain.front().heading.offset);
    }
    return from;
}

void HeadingSequences::Expire(std::uint64_t offset) {
    const auto stale = [&](std::uint64_t at) { return at + kWaitingReach < offset; };
    for (Family& family : m_families) {
        std::erase_if(family.chains,
                      [&](const Chain& chain) { return stale(chain.back().taken.heading.offset); });
    }
    if (m_runOnFirst && stale(m_runOnFirst->first.heading.offset)) m_runOnFirst.reset();
    for (Prefixed& prefixed : m_prefixed) {
        if (!prefixed.chain.empty() && stale(prefixed.chain.back().heading.offset)) {
            prefixed.chain.clear();
        }
    }
}

}  // namespace quillan
