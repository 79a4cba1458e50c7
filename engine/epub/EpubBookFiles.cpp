#include "EpubBookFiles.h"

namespace quillan {

void AddEntries(EpubArchive& archive, const EpubOutline& outline, const PageSpill& spill,
                const ListingParts& listings, const std::optional<std::wstring>& coverPath) {
    const std::string folder(kEpubContentFolder);
    const auto addPart = [&](const std::string& name, const FilePart& part) {
        archive.AddFilePart(name, spill.Path(), part.offset, part.length);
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
    for (std::size_t index = 0; index < outline.pageCount; ++index) {
        addPart(folder + PageFileName(index + 1), spill.PagePart(index));
    }
}

}  // namespace quillan
