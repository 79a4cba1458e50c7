#include "EpubHeadings.h"

#include <algorithm>

#include "XmlText.h"

namespace quillan {

std::vector<Boundary> BoundariesOf(const BookChapters& book,
                                   const std::vector<std::uint64_t>& cuts) {
    std::vector<Boundary> boundaries;
    for (const std::uint64_t cut : cuts) boundaries.push_back({cut, SIZE_MAX});
    if (!book.starts.empty()) {
        for (std::size_t index = 0; index < book.headings.size(); ++index) {
            if (!book.headings[index].contents)
                boundaries.push_back({book.headings[index].offset, index});
        }
    }
    // A cut before the heading at the same place: the heading begins the next book.
    std::stable_sort(
        boundaries.begin(), boundaries.end(), [](const Boundary& a, const Boundary& b) {
            return a.offset < b.offset || (a.offset == b.offset && a.heading > b.heading);
        });
    return boundaries;
}

std::map<std::size_t, std::string> StandInsOf(const BookChapters& book) {
    std::map<std::size_t, std::string> standIns;
    std::uint32_t volumes = 0;
    std::uint32_t chapters = 0;
    for (std::size_t index = 0; index < book.headings.size(); ++index) {
        const Heading& heading = book.headings[index];
        if (heading.contents) continue;
        const bool volume = heading.kind == HeadingKind::Volume;
        const std::uint32_t number = volume ? ++volumes : ++chapters;
        if (HasXmlText(heading.text)) continue;
        standIns.emplace(index, "第" + std::to_string(number) + (volume ? "卷" : "章"));
    }
    return standIns;
}

std::vector<PieceTitle> ShownTitlesOf(const HeadingTitles& titles,
                                      const std::vector<std::uint64_t>& cuts) {
    const BookChapters& book = titles.book;
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    std::vector<PieceTitle> shown = PieceTitles(book, starts);
    std::size_t owner = SIZE_MAX;  // the heading the piece starts in
    std::size_t scanned = 0;
    for (std::size_t piece = 0; piece < shown.size(); ++piece) {
        for (; scanned < book.headings.size() && book.headings[scanned].offset <= starts[piece];
             ++scanned) {
            if (!book.headings[scanned].contents) owner = scanned;
        }
        if (HasXmlText(shown[piece].heading)) continue;
        const auto standIn = titles.standIns.find(owner);
        shown[piece].heading =
            standIn == titles.standIns.end() ? titles.bookTitle : standIn->second;
    }
    return shown;
}

std::vector<PieceLabel> LabelsOfPieces(const BookChapters& book,
                                       const std::vector<std::uint64_t>& cuts,
                                       const std::vector<PieceTitle>& shown, PieceNaming naming) {
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    std::vector<PieceLabel> labels;
    std::size_t piece = 0;
    for (const PieceTitle& title : PieceTitles(book, starts)) {
        PieceLabel label = LabelOf(title, naming == PieceNaming::Title);
        label.heading = shown[piece++].Text();
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace quillan
