#include "Utf8Conversion.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Utf8Characters.h"
#include "Utf8Validation.h"

namespace quillan {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";
constexpr std::size_t kReplacementLength = sizeof kUtf8Replacement - 1;

// Whether the eight bytes at `bytes` are all ASCII.
inline bool AsciiWord(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return (word & kHighBits) == 0;
}

// Where the conversion of one call writes, and what it counts: with no
// count, it stops at the first fault instead (ConvertUpToFault).
struct Output {
    char* at;
    std::uint64_t* replaced;

    // A fault: false when the conversion stops at it.
    bool Replace() {
        if (!replaced) return false;
        std::memcpy(at, kUtf8Replacement, kReplacementLength);
        at += kReplacementLength;
        ++*replaced;
        return true;
    }
};

// The base of the engine's converters: each converts [in, in + count) to
// `out` through Run, which needs at most four bytes of room for each byte of
// the text and eight more.
class IntoUtf8 : public TextConverter {
public:
    IntoUtf8(TextEncoding from, PieceEncoding to) : TextConverter(from, to) {}

    std::uint64_t Convert(const std::uint8_t* in, std::size_t count, ConvertedText& out) final {
        std::uint64_t replaced = 0;
        Output output{out.Room(4 * count + 8), &replaced};
        char* const begin = output.at;
        Run(in, count, output);
        out.Grow(static_cast<std::size_t>(output.at - begin));
        return replaced;
    }

protected:
    // Converts up to the end or, for an Output that does not count, up to
    // the first fault; returns the bytes taken.
    virtual std::size_t Run(const std::uint8_t* in, std::size_t count, Output& output) = 0;

private:
    std::size_t ConvertUpToFault(const std::uint8_t* in, std::size_t count,
                                 ConvertedText& out) final {
        Output output{out.Room(4 * count + 8), nullptr};
        char* const begin = output.at;
        const std::size_t taken = Run(in, count, output);
        out.Grow(static_cast<std::size_t>(output.at - begin));
        return taken;
    }
};

// UTF-8 into UTF-8: well-formed runs are copied as they are, and each byte
// that starts no character (Utf8CharacterAt) is a fault, as it is to the
// system's converter behind the engine's check (TextConverterIconv.cpp).
class Utf8Copy final : public IntoUtf8 {
public:
    using IntoUtf8::IntoUtf8;

private:
    std::size_t Run(const std::uint8_t* in, std::size_t count, Output& output) override {
        std::size_t at = 0;
        while (at < count) {
            const std::size_t run = WellFormedUtf8Length(in + at, count - at);
            std::memcpy(output.at, in + at, run);
            output.at += run;
            at += run;
            if (at == count || !output.Replace()) break;
            ++at;
        }
        return at;
    }
};

// UTF-16 into UTF-8, decoded here: a surrogate without its partner, or a
// last byte of half a unit, is a fault of the length CharacterAt gives.
class Utf16Decode final : public IntoUtf8 {
public:
    Utf16Decode(TextEncoding from, PieceEncoding to)
        : IntoUtf8(from, to), m_bigEndian(from == TextEncoding::Utf16Be) {}

private:
    std::uint32_t UnitAt(const std::uint8_t* bytes) const {
        return m_bigEndian ? (bytes[0] << 8 | bytes[1]) : (bytes[1] << 8 | bytes[0]);
    }

    std::size_t Run(const std::uint8_t* in, std::size_t count, Output& output) override {
        std::size_t at = 0;
        while (at < count) {
            if (count - at < 2) {
                if (!output.Replace()) break;
                ++at;
                continue;
            }
            const std::uint32_t unit = UnitAt(in + at);
            if ((unit & 0xF800) != 0xD800) {
                output.at += PutUtf8(unit, output.at);
                at += 2;
                continue;
            }
            const bool paired =
                unit < 0xDC00 && count - at >= 4 && (UnitAt(in + at + 2) & 0xFC00) == 0xDC00;
            if (!paired) {
                if (!output.Replace()) break;
                at += 2;
                continue;
            }
            const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(in + at + 2) - 0xDC00);
            output.at += PutUtf8(c, output.at);
            at += 4;
        }
        return at;
    }

    const bool m_bigEndian;
};

