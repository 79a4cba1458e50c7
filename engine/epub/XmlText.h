// A small writer of XML text: elements, attributes and character data, with
// `<`, `&`, `>`, `"` and `'` escaped, the characters XML cannot hold at all
// (most control characters, U+FFFE, U+FFFF) left out, and bytes that are no
// UTF-8 written as U+FFFD.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Appends `utf8` to `out` as XML character data or an attribute's value.
void AppendXmlEscaped(std::string& out, std::string_view utf8);

// `utf8` as XML character data or an attribute's value.
std::string XmlEscaped(std::string_view utf8);

// Whether XML holds every character of `utf8`: none is left out as written.
bool XmlHoldsAll(std::string_view utf8);
// Whether `utf8`, written as XML, keeps a character that is not white space:
// what a title or a link of a table of contents needs to be seen at all.
bool HasXmlText(std::string_view utf8);

struct XmlAttribute {
    std::string_view name;
    std::string_view value;  // UTF-8, escaped as it is written
};

// Writes one document into a string, an element per line, indented by its
// depth; the text of an element written whole stays on its line.
class XmlWriter {
public:
    // Starts the document with its XML declaration.
    explicit XmlWriter(std::string& out);

    // A line written as it is, such as a document type declaration.
    void Raw(std::string_view markup);
    void Open(std::string_view name, std::initializer_list<XmlAttribute> attributes = {});
    void Close();
    // <name attributes>text</name> on one line.
    void Element(std::string_view name, std::initializer_list<XmlAttribute> attributes,
                 std::string_view text);
    // <name attributes/>.
    void Empty(std::string_view name, std::initializer_list<XmlAttribute> attributes = {});

private:
    void StartTag(std::string_view name, std::initializer_list<XmlAttribute> attributes);
    void Indent();

    std::string& m_out;
    std::vector<std::string> m_open;  // names of the elements open, outermost first
};

}  // namespace quillan
