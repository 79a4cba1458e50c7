// A small reader of JSON, for OpenCC's configuration files: objects,
// arrays, strings, numbers, true, false and null. Numbers are kept as
// their text, since a configuration has none that matters.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string text;  // a string's UTF-8, a number's digits, "true" or "false"
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue, std::less<>> members;

    // The member named `name` of an object; nothing when there is none.
    const JsonValue* Member(std::string_view name) const;
};

// The value `json` holds, or nothing when it is not well-formed JSON.
std::optional<JsonValue> ReadJson(std::string_view json);

}  // namespace quillan
