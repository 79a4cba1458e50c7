/*
 * Reads a JSON text into a tree of JsonValue by recursive descent. ReadJson runs a JsonReader over
 * the text: Value looks at the next character and hands over to the method for that kind, and
 * Array and Object call Value again for what they contain. All of them move one shared position
 * forward and never back. Any failure is passed straight up as nothing, so a caller gets the whole
 * document or no value at all.
 */
#include "JsonValue.h"

#include <cstddef>
#include <cstdint>

#include "Utf8Characters.h"

namespace quillan {

namespace {

// Nesting deeper than any configuration is taken for a broken file, so that
// the reader's recursion stays shallow.
constexpr int kDeepestNesting = 32;

class JsonReader {
public:
    explicit JsonReader(std::string_view json) : m_json(json) {}

    std::optional<JsonValue> Document() {
        std::optional<JsonValue> value = Value(0);
        SkipSpace();
        // Anything but white space after the outermost value makes the whole text invalid.
        if (!value || m_at != m_json.size()) return std::nullopt;
        return value;
    }

private:
    void SkipSpace() {
        while (m_at < m_json.size() && (m_json[m_at] == ' ' || m_json[m_at] == '\t' ||
                                        m_json[m_at] == '\n' || m_json[m_at] == '\r')) {
            ++m_at;
        }
    }
    // Skips white space first, and that stays skipped even when `c` is not there; callers may
    // therefore try one character after another.
    bool Take(char c) {
        SkipSpace();
        if (m_at >= m_json.size() || m_json[m_at] != c) return false;
        ++m_at;
        return true;
    }
    bool TakeWord(std::string_view word) {
        // What follows the word is not looked at here: in "truex" the x is left over, and the
        // caller refuses it because it is no comma, bracket or end.
        if (m_json.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }

    std::optional<JsonValue> Value(int depth) {
        // The outermost value has depth 0, so 33 arrays inside one another (depths 0 to 32) are
        // still read, and a value inside the innermost is refused.
        if (depth > kDeepestNesting) return std::nullopt;
        SkipSpace();
        if (m_at >= m_json.size()) return std::nullopt;
        const char c = m_json[m_at];
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (c == '"') return String();
        JsonValue value;
        if (TakeWord("true") || TakeWord("false")) {
            value.kind = JsonValue::Kind::Boolean;
            value.text = c == 't' ? "true" : "false";
            return value;
        }
        if (TakeWord("null")) return value;
        // Every other character ends up here; Number refuses it when it cannot be part of a
        // number.
        return Number();
    }

    std::optional<JsonValue> Number() {
        const std::size_t start = m_at;
        while (m_at < m_json.size() &&
               std::string_view("+-.eE0123456789").find(m_json[m_at]) != std::string_view::npos) {
            ++m_at;
        }
        if (m_at == start) return std::nullopt;
        JsonValue value;
        value.kind = JsonValue::Kind::Number;
        // The number is kept as it is spelled, without conversion, so no digits are lost or
        // rounded.
        value.text = std::string(m_json.substr(start, m_at - start));
        return value;
    }

    std::optional<JsonValue> String() {
        JsonValue value;
        value.kind = JsonValue::Kind::String;
        ++m_at;  // the opening quote
        while (m_at < m_json.size()) {
            const char c = m_json[m_at++];
            if (c == '"') return value;
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative there and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                value.text += c;
            } else if (!Escape(value.text)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // An escape after its backslash; \u is taken as one unit of the Basic
    // Multilingual Plane, which is all a file name here needs.
    bool Escape(std::string& out) {
        if (m_at >= m_json.size()) return false;
        const char c = m_json[m_at++];
        const std::string_view simple = "\"\\/bfnrt";
        const std::string_view meant = "\"\\/\b\f\n\r\t";
        // The two strings run in parallel: the place of the letter in `simple` picks its meaning
        // in `meant`, so "n", at 5, gives the line feed at 5. Both must be changed together.
        if (const std::size_t at = simple.find(c); at != std::string_view::npos) {
            out += meant[at];
            return true;
        }
        // All four digits must be there before any is read, which keeps the loop below inside the
        // text.
        if (c != 'u' || m_at + 4 > m_json.size()) return false;
        char32_t unit = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char h = m_json[m_at++];
            const int v = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (v < 0) return false;
            unit = unit * 16 + static_cast<char32_t>(v);
        }
        char bytes[4];
        out.append(bytes, PutUtf8(unit, bytes));
        return true;
    }

    std::optional<JsonValue> Array(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Array;
        ++m_at;
        // The empty array is settled first, since Value refuses a closing bracket. For the same
        // reason a comma before the closing bracket makes the array invalid.
        if (Take(']')) return value;
        do {
            std::optional<JsonValue> item = Value(depth + 1);
            if (!item) return std::nullopt;
            value.items.push_back(std::move(*item));
        } while (Take(','));
        if (!Take(']')) return std::nullopt;
        return value;
    }

    std::optional<JsonValue> Object(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Object;
        ++m_at;
        if (Take('}')) return value;
        do {
            SkipSpace();
            // String skips one character unseen as its opening quote, so the quote is checked
            // here.
            if (m_at >= m_json.size() || m_json[m_at] != '"') return std::nullopt;
            std::optional<JsonValue> name = String();
            if (!name || !Take(':')) return std::nullopt;
            std::optional<JsonValue> member = Value(depth + 1);
            if (!member) return std::nullopt;
            // When a name occurs twice, the later member replaces the earlier.
            value.members.insert_or_assign(std::move(name->text), std::move(*member));
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return value;
    }

    std::string_view m_json;
    std::size_t m_at = 0;
};

}  // namespace

const JsonValue* JsonValue::Member(std::string_view name) const {
    const auto found = members.find(name);
    // The pointer is into this value's own members, so it must not outlive the value or the
    // removal of that member.
    return found == members.end() ? nullptr : &found->second;
}

std::optional<JsonValue> ReadJson(std::string_view json) {
    // The reader only views `json`, but the values copy their text out of it, so the result may
    // outlive the text.
    return JsonReader(json).Document();
}

}  // namespace quillan
