/*
 * Fills the spill of a book and copies it into the archive without deflating anything twice. Pages
 * arrive through Packed, each behind its facts, and the listing documents follow through Document
 * or Documents, whose facts stay in memory as PackedParts. AddEntries then finds the pages by
 * walking the spill from its start and the documents by their offsets. So the pages must have
 * ended before a document is written, and the spill must be closed before AddEntries reads it.
 */
#include "EpubBookFiles.h"

#include <exception>
#include <system_error>
#include <thread>

namespace quillan {

namespace {

// A document deflated into memory on a thread of its own, or what stopped it.
struct DeflatedDocument {
    PackedFacts facts;
    std::string bytes;
    std::exception_ptr failure;
};

// Gives the same facts as PageSpill::Deflate but touches neither the spill nor the queue's
// deflater, so several can run beside the writing thread. An exception leaving a thread would end
// the program, so it is kept in `document` for the caller.
void DeflateIntoMemory(const EpubOutline& outline, DocumentWriter write,
                       DeflatedDocument& document) noexcept {
    try {
        Deflater deflater;
        deflater.Reset();
        const auto add = [&](std::string_view text, bool last) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            document.facts.crc = ZipCrc(document.facts.crc, bytes, text.size());
            document.facts.size += text.size();
            deflater.Compress(bytes, text.size(), last,
                              [&](const std::uint8_t* made, std::size_t count) {
                                  document.bytes.append(reinterpret_cast<const char*>(made), count);
                                  document.facts.packed += count;
                              });
        };
        write(outline, [&](std::string_view text) { add(text, false); });
        // The writer does not say which text is its last, so an empty one ends the deflate stream;
        // it adds nothing to the size.
        add({}, true);
    } catch (...) {
        document.failure = std::current_exception();
    }
}

}  // namespace

std::vector<PackedPart> PageSpill::Documents(const EpubOutline& outline,
                                             std::span<const DocumentWriter> writers,
                                             bool threaded) {
    std::vector<PackedPart> parts;
    // Without this, the size less one below would wrap around to a huge count.
    if (writers.empty()) return parts;
    if (!threaded) {
        for (const DocumentWriter write : writers) parts.push_back(Document(outline, write));
        return parts;
    }
    // Sized once and never grown, since the threads hold references to its elements. Slot 0
    // belongs to writers[1], as writers[0] goes straight into the spill.
    std::vector<DeflatedDocument> later(writers.size() - 1);
    {
        std::vector<std::jthread> threads;  // joined before `later` is read
        for (std::size_t index = 0; index < later.size(); ++index) {
            try {
                threads.emplace_back(DeflateIntoMemory, std::cref(outline), writers[index + 1],
                                     std::ref(later[index]));
            } catch (const std::system_error&) {
                // No thread to be had: this one is made here.
                DeflateIntoMemory(outline, writers[index + 1], later[index]);
            }
        }
        parts.push_back(Document(outline, writers[0]));
    }
    for (const DeflatedDocument& document : later) {
        // Failures surface in the order of `writers`, before any byte of the failed document
        // reaches the spill.
        if (document.failure) std::rethrow_exception(document.failure);
        // The offset is taken before Append moves m_nWritten past the document.
        parts.push_back({m_nWritten, document.facts});
        Append(document.bytes);
    }
    return parts;
}

void PageSpill::Packed(const PackedFacts& facts, std::string_view bytes) {
    // The facts go first because their packed size is what leads a reader to the next page.
    const std::string head = PackedFactsBytes(facts);
    Append(head);
    Append(bytes);
    ++m_nPages;
}

void PageSpill::Deflate(Deflater& deflater, PackedFacts& facts, std::string_view text, bool last) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The checksum and size are of the plain text, while `packed` counts what the deflater hands
    // out.
    facts.crc = ZipCrc(facts.crc, bytes, text.size());
    facts.size += text.size();
    deflater.Compress(bytes, text.size(), last, [&](const std::uint8_t* made, std::size_t n) {
        Append({reinterpret_cast<const char*>(made), n});
        facts.packed += n;
    });
}

void AddEntries(EpubArchive& archive, const EpubOutline& outline, const PageSpill& spill,
                const ListingParts& listings, const std::optional<std::wstring>& coverPath) {
    const std::string folder(kEpubContentFolder);
    const auto addPart = [&](const std::string& name, const PackedPart& part) {
        archive.AddPackedPart(name, spill.Path(), part.offset, part.facts);
    };
    archive.AddText("mimetype", std::string(kEpubMimeType), false);
    archive.AddText("META-INF/container.xml", ContainerDocument());
    addPart(folder + std::string(kEpubPackageFile), listings.package);
    addPart(folder + std::string(kEpubNavigationFile), listings.navigation);
    addPart(folder + std::string(kEpubNcxFile), listings.ncx);
    archive.AddText(folder + std::string(kEpubStyleFile), StyleSheet(outline));
    if (outline.cover && coverPath) {
        archive.AddText(folder + std::string(kEpubCoverPageFile), CoverPage(outline));
        // An image is compressed already.
        archive.AddFilePart(folder + outline.cover->file, *coverPath, 0, kToFileEnd, false);
    }
    // The pages fill the file from its start, one after the other, each
    // after its facts.
    std::uint64_t offset = 0;
    // The outline's page count must match the spill: one too many would read a document's bytes as
    // facts. If the first page packs to 500 bytes, its data starts at kPackedFactsBytes and the
    // second page's facts at kPackedFactsBytes + 500.
    for (std::size_t index = 0; index < outline.pageCount; ++index) {
        const PackedFacts page = archive.ReadPackedFacts(spill.Path(), offset);
        offset += kPackedFactsBytes;
        archive.AddPackedPart(folder + PageFileName(index + 1), spill.Path(), offset, page);
        offset += page.packed;
    }
}

}  // namespace quillan
