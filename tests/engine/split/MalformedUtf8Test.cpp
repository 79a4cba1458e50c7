// Bytes of a UTF-8 source that are no character (beyond U+10FFFF, overlong,
// surrogates) become U+FFFD, one for each, counted, in every encoding the
// text is written in and wherever the source's blocks divide them.
#include <gtest/gtest.h>
#include <zip.h>

#include "SplitRun.h"
#include "TempFolder.h"
#include "TextBlock.h"
#include "TextConverter.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Each byte of these starts no character of its own, so each is replaced.
const Bytes kMalformed[] = {
    "\xF4\x90\x80\x80",          // U+110000
    "\xF5\x80\x80\x80",          // leads beyond F4
    "\xF7\xBF\xBF\xBF",          //
    "\xF8\x88\x80\x80\x80",      // five bytes
    "\xFC\x84\x80\x80\x80\x80",  // six bytes
    Bytes("\xC0\x80", 2),        // overlong NUL
    "\xE0\x80\xAF",              // overlong '/'
    "\xF0\x80\x80\x80",          // overlong, four bytes
    "\xED\xA0\x80",              // U+D800
    "\xED\xBF\xBF",              // U+DFFF
};

constexpr const char* kUtf8Replacement = "\xEF\xBF\xBD";
constexpr const char* kGb18030Replacement = "\x84\x31\xA4\x37";

Bytes Times(const Bytes& text, std::size_t count) {
    Bytes all;
    for (std::size_t n = 0; n < count; ++n) all += text;
    return all;
}

TEST(TextConverter, ReplacesEachByteOfMalformedUtf8) {
    for (const PieceEncoding to : {PieceEncoding::Utf8, PieceEncoding::Gb18030}) {
        const auto converter = TextConverter::Open(TextEncoding::Utf8, to);
        for (const Bytes& malformed : kMalformed) {
            const Bytes source = "a" + malformed + "x";
            ConvertedText out;
            EXPECT_EQ(converter->Convert(reinterpret_cast<const std::uint8_t*>(source.data()),
                                         source.size(), out),
                      malformed.size())
                << source;
            const Bytes replaced = Times(converter->Replacement(), malformed.size());
            EXPECT_EQ(Bytes(out.Data(), out.Size()), "a" + replaced + "x") << source;
        }
    }
}

class ReplacementObserver final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* said = std::get_if<events::CharactersReplaced>(&event)) {
            replaced = said->count;
        }
    }
    std::uint64_t replaced = 0;
};

Bytes ZipEntryBytes(const std::filesystem::path& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY, &error);
    if (!archive) return "no zip";
    Bytes bytes;
    if (zip_file_t* file = zip_fopen(archive, name, 0)) {
        char block[4096];
        for (zip_int64_t got; (got = zip_fread(file, block, sizeof block)) > 0;) {
            bytes.append(block, static_cast<std::size_t>(got));
        }
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

class MalformedUtf8SplitTest : public ::testing::Test {
protected:
    // The text of `source` as its pieces hold it, written as `format` asks:
    // the .txt pieces put together, or an EPUB's one paragraph.
    Bytes Written(const Bytes& source, PieceFormat format, PieceEncoding to) {
        m_out.~TempFolder();
        new (&m_out) TempFolder;
        m_observer.replaced = 0;
        WriteBytes(m_source, source);
        const bool epub = format == PieceFormat::Epub;
        SplitRequest request{m_source,
                             m_out.Prefix(),
                             {epub ? ModeValue{SplitMode::Chapters, INT32_MAX}
                                   : ModeValue{SplitMode::EqualParts, 2}}};
        request.m_nCutAt = epub ? CutAt::Chapter : CutAt::Character;
        request.m_encoding = TextEncoding::Utf8;
        request.m_nPieceEncoding = to;
        request.m_nFormat = format;
        request.m_epub.wholeBook = epub;
        SplitPlan plan;
        if (RunSplit(plan, request, &m_observer).m_nOutcome != SplitOutcome::Completed) {
            return "not split";
        }
        if (!epub) {
            Bytes pieces;
            for (const std::wstring& name : m_out.FileNames())
                pieces += ReadBytes(m_out.Child(name));
            return pieces;
        }
        const Bytes page = ZipEntryBytes(m_out.Path() / "Story.epub", "OEBPS/c00001.xhtml");
        const std::size_t from = page.find("<p>");
        if (from == Bytes::npos) return page;
        return page.substr(from + 3, page.find("</p>", from) - from - 3);
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
    ReplacementObserver m_observer;
};

// At the start of the text, and where it ends just before a block's edge,
// straddles the edge at every byte, or starts at it; text follows in the
// same block, as the system's converter takes malformed bytes in a long
// stretch where it refuses them in a short one.
TEST_F(MalformedUtf8SplitTest, ReplacesEveryByteWhereverTheBlocksEnd) {
    struct Output {
        PieceFormat format;
        PieceEncoding to;
        Bytes replacement;
    };
    const Output outputs[] = {
        {PieceFormat::Text, PieceEncoding::Utf8, kUtf8Replacement},
        {PieceFormat::Text, PieceEncoding::Gb18030, kGb18030Replacement},
        {PieceFormat::Epub, PieceEncoding::Utf8, kUtf8Replacement},
    };
    const Bytes after = Times("b", 300);
    for (const Output& output : outputs) {
        for (const Bytes& malformed : kMalformed) {
            std::vector<std::size_t> leads = {1};
            for (std::size_t before = 0; before <= malformed.size(); ++before) {
                leads.push_back(kSourceBlockSize - before);
            }
            for (const std::size_t length : leads) {
                const Bytes lead(length, 'a');
                const Bytes written =
                    Written(lead + malformed + "x\n" + after + "\n", output.format, output.to);
                Bytes expected = lead + Times(output.replacement, malformed.size()) + "x";
                if (output.format == PieceFormat::Text) expected += "\r\n" + after + "\r\n";
                EXPECT_TRUE(written == expected)
                    << "sequence " << &malformed - kMalformed << " after " << length
                    << " bytes, written as " << static_cast<int>(output.to)
                    << (output.format == PieceFormat::Epub ? " in an EPUB" : "");
                EXPECT_EQ(m_observer.replaced, malformed.size());
            }
        }
    }
}

// A heading is taken from the source's bytes as they stand: in the table of
// contents its malformed bytes are U+FFFD as in the page, not left out.
TEST_F(MalformedUtf8SplitTest, AHeadingKeepsItsMalformedBytesAsReplacements) {
    const Bytes malformed = "\xF4\x90\x80\x80";
    WriteBytes(m_source, "第一章 a" + malformed + "x\n正文\n第二章 b\n正文\n");
    SplitRequest request{m_source, m_out.Prefix(), {ModeValue{SplitMode::Chapters, INT32_MAX}}};
    request.m_nCutAt = CutAt::Chapter;
    request.m_encoding = TextEncoding::Utf8;
    request.m_nFormat = PieceFormat::Epub;
    request.m_epub.wholeBook = true;
    SplitPlan plan;
    ASSERT_EQ(RunSplit(plan, request).m_nOutcome, SplitOutcome::Completed);
    const Bytes shown = "第一章 a" + Times(kUtf8Replacement, malformed.size()) + "x";
    const std::filesystem::path book = m_out.Path() / "Story.epub";
    EXPECT_NE(ZipEntryBytes(book, "OEBPS/nav.xhtml").find(shown), Bytes::npos);
    EXPECT_NE(ZipEntryBytes(book, "OEBPS/toc.ncx").find(shown), Bytes::npos);
}

}  // namespace
}  // namespace quillan
