// A stage the text of a source passes through before anything looks at it:
// what the source's blocks hold is then the stage's text, in every pass.
#pragma once

#include <cstdint>

namespace quillan {

class TextReadStream;

class TextStage {
public:
    virtual ~TextStage() = default;
    // Up to `capacity` bytes of the stage's text into `buffer`, taken from
    // `source` as ReadStored gives it; as text, every CR LF folded where
    // the source is translated. 0 once the text has ended.
    virtual std::uint32_t Read(TextReadStream& source, std::uint8_t* buffer,
                               std::uint32_t capacity) = 0;
    // The source is read again from its start.
    virtual void Restart() = 0;
};

}  // namespace quillan
