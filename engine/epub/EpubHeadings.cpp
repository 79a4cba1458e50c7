#include "EpubHeadings.h"

#include <algorithm>

#include "HeadingTitle.h"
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
            // SIZE_MAX is greater than any heading's index, so of a cut and heading 3, both at
            // offset 500, the cut comes first.
            return a.offset < b.offset || (a.offset == b.offset && a.heading > b.heading);
        });
    return boundaries;
}

std::uint32_t HeadingLevel(const Heading& heading) {
    return heading.kind == HeadingKind::Volume ? 0 : 1;
}

// Keeps a stack of the headings still open and drops those of the same or a deeper level before
// each new one. A volume, two chapters and another volume give SIZE_MAX, 0, 0, SIZE_MAX.
std::vector<std::size_t> HoldersOf(const BookChapters& book) {
    std::vector<std::size_t> holders(book.headings.size(), SIZE_MAX);
    std::vector<std::size_t> open;  // of ever greater levels
    for (std::size_t index = 0; index < book.headings.size(); ++index) {
        if (book.headings[index].contents) continue;
        const std::uint32_t level = HeadingLevel(book.headings[index]);
        while (!open.empty() && HeadingLevel(book.headings[open.back()]) >= level) open.pop_back();
        if (!open.empty()) holders[index] = open.back();
        open.push_back(index);
    }
    return holders;
}

std::map<std::size_t, std::string> StandInsOf(const BookChapters& book) {
    std::map<std::size_t, std::string> standIns;
    std::uint32_t volumes = 0;
    std::uint32_t chapters = 0;
    for (std::size_t index = 0; index < book.headings.size(); ++index) {
        const Heading& heading = book.headings[index];
        if (heading.contents) continue;
        const bool volume = heading.kind == HeadingKind::Volume;
        // Counted even when the heading can be shown, and on through the volumes: an unshowable
        // chapter heading after four others is 第5章.
        const std::uint32_t number = volume ? ++volumes : ++chapters;
        if (HasXmlText(heading.text)) {
            // A title cleaned of what download sites add stands in for its line.
            std::string title = HeadingTitle(heading);
            if (title != heading.text && HasXmlText(title))
                standIns.emplace(index, std::move(title));
            continue;
        }
        standIns.emplace(index, "第" + std::to_string(number) + (volume ? "卷" : "章"));
    }
    return standIns;
}

std::optional<PieceLabel> BookTitles::Label(std::uint32_t /*index*/, std::uint64_t start,
                                            std::optional<std::uint64_t> end) {
    const BookChapters& book = m_titles.book;
    const PieceTitle title = m_titler.Next(book, start, end);
    for (; m_nScanned < book.headings.size() && book.headings[m_nScanned].offset <= start;
         ++m_nScanned) {
        if (!book.headings[m_nScanned].contents) m_nOwner = m_nScanned;
    }
    m_shown = title;
    if (!HasXmlText(m_shown.heading)) {
        // Before the first heading m_nOwner is still SIZE_MAX, which is no key of the map, so the
        // book's title is shown.
        const auto standIn = m_titles.standIns.find(m_nOwner);
        m_shown.heading = standIn == m_titles.standIns.end() ? m_titles.bookTitle : standIn->second;
    }
    // Made from the title as found; only its heading then takes the shown form.
    PieceLabel label = LabelOf(title, m_titled);
    label.heading = m_shown.Text();
    return label;
}

}  // namespace quillan
