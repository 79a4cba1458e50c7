// Where do the pieces end? A cut finder is fed the source's text in order,
// stretch by stretch, and answers as it goes: the ends it has found, whether
// every one is found, and how far the text surely belongs to the piece whose
// end it has yet to find. It never reads the source and never learns whether
// the split holds the text until it answers or finds every end in a first
// pass and reads the source again (CutDriver.h decides that).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "LineEnds.h"
#include "TextStretch.h"

namespace quillan {

class CutFinder {
public:
    virtual ~CutFinder() = default;

    // Room for the next stretch of text: at least kSourceBlockSize bytes.
    virtual std::uint8_t* Room() = 0;
    // Takes the `count` bytes just put in Room(); 0 says the text has ended.
    virtual void Took(std::uint32_t count) = 0;
    // Takes a stretch where it lies, at most kSourceBlockSize bytes of text:
    // by default copied into Room() as text. A finder that reads stored line
    // ends as they are may spare the copy.
    virtual void Take(const TextStretch& stretch) {
        std::uint8_t* const room = Room();
        if (stretch.crLf) return Took(CopyFoldingLineEnds(room, stretch.bytes, stretch.count));
        std::memcpy(room, stretch.bytes, stretch.text);
        Took(stretch.text);
    }

    // The offsets at which the pieces end, in order, all but the last (which
    // ends with the text). Every one given is final.
    virtual const std::vector<std::uint64_t>& Cuts() const = 0;
    // Whether every cut has been found, so that the rest of the text can go
    // unread.
    virtual bool Done() const = 0;
    // Whether the text given holds any.
    virtual bool AnyText() const = 0;
    // Whether the text surely has a cut, though where may not be known yet.
    virtual bool SurelyCuts() const { return !Cuts().empty(); }
    // Bytes of text the finder holds of its own, beyond a stretch: counted
    // in what the split holds.
    virtual std::uint64_t HeldBytes() const { return 0; }
    // While the next cut is not known: an offset up to which the text
    // surely belongs to the piece that the last cut found begins (or an
    // earlier one); never beyond the next cut, and never beyond the text given.
    virtual std::uint64_t SettledTo() const = 0;
};

}  // namespace quillan
