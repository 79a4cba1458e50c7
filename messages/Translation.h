// The texts the programs show, in the user's language: each English text in
// the code is looked up in the catalogue in use, and stays English where the
// catalogue has no translation of it. A text with values numbers them, {1},
// {2}..., so that a translation may put them in its own order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "MessageCatalogue.h"

namespace quillan {

// The catalogue every translation reads from now on; nothing for English.
// Chosen once, before any thread that shows text starts.
void UseCatalogue(std::optional<MessageCatalogue> catalogue);

// Marks `english` for the catalogue where it is kept in a table, to be
// looked up by Translate where it is shown.
constexpr std::string_view Translatable(std::string_view english) {
    return english;
}

// The text for `english` (UTF-8) in the language in use.
std::wstring Translate(std::string_view english);
// The form of a text about `count` things: `singular` or `plural` in English.
std::wstring TranslatePlural(std::string_view singular, std::string_view plural,
                             std::uint64_t count);

// `pattern` with each {n} replaced by the n-th of `values`; a number that no
// value has is left as it is.
std::wstring Format(std::wstring_view pattern, std::initializer_list<std::wstring_view> values);

// Puts a catalogue in use for as long as it lives, then English again.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(std::optional<MessageCatalogue> catalogue);
    ~ScopedCatalogue();
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;
};

}  // namespace quillan
