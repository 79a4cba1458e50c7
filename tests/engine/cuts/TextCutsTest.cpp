/*
 * Checks where TextCutFinder cuts a text, mostly by comparing it with a slow model that walks each
 * character from the start. FindCuts plays the reader: it copies stretches into the finder's room,
 * reports each one, and then reports zero bytes to mark the end. The random tests draw an
 * encoding, a rule and a stretch size, so that characters and line ends fall across stretch
 * borders. FeedStored repeats this for text kept with CR LF line ends and also compares what the
 * finder answers after each stretch. Cuts are byte offsets in the text with its line ends folded
 * to LF.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "TextCuts.h"

namespace quillan {
namespace {

const std::uint8_t* BytesOf(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Hands `text` to a finder in stretches of the sizes `stretch` gives.
template <class Stretch>
std::vector<std::uint64_t> FindCuts(const TextCutRule& rule, const std::string& text,
                                    Stretch stretch) {
    // The bytes go into Room() before Took() reports them, and the loop stops as soon as the
    // finder is done. `stretch` must give at least 1: with 0 the loop would not move on, and
    // Took(0) is how the end of the text is told.
    TextCutFinder finder(rule);
    for (std::size_t at = 0; at < text.size() && !finder.Done();) {
        const std::size_t count = std::min(text.size() - at, stretch());
        std::copy_n(text.data() + at, count, finder.Room());
        finder.Took(static_cast<std::uint32_t>(count));
        at += count;
    }
    // A text that runs out before the finder is done needs this zero, since the last piece may
    // still be open.
    if (!finder.Done()) finder.Took(0);
    return finder.Cuts();
}

std::vector<std::uint64_t> FindCuts(const TextCutRule& rule, const std::string& text) {
    // One stretch of up to a source block, against which the small stretches can be compared.
    return FindCuts(rule, text, [] { return std::size_t{kSourceBlockSize}; });
}

// The rules as plainly as they can be said, walking every character from
// the start of the text: the model the finder must agree with.
class Model {
public:
    // Splits the whole text into characters before any cut is sought, so no stretch border can
    // affect the result. The rule and the text are held by reference and must outlive the model.
    Model(const TextCutRule& rule, const std::string& text) : m_rule(rule), m_text(text) {
        for (std::size_t at = 0; at < text.size();) {
            const Character character =
                CharacterAt(rule.encoding, BytesOf(text) + at, text.size() - at);
            m_starts.push_back(at);
            m_characters.push_back(character);
            at += character.length;
        }
        // The text's end is added as one more boundary, so m_starts has one entry more than
        // m_characters and m_starts[i + 1] is the end of character i, even of the last.
        m_starts.push_back(text.size());
    }

    std::vector<std::uint64_t> Cuts() const {
        std::vector<std::uint64_t> cuts;
        std::size_t start = 0;  // index of the piece's first character
        for (std::uint32_t part = 1;; ++part) {
            // N equal parts need at most N - 1 cuts; what is left goes to the last part whatever
            // its size.
            if (m_rule.mode == SplitMode::EqualParts && part >= m_rule.parts) break;
            const std::optional<std::size_t> end = LimitAfter(start, part);
            if (!end) break;
            const std::size_t cut = CutAtOrBefore(start, *end);
            // A cut at the text's end would leave an empty piece. With two 2-byte characters and a
            // limit of 1, the first cut is 2; the next piece is pushed on to 4, the end, so it
            // adds none.
            if (m_starts[cut] >= m_text.size()) break;
            cuts.push_back(m_starts[cut]);
            start = cut;
        }
        return cuts;
    }

private:
    // The index of the character boundary that limits the piece; nothing
    // when the limit reaches the end of the text.
    std::optional<std::size_t> LimitAfter(std::size_t start, std::uint32_t part) const {
        const std::size_t last = m_starts.size() - 1;
        // Adds up weights and stops before the character that would pass the limit; a sum equal to
        // the limit still fits. Bytes of the byte-order mark weigh nothing. With a limit of 2 and
        // three 3-byte characters, the third is refused and the boundary is byte 6.
        if (m_rule.Counts()) {
            std::uint64_t counted = 0;
            std::size_t index = start;
            for (; index < last; ++index) {
                const bool mark = m_starts[index] < m_rule.markLength;
                const std::uint64_t weight =
                    mark ? 0
                    : m_rule.weigh
                        ? m_rule.weigh(BytesOf(m_text) + m_starts[index], m_characters[index])
                        : 1;
                if (counted + weight > m_rule.limit) return index;
                counted += weight;
            }
            return std::nullopt;
        }
        // A fixed size is measured from the piece's own start, but an equal part from the start of
        // the text, so that one early cut does not shift all later ones. With a limit of 5, part 2
        // aims at byte 10 wherever part 1 ended. The start + 1 keeps the aim ahead of the piece
        // when an earlier cut already passed this share.
        const std::uint64_t limit =
            m_rule.mode == SplitMode::FixedSize
                ? m_starts[start] + m_rule.limit
                : std::max<std::uint64_t>(part * m_rule.limit, m_starts[start] + 1);
        if (limit >= m_text.size()) return std::nullopt;
        // The limit is below the text's size here, so the added last boundary ends the loop. If
        // the first character is longer than the limit allows, the index stays at `start`, and
        // CutAtOrBefore deals with that.
        std::size_t index = start;
        while (m_starts[index + 1] <= limit) ++index;
        return index;
    }

    bool IsLineFeed(std::size_t index) const {
        const std::size_t at = m_starts[index];
        // In UTF-16 both bytes must match: U+0A0A holds two 0A bytes and yet ends no line. In the
        // other encodings the first byte of a character is enough, because trail bytes are never
        // looked at here.
        if (m_rule.encoding && IsUtf16(*m_rule.encoding)) {
            if (m_characters[index].length != 2) return false;
            const bool little = m_rule.encoding == TextEncoding::Utf16Le;
            return m_text[at + (little ? 0 : 1)] == '\n' && m_text[at + (little ? 1 : 0)] == '\0';
        }
        return m_text[at] == '\n';
    }

    // The cut for a piece from character `start` whose limit is boundary
    // `end`: the last line end in (start, end], else that boundary, else the
    // end of the first character.
    std::size_t CutAtOrBefore(std::size_t start, std::size_t end) const {
        // Searches backwards, so the piece takes as many whole lines as fit, and the cut falls
        // after the line feed, not before it.
        if (m_rule.at == CutAt::Line) {
            for (std::size_t index = end; index > start; --index) {
                if (IsLineFeed(index - 1)) return index;
            }
        }
        // Taking at least one character keeps the pieces moving forward when not even the first
        // fits.
        return end > start ? end : start + 1;
    }

    const TextCutRule& m_rule;
    const std::string& m_text;
    std::vector<std::size_t> m_starts;
    std::vector<Character> m_characters;
};

// One small text with its rule and the byte offsets expected. The limit counts bytes or characters
// as the mode says, and for equal parts it is the size of one share; parts is 0 in the other
// modes.
struct CutCase {
    const char* what;
    TextEncoding encoding;
    CutAt at;
    SplitMode mode;
    std::uint64_t limit;
    std::uint32_t parts;
    std::string text;
    std::vector<std::uint64_t> cuts;
};

// Some literals are split in two because a hex escape would otherwise swallow a following letter
// such as b or d, and the UTF-16 text gives its length because it holds zero bytes. In the
// four-byte case a limit of 3 falls inside the character at 1 to 5, so the first cut is 1; from
// there 4 is still inside it, so the character fills a piece alone and the next cut is 5.
const CutCase kCuts[] = {
    {"a GBK character is not split",
     TextEncoding::Gb18030,
     CutAt::Character,
     SplitMode::FixedSize,
     4,
     0,
     "abc\xD6\xD0"
     "def",
     {3, 7}},
    {"a four-byte GB18030 character goes whole",
     TextEncoding::Gb18030,
     CutAt::Character,
     SplitMode::FixedSize,
     3,
     0,
     "a\x81\x39\xEE\x39"
     "bc",
     {1, 5}},
    {"a character longer than the piece fills it",
     TextEncoding::Gb18030,
     CutAt::Character,
     SplitMode::FixedSize,
     1,
     0,
     "\xD6\xD0\xD6\xD0",
     {2}},
    {"a Big5 trail byte in 40-7E is no place to cut",
     TextEncoding::Big5,
     CutAt::Character,
     SplitMode::FixedSize,
     2,
     0,
     "a\xA4\x40"
     "b",
     {1, 3}},
    {"lines end pieces",
     TextEncoding::Utf8,
     CutAt::Line,
     SplitMode::FixedSize,
     6,
     0,
     "ab\ncd\nefgh\nij",
     {6, 11}},
    {"a line longer than a piece ends it between characters",
     TextEncoding::Utf8,
     CutAt::Line,
     SplitMode::FixedSize,
     4,
     0,
     "a\xE4\xB8\xAD\xE4\xB8\xAD\nb",
     {4, 8}},
    {"characters are counted, not bytes",
     TextEncoding::Utf8,
     CutAt::Character,
     SplitMode::CharCount,
     2,
     0,
     "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD",
     {6}},
    {"a byte-order mark counts no character",
     TextEncoding::Utf8,
     CutAt::Character,
     SplitMode::CharCount,
     1,
     0,
     "\xEF\xBB\xBF"
     "ab",
     {4}},
    {"a UTF-16 surrogate pair stays whole",
     TextEncoding::Utf16Le,
     CutAt::Character,
     SplitMode::FixedSize,
     4,
     0,
     std::string("A\0\x3D\xD8\x00\xDE"
                 "B\0",
                 8),
     {2, 6}},
    {"equal parts stay near their shares",
     TextEncoding::Utf8,
     CutAt::Line,
     SplitMode::EqualParts,
     5,
     3,
     "abc\nde\nfghi\nj",
     {4, 7}},
};

TEST(TextCutFinder, CutsSmallTextsByTheRules) {
    for (const CutCase& c : kCuts) {
        TextCutRule rule;
        rule.at = c.at;
        rule.encoding = c.encoding;
        rule.mode = c.mode;
        rule.limit = c.limit;
        rule.parts = c.parts;
        // Only the text that begins with the UTF-8 mark gets a mark length. There the mark counts
        // 0 and the letter a counts 1, so a limit of 1 cuts at byte 4.
        rule.markLength = c.text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        EXPECT_EQ(FindCuts(rule, c.text), c.cuts) << c.what;
    }
}

// A random text of the characters an encoding has, line feeds and bytes
// that are no character.
std::string RandomText(std::optional<TextEncoding> encoding, std::size_t characters,
                       std::mt19937& random) {
    // Besides whole characters the lists hold lone lead bytes and stray bytes. Once joined these
    // can combine with what follows: 81 before the letter a reads as one GBK character. Where
    // characters begin is therefore known only by walking the text.
    static const std::vector<std::string> kGb = {
        "a", "\n", "\xD6\xD0", "\x81\x40", "\x81\x39\xEE\x39", "\x80", "\x81", "\xFE"};
    static const std::vector<std::string> kBig5 = {"a",        "\n",   "\xA4\x40",
                                                   "\xA4\xA1", "\xA4", "\xFF"};
    static const std::vector<std::string> kUtf8 = {
        "a", "\n", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x80", "\xE4\xB8", "\xFF"};
    // The lengths are given because the strings hold zero bytes. The surrogate halves appear as a
    // pair and alone, and two lone ones may meet and form a pair.
    static const std::vector<std::string> kUtf16 = {
        std::string("a\0", 2),      std::string("\n\0", 2),
        std::string("\x2D\x4E", 2), std::string("\x3D\xD8\x00\xDE", 4),
        std::string("\x3D\xD8", 2), std::string("\x00\xDE", 2),
        std::string("\x0A\x0A", 2)};
    const std::vector<std::string>& alphabet = !encoding || *encoding == TextEncoding::Gb18030 ? kGb
                                               : *encoding == TextEncoding::Big5 ? kBig5
                                               : *encoding == TextEncoding::Utf8 ? kUtf8
                                                                                 : kUtf16;
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (std::size_t n = 0; n < characters; ++n) {
        // Long runs without a line feed now and then.
        std::size_t index = pick(random);
        // Entry 0 is the letter a in each list, so about a third of the line feeds picked turn
        // into letters and lines grow longer than many of the limits.
        if (alphabet[index].find('\n') != std::string::npos && random() % 3 == 0) index = 0;
        text += alphabet[index];
    }
    // The list is little-endian; swapping the bytes within each two-byte unit gives the same
    // characters in big-endian order and leaves the surrogates in sequence.
    if (encoding == TextEncoding::Utf16Be) {
        for (std::size_t at = 0; at + 1 < text.size(); at += 2) std::swap(text[at], text[at + 1]);
    }
    return text;
}

TEST(TextCutFinder, AgreesWithTheRulesOnRandomTextsInEveryStretching) {
    // The fixed seed makes a round number in a failure message enough to find the same text again.
    std::mt19937 random(20261216);
    const std::optional<TextEncoding> encodings[] = {TextEncoding::Gb18030, TextEncoding::Big5,
                                                     TextEncoding::Utf8,    TextEncoding::Utf16Le,
                                                     TextEncoding::Utf16Be, std::nullopt};
    const SplitMode modes[] = {SplitMode::FixedSize, SplitMode::CharCount, SplitMode::EqualParts};
    for (int round = 0; round < 600; ++round) {
        const auto encoding = encodings[round % std::size(encodings)];
        const std::string text = RandomText(encoding, 1 + random() % 300, random);
        TextCutRule rule;
        rule.encoding = encoding;
        rule.at = random() % 2 ? CutAt::Line : CutAt::Character;
        // The encoding changes each round and the mode every six, so 18 rounds meet each pair of
        // them once.
        rule.mode = modes[(round / std::size(encodings)) % std::size(modes)];
        // Limits this small often fall inside a character or before the first line end, where the
        // rules are hardest to keep.
        rule.limit = 1 + random() % 40;
        if (rule.mode == SplitMode::EqualParts) {
            rule.parts = 2 + random() % 12;
            // The share is rounded down, and a text of 5 bytes in 12 parts would give 0, so it is
            // raised to 1.
            rule.limit = std::max<std::uint64_t>(1, text.size() / rule.parts);
        }
        if (rule.mode == SplitMode::FixedSize && random() % 2) {
            // Weights as a conversion gives them: by the character, not its bytes.
            rule.weigh = [](const std::uint8_t* bytes, Character character) {
                return character.valid ? 1 + bytes[0] % 4 : 3u;
            };
        }
        const std::vector<std::uint64_t> expected = Model(rule, text).Cuts();
        // One to nine bytes, so a character of up to four bytes is often split between two
        // stretches and the finder has to carry its beginning over.
        std::size_t stretch = 1 + random() % 9;
        const auto cuts = FindCuts(rule, text, [&] { return stretch; });
        ASSERT_EQ(cuts, expected) << "round " << round << ", stretches of " << stretch;
        EXPECT_EQ(FindCuts(rule, text), expected) << "round " << round << ", all at once";
    }
}

// A chapter longer than a piece is cut at its line ends as the line cut
// cuts, wherever the stretches of the text begin and end.
TEST(TextCutFinder, CutsALongChapterAtLineEndsInEveryStretching) {
    std::mt19937 random(20261217);
    const TextEncoding encodings[] = {TextEncoding::Gb18030, TextEncoding::Big5, TextEncoding::Utf8,
                                      TextEncoding::Utf16Le, TextEncoding::Utf16Be};
    for (int round = 0; round < 300; ++round) {
        const TextEncoding encoding = encodings[round % std::size(encodings)];
        const std::string text = RandomText(encoding, 1 + random() % 300, random);
        TextCutRule lines;
        lines.encoding = encoding;
        lines.at = CutAt::Line;
        lines.mode = round % 2 ? SplitMode::FixedSize : SplitMode::EqualParts;
        lines.limit = 1 + random() % 40;
        if (lines.mode == SplitMode::EqualParts) {
            lines.parts = 2 + random() % 12;
            lines.limit = std::max<std::uint64_t>(1, text.size() / lines.parts);
        }
        // Only the kind of cut and the chapter's start differ from `lines`. The model is given
        // `lines`, since it looks for line ends only under CutAt::Line.
        TextCutRule chapter = lines;
        chapter.at = CutAt::Chapter;
        chapter.chapterStarts = {0};  // one chapter, the whole text
        const std::vector<std::uint64_t> expected = Model(lines, text).Cuts();
        const std::size_t stretch = 1 + random() % 9;
        ASSERT_EQ(FindCuts(chapter, text, [&] { return stretch; }), expected)
            << "round " << round << ", stretches of " << stretch;
    }
}

// A byte-order mark belongs to the text after it: a piece that would hold
// the mark alone takes the next character with it.
TEST(TextCutFinder, NeverCutsRightAfterAByteOrderMark) {
    const std::string twoCharacters = "\xEF\xBB\xBF\xE4\xB8\xAD\xE4\xB8\xAD";
    struct Case {
        const char* what;
        CutAt at;
        SplitMode mode;
        std::uint64_t limit;
        std::uint32_t parts;
        bool weighed;  // each character weighs 5, as in a conversion
        std::string text;
        std::vector<std::uint64_t> cuts;
    };
    // The cuts are written out by hand. In the first case the share of 4 falls inside the
    // character at 3 to 6; the boundary before it is the end of the mark, so the cut moves on to
    // 6. In the second the share of 2 lies within the mark, so the cut is 4, after the letter a;
    // part 2 then aims at 5 and finds no line end by there, so it cuts at 5.
    const Case cases[] = {
        {"equal parts at characters",
         CutAt::Character,
         SplitMode::EqualParts,
         4,
         2,
         false,
         twoCharacters,
         {6}},
        {"equal parts at lines",
         CutAt::Line,
         SplitMode::EqualParts,
         2,
         3,
         false,
         "\xEF\xBB\xBF"
         "ab\ncd",
         {4, 5}},
        {"a first character that weighs more than a piece",
         CutAt::Character,
         SplitMode::FixedSize,
         4,
         0,
         true,
         twoCharacters,
         {6}},
    };
    for (const Case& c : cases) {
        TextCutRule rule;
        rule.at = c.at;
        rule.encoding = TextEncoding::Utf8;
        rule.mode = c.mode;
        rule.limit = c.limit;
        rule.parts = c.parts;
        rule.markLength = 3;
        // Five is more than the limit of 4, so not one character fits, and the mark, which weighs
        // nothing, would otherwise be a piece of its own.
        if (c.weighed) rule.weigh = [](const std::uint8_t*, Character) { return 5u; };
        EXPECT_EQ(FindCuts(rule, c.text), c.cuts) << c.what;
    }
}

// A text's stored form, every LF after a CR, and the stretches of it that
// end at `ends` (never between a CR and its LF) handed to a finder as
// stored: each answer after each stretch is what a finder given the same
// text folded gives.
struct Answers {
    // What the finder said after each stretch it took: how far its answer was settled and whether
    // it was done. Comparing the lists also shows a finder that stopped a stretch earlier or later
    // than the other.
    std::vector<std::uint64_t> settled;
    std::vector<bool> done;
    std::vector<std::uint64_t> cuts;
    bool operator==(const Answers&) const = default;
};

// Feeds the same stretches either as stored or already folded, as `asStored` says, so that two
// calls differ in nothing else.
Answers FeedStored(const TextCutRule& rule, const std::string& stored,
                   const std::vector<std::size_t>& ends, bool asStored) {
    TextCutFinder finder(rule);
    Answers answers;
    std::size_t from = 0;
    for (const std::size_t end : ends) {
        if (finder.Done()) break;
        const std::string part = stored.substr(from, end - from);
        std::string text;
        for (std::size_t at = 0; at < part.size(); ++at) {
            // Drops a CR only when its LF is in the same stretch, which is why no end may fall
            // between the two. A lone CR stays as a character of the text.
            if (!(part[at] == '\r' && at + 1 < part.size() && part[at + 1] == '\n')) {
                text += part[at];
            }
        }
        if (asStored) {
            // A stored stretch carries both sizes: its bytes as stored and the bytes it has once
            // folded. For ab and a CR LF these are 4 and 3.
            finder.Take(TextStretch::OfStored(part.data(), static_cast<std::uint32_t>(part.size()),
                                              static_cast<std::uint32_t>(text.size())));
        } else {
            finder.Take(TextStretch::OfText(text.data(), static_cast<std::uint32_t>(text.size())));
        }
        answers.settled.push_back(finder.SettledTo());
        answers.done.push_back(finder.Done());
        from = end;
    }
    if (!finder.Done()) finder.Took(0);
    answers.cuts = finder.Cuts();
    return answers;
}

TEST(TextCutFinder, StoredStretchesAnswerAsTheirTextDoes) {
    std::mt19937 random(20270104);
    // UTF-16 is not among these, because the stored form is built and folded here by single CR and
    // LF bytes.
    const std::optional<TextEncoding> encodings[] = {TextEncoding::Gb18030, TextEncoding::Big5,
                                                     TextEncoding::Utf8, std::nullopt};
    struct Rule {
        CutAt at;
        SplitMode mode;
    };
    const Rule rules[] = {{CutAt::Character, SplitMode::FixedSize},
                          {CutAt::Line, SplitMode::FixedSize},
                          {CutAt::Line, SplitMode::EqualParts},
                          {CutAt::Character, SplitMode::EqualParts},
                          {CutAt::Line, SplitMode::CharCount}};
    for (int round = 0; round < 2000; ++round) {
        const auto encoding = encodings[round % std::size(encodings)];
        // Four encodings and five rules meet once in every 20 rounds.
        const Rule& chosen = rules[(round / std::size(encodings)) % std::size(rules)];
        // CR LF line ends, a lone CR now and then, and long runs of no line.
        std::string stored;
        // Works byte by byte, so a lone CR may land inside a character and break it, or stand
        // before a CR LF, where only the second CR is folded away.
        for (const char byte : RandomText(encoding, 1 + random() % 400, random)) {
            if (byte == '\n') stored += '\r';
            stored += byte;
            if (random() % 40 == 0) stored += '\r';
        }
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < stored.size();) {
            std::size_t next = std::min(stored.size(), at + 1 + random() % 60);
            // An end that would part a CR from its LF moves one byte on: in ab CR LF, an end at 3
            // becomes 4.
            if (next < stored.size() && stored[next - 1] == '\r' && stored[next] == '\n') ++next;
            ends.push_back(next);
            at = next;
        }
        TextCutRule rule;
        rule.encoding = encoding;
        rule.at = chosen.at;
        rule.mode = chosen.mode;
        rule.limit = 1 + random() % 50;
        if (rule.mode == SplitMode::EqualParts) {
            rule.parts = 2 + random() % 8;
            // The share comes from the stored size, a little more than the folded text would give.
            // That does no harm to the comparison, since both runs use the same rule.
            rule.limit = std::max<std::uint64_t>(1, stored.size() / rule.parts);
        }
        const Answers expected = FeedStored(rule, stored, ends, false);
        ASSERT_EQ(FeedStored(rule, stored, ends, true), expected) << "round " << round;
    }
}

// UTF-8 pieces of a UTF-8 text weigh each well-formed character by its own
// bytes and each byte that is none by U+FFFD's three: counted by runs, the
// cuts are those of the same weights asked character by character.
TEST(TextCutFinder, CountsOwnBytesAsTheWeightsDo) {
    std::mt19937 random(20270105);
    for (int round = 0; round < 1500; ++round) {
        std::string text = RandomText(TextEncoding::Utf8, 1 + random() % 400, random);
        // Runs of well-formed text longer than a block of the check.
        if (round % 3 == 0) text = std::string(40 + random() % 60, 'a') + text + "\xE4\xB8\xAD";
        TextCutRule weighed;
        weighed.encoding = TextEncoding::Utf8;
        weighed.at = round % 2 ? CutAt::Line : CutAt::Character;
        weighed.limit = 1 + random() % 60;
        // The letter a weighs 1 and a three-byte character 3, just their lengths; a stray FF
        // weighs 3 although it is one byte. Weight and length differ only at such bytes, so a
        // count by runs must leave its run there.
        weighed.weigh = [](const std::uint8_t*, Character character) {
            return character.valid ? character.length : 3u;
        };
        // Keeps the weigh function and adds the flag, so the two rules ask for the same cuts by
        // different ways of counting.
        TextCutRule byRuns = weighed;
        byRuns.weighsOwnBytes = true;
        const std::vector<std::uint64_t> expected = Model(weighed, text).Cuts();
        // Up to 90 bytes, so that some stretches hold long runs while others break them.
        const std::size_t stretch = 1 + random() % 90;
        ASSERT_EQ(FindCuts(byRuns, text, [&] { return stretch; }), expected)
            << "round " << round << ", stretches of " << stretch;
        ASSERT_EQ(FindCuts(weighed, text, [&] { return stretch; }), expected) << "round " << round;
        // The same text stored with CR LF line ends, in stretches of
        // several lines, as a book's blocks are.
        std::string stored;
        // The text has no CR of its own, so folding gives it back exactly and the cuts expected of
        // the plain text hold for the stored one too.
        for (const char byte : text) {
            if (byte == '\n') stored += '\r';
            stored += byte;
        }
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < stored.size();) {
            std::size_t next = std::min(stored.size(), at + 1 + random() % 120);
            if (next < stored.size() && stored[next - 1] == '\r' && stored[next] == '\n') ++next;
            ends.push_back(next);
            at = next;
        }
        ASSERT_EQ(FeedStored(byRuns, stored, ends, true).cuts, expected) << "round " << round;
        // Equal cuts are not enough: counting by runs must also settle and finish at the same
        // stretch as asking for each weight.
        ASSERT_EQ(FeedStored(byRuns, stored, ends, true), FeedStored(weighed, stored, ends, true))
            << "round " << round;
    }
}

}  // namespace
}  // namespace quillan
