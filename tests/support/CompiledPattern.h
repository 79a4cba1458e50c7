// A heading pattern compiled for a request, as the command-line tool
// compiles the one it is given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ChapterHeadings.h"

namespace quillan::testing {

// The pattern compiled, or nothing for none (the built-in rules); a pattern
// that does not compile fails the test.
inline std::shared_ptr<const HeadingPattern> CompiledPattern(
    const std::optional<std::string>& pattern) {
    if (!pattern) return nullptr;
    std::variant<HeadingPattern, PatternError> compiled = HeadingPattern::Custom(*pattern);
    if (const PatternError* error = std::get_if<PatternError>(&compiled)) {
        ADD_FAILURE() << *pattern << ": " << error->message << " at offset " << error->offset;
        return nullptr;
    }
    return std::make_shared<const HeadingPattern>(std::move(std::get<HeadingPattern>(compiled)));
}

}  // namespace quillan::testing