// GB18030 or Big5 into UTF-8: ASCII is copied, a byte that starts no
// character is a fault, and every other character is what the system's
// converter makes of it alone, which for a text of these stateless
// encodings is what it makes of it among others. Two-byte characters are
// asked once and kept; four-byte ones, rare in books, are asked each time.
class TwoByteTable final : public IntoUtf8 {
public:
    TwoByteTable(TextEncoding from, PieceEncoding to)
        : IntoUtf8(from, to), m_system(OpenSystem(from, to)) {}

private:
    // What the system makes of one character: its bytes, how many of them,
    // and how many characters it replaced.
    // Two-byte characters of these encodings are of the Basic Multilingual
    // Plane, three bytes of UTF-8 at most, as is U+FFFD.
    struct Known {
        char bytes[3];
        std::uint8_t info;  // 0: not asked yet; else kAsked | replaced << 3 | length
    };
    static constexpr std::uint8_t kAsked = 0x80;
    static constexpr std::uint8_t kLengthBits = 0x07;
    static constexpr std::size_t kPairs = 0x10000;
    // The table is had from calloc: pages of leads never met are never
    // touched, so a book's conversion holds only the rows it uses.
    struct Free {
        void operator()(Known* known) const {
            std::free(known);
        }  // NOLINT(cppcoreguidelines-no-malloc)
    };

    std::size_t Run(const std::uint8_t* in, std::size_t count, Output& output) override {
        if (!m_pairs) {
            // NOLINTNEXTLINE(cppcoreguidelines-no-malloc)
            m_pairs.reset(static_cast<Known*>(std::calloc(kPairs, sizeof(Known))));
            if (!m_pairs) throw std::bad_alloc();
        }
        Known* const pairs = m_pairs.get();
        std::size_t at = 0;
        while (at < count) {
            if (at + 8 <= count && AsciiWord(in + at)) {
                std::memcpy(output.at, in + at, 8);
                output.at += 8;
                at += 8;
                continue;
            }
            if (in[at] < 0x80) {
                *output.at++ = static_cast<char>(in[at++]);
                continue;
            }
            if (at + 1 < count) {
                const Known& known = pairs[in[at] << 8 | in[at + 1]];
                if (known.info != 0) {
                    if (!Take(known, output)) break;
                    at += 2;
                    continue;
                }
            }
            const std::size_t taken = Slow(in + at, count - at, output);
            if (taken == 0) break;
            at += taken;
        }
        return at;
    }

    // Writes a known character; false when it holds a fault and the
    // conversion stops at faults.
    static bool Take(const Known& known, Output& output) {
        const std::uint32_t replaced = (known.info & ~kAsked) >> 3;
        if (replaced != 0 && !output.replaced) return false;
        std::memcpy(output.at, known.bytes, sizeof known.bytes);
        output.at += known.info & kLengthBits;
        if (output.replaced) *output.replaced += replaced;
        return true;
    }

    // A character not in the table: a byte that starts none or a pair,
    // asked of the system and kept, or a four-byte character asked of it.
    // Returns the bytes taken, 0 for a stop at a fault.
    std::size_t Slow(const std::uint8_t* in, std::size_t count, Output& output) {
        const Character character = CharacterAt(m_from, in, count);
        // A byte that starts no character of the byte rules may still be
        // one to the system (glibc reads 0x80 as U+0080): it is asked too.
        const std::uint32_t length = character.valid ? character.length : 1;
        if (!character.valid && m_singles[in[0]].info != 0) {
            return Take(m_singles[in[0]], output) ? 1 : 0;
        }
        m_scratch.Clear();
        const std::uint64_t replaced = m_system->Convert(in, length, m_scratch);
        Known asked{{}, 0};
        if (m_scratch.Size() > sizeof asked.bytes || replaced > 1 ||
            (replaced == 1 && m_scratch.Size() != Replacement().size())) {
            // Nothing of these encodings is known to come to that; the
            // system's answer goes as it is.
            if (replaced != 0 && !output.replaced) return 0;
            std::memcpy(output.at, m_scratch.Data(), m_scratch.Size());
            output.at += m_scratch.Size();
            if (output.replaced) *output.replaced += replaced;
            return length;
        }
        std::memcpy(asked.bytes, m_scratch.Data(), m_scratch.Size());
        asked.info = static_cast<std::uint8_t>(kAsked | replaced << 3 | m_scratch.Size());
        if (!character.valid) m_singles[in[0]] = asked;
        if (character.valid && length == 2) m_pairs[in[0] << 8 | in[1]] = asked;
        return Take(asked, output) ? length : 0;
    }

    const std::unique_ptr<TextConverter> m_system;
    std::unique_ptr<Known[], Free> m_pairs;  // by lead << 8 | trail
    Known m_singles[0x100] = {};             // bytes that start no character, by the byte
    ConvertedText m_scratch;
};

}  // namespace

std::unique_ptr<TextConverter> OpenIntoUtf8(TextEncoding from, PieceEncoding to) {
    switch (from) {
        case TextEncoding::Utf8:
            return std::make_unique<Utf8Copy>(from, to);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return std::make_unique<Utf16Decode>(from, to);
        case TextEncoding::Gb18030:
        case TextEncoding::Big5:
            break;
    }
    return std::make_unique<TwoByteTable>(from, to);
}

}  // namespace quillan
