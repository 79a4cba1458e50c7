// The converter over iconv.
#include <iconv.h>

#include <cerrno>

#include "TextConverter.h"
#include "Utf8Validation.h"

namespace quillan {

namespace {

const char* IconvName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return "GB18030";
        case TextEncoding::Big5:
            return "BIG5";
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16LE";
        case TextEncoding::Utf16Be:
            return "UTF-16BE";
    }
    return "";
}

// Both UTF-8 kinds convert alike; no byte-order mark is asked for here.
const char* IconvName(PieceEncoding encoding) {
    return encoding == PieceEncoding::Gb18030 ? "GB18030" : "UTF-8";
}

class IconvConverter final : public TextConverter {
public:
    IconvConverter(TextEncoding from, PieceEncoding to)
        : TextConverter(from, to), m_descriptor(iconv_open(IconvName(to), IconvName(from))) {
        // iconv_open's failure is this value, a cast of -1.
        if (m_descriptor == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            throw ConversionUnavailable{ConversionUnavailable::Kind::NoConverter, IconvName(from),
                                        IconvName(to)};
        }
    }
    ~IconvConverter() override { iconv_close(m_descriptor); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

private:
    std::size_t ConvertUpToFault(const std::uint8_t* in, std::size_t count,
                                 ConvertedText& out) override {
        // What the engine takes for no character stops the system's
        // converter, so it is replaced as it is measured, however the text
        // was cut into calls: glibc reads F4 90 80 80, the F5-F7 leads and
        // the five- and six-byte forms as characters beyond U+10FFFF, and
        // its UTF-8 writer copies them.
        if (m_from == TextEncoding::Utf8) count = WellFormedUtf8Length(in, count);
        // Converted text is at most four bytes for each byte of the source.
        const std::size_t room = 4 * count + 16;
        char* output = out.Room(room);
        char* input = const_cast<char*>(reinterpret_cast<const char*>(in));
        std::size_t inputLeft = count;
        std::size_t outputLeft = room;
        const std::size_t result = iconv(m_descriptor, &input, &inputLeft, &output, &outputLeft);
        out.Grow(room - outputLeft);
        if (result == static_cast<std::size_t>(-1) && errno != EILSEQ && errno != EINVAL) {
            throw ConversionUnavailable{ConversionUnavailable::Kind::Failed, {}, {}};
        }
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        return count - inputLeft;
    }

    iconv_t m_descriptor;
};

}  // namespace

std::unique_ptr<TextConverter> TextConverter::OpenSystem(TextEncoding from, PieceEncoding to) {
    return std::make_unique<IconvConverter>(from, to);
}

}  // namespace quillan
