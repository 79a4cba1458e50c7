/*
 * Turns UTF-8 text into XML character data and builds indented markup around it. The escaping
 * functions walk the text one character at a time with Utf8CharacterAt, and AppendXmlEscaped
 * copies the stretches between changed characters in one piece each. XmlWriter sends attribute
 * values and element text through that function, while names and raw markup go out as given. Its
 * stack of open names gives both the depth of the indentation and the name of the next end tag, so
 * every Close needs an Open before it.
 */
#include "XmlText.h"

#include <cstdint>

#include "TextEncoding.h"
#include "Utf8Lines.h"

namespace quillan {

namespace {

// Whether XML 1.0 allows the character `c` in a document.
bool XmlAllows(char32_t c) {
    if (c < 0x20) return c == U'\t' || c == U'\n' || c == U'\r';
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Needs a well-formed sequence of `length` bytes. The shift leaves the payload bits of the lead
// byte, and each later byte adds six: for E2 82 AC the mask is 0x0F, and the value goes 0x2, 0x82,
// 0x20AC.
char32_t CodePointAt(const std::uint8_t* bytes, std::uint32_t length) {
    if (length == 1) return bytes[0];
    char32_t c = bytes[0] & (0x7F >> length);
    for (std::uint32_t at = 1; at < length; ++at) c = c << 6 | (bytes[at] & 0x3F);
    return c;
}

// An empty result means that the character stands as it is.
std::string_view EntityOf(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '&':
            return "&amp;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return {};
    }
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    // For "a<b" the loop appends "a" and "&lt;" at index 1 and moves this to 2; the append after
    // the loop brings the "b".
    std::size_t plainFrom = 0;  // the start of bytes not yet appended
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = Utf8CharacterAt(bytes + at, utf8.size() - at);
        // Bytes that are no UTF-8 stand for a character the text lost, as in
        // the converted text of the pages; what XML forbids is left out.
        const std::string_view entity = !character.valid        ? "\xEF\xBF\xBD"
                                        : character.length == 1 ? EntityOf(utf8[at])
                                                                : "";
        // `valid` is tested first because CodePointAt can't decode a malformed sequence.
        const bool dropped =
            character.valid && !XmlAllows(CodePointAt(bytes + at, character.length));
        // A dropped character has an empty entity, so only the move of plainFrom past it leaves it
        // out.
        if (!entity.empty() || dropped) {
            out.append(utf8, plainFrom, at - plainFrom);
            out.append(entity);
            plainFrom = at + character.length;
        }
        at += character.length;
    }
    out.append(utf8, plainFrom, utf8.size() - plainFrom);
}

std::string XmlEscaped(std::string_view utf8) {
    std::string out;
    AppendXmlEscaped(out, utf8);
    return out;
}

// Malformed bytes give false too, though AppendXmlEscaped would write U+FFFD for them. Empty text
// gives true.
bool XmlHoldsAll(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = Utf8CharacterAt(bytes + at, utf8.size() - at);
        if (!character.valid || !XmlAllows(CodePointAt(bytes + at, character.length))) {
            return false;
        }
        at += character.length;
    }
    return true;
}

// Judges the text as escaped, so a character that XML forbids counts for nothing, while malformed
// bytes count as a visible U+FFFD. Line breaks are taken off here one at a time until something
// else, or nothing, is in front.
bool HasXmlText(std::string_view utf8) {
    std::string kept;
    AppendXmlEscaped(kept, utf8);
    std::string_view rest(kept);
    for (;;) {
        rest = WithoutLeadingWhiteSpace(rest);
        if (rest.empty() || (rest.front() != '\r' && rest.front() != '\n')) return !rest.empty();
        rest.remove_prefix(1);
    }
}

// Keeps a reference to `out`, which must outlive the writer, and appends to whatever it holds
// already.
XmlWriter::XmlWriter(std::string& out) : m_out(out) {
    m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void XmlWriter::Raw(std::string_view markup) {
    Indent();
    m_out += markup;
    m_out += '\n';
}

// The name is pushed after the tag is written, so the tag stands at its parent's depth and its
// children two spaces further in.
void XmlWriter::Open(std::string_view name, std::initializer_list<XmlAttribute> attributes) {
    Indent();
    StartTag(name, attributes);
    m_out += ">\n";
    m_open.emplace_back(name);
}

// An element must be open. The name is popped before Indent so that the end tag lines up with its
// start tag.
void XmlWriter::Close() {
    const std::string name = std::move(m_open.back());
    m_open.pop_back();
    Indent();
    m_out += "</" + name + ">\n";
}

void XmlWriter::Element(std::string_view name, std::initializer_list<XmlAttribute> attributes,
                        std::string_view text) {
    Indent();
    StartTag(name, attributes);
    m_out += '>';
    AppendXmlEscaped(m_out, text);
    m_out += "</";
    m_out += name;
    m_out += ">\n";
}

void XmlWriter::Empty(std::string_view name, std::initializer_list<XmlAttribute> attributes) {
    Indent();
    StartTag(name, attributes);
    m_out += "/>\n";
}

// Leaves the tag without its end, which each caller adds in its own form: ">" or "/>".
void XmlWriter::StartTag(std::string_view name, std::initializer_list<XmlAttribute> attributes) {
    m_out += '<';
    m_out += name;
    for (const XmlAttribute& attribute : attributes) {
        m_out += ' ';
        m_out += attribute.name;
        m_out += "=\"";
        AppendXmlEscaped(m_out, attribute.value);
        m_out += '"';
    }
}

void XmlWriter::Indent() {
    m_out.append(2 * m_open.size(), ' ');
}

}  // namespace quillan
