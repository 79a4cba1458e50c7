// The names of one split's EPUB books: those the .txt pieces in their place
// would have (PieceNamer.h), ending in ".epub", or the source's stem for one
// book of all the text; and the check that a book can be had by its name.
#pragma once

#include <cstdint>
#include <string>

#include "PieceLabels.h"
#include "PieceNamer.h"
#include "SplitJob.h"

namespace quillan {

class EpubBookNames {
public:
    explicit EpubBookNames(const PieceJob& job) : m_job(job), m_namer(job, kEpubExtension) {}

    // The name of the `index`-th book, labelled `label`.
    std::wstring NameOf(std::uint32_t index, const PieceLabel& label);
    // Whether the book named `name` can be created; false, with the
    // observer told why, when it cannot. The file is left as it was found.
    bool Reserve(const std::wstring& name);

private:
    const PieceJob& m_job;
    PieceNamer m_namer;
};

}  // namespace quillan
