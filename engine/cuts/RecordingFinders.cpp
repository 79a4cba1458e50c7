/*
 * Both finders take a text front to back and are not Done() until Took(0) marks its end. The
 * chapter one keeps a running offset across bytes read into its own buffer and stretches lent to
 * it, and fills its chapters only at that end.
 */
#include "RecordingFinders.h"

#include <stdexcept>

#include "TextBlock.h"
#include "TextEncoding.h"

namespace quillan {

void TextLengthFinder::Took(std::uint32_t count) {
    if (count != 0) throw std::logic_error("the text's length is counted where it lies");
    m_ended = true;
}

void TextLengthFinder::Take(const TextStretch& stretch) {
    m_nText += stretch.text;
}

ChapterRecorder::ChapterRecorder(const HeadingSearch& search)
    : m_finder(search),
      m_utf16(IsUtf16(search.encoding)),
      m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + 2)) {}

std::uint8_t* ChapterRecorder::Room() {
    return m_buffer.get() + m_nKept;
}

void ChapterRecorder::Took(std::uint32_t count) {
    if (count == 0) {
        m_book = m_finder.Finish(m_nStart + m_nKept);
        m_ended = true;
        return;
    }
    std::uint32_t whole = m_nKept + count;
    // UTF-16 is looked at in whole units.
    m_nKept = m_utf16 ? whole % 2 : 0;
    whole -= m_nKept;
    m_finder.Take(m_nStart, m_buffer.get(), whole, false);
    m_nStart += whole;
    // With one byte kept and 4 more read, whole is 5: four are searched, and the fifth moves to
    // the front, before Room().
    if (m_nKept != 0) m_buffer[0] = m_buffer[whole];
}

void ChapterRecorder::Take(const TextStretch& stretch) {
    if (!stretch.crLf) return CutFinder::Take(stretch);
    // Only text read in text mode is stored with its CR LF pairs: never UTF-16.
    m_finder.Take(m_nStart, stretch.bytes, stretch.count, true);
    m_nStart += stretch.text;
}

}  // namespace quillan
