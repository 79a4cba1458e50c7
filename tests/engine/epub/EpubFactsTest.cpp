// What every book of a split is told: its title, author and language as
// asked or as the book and its file name tell, and its identifier, which
// its text alone decides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "BookTextHash.h"
#include "EpubFacts.h"

namespace quillan {
namespace {

// Changes the variable for the whole process, over a value already there. An empty string leaves
// it set but empty where setenv is used, while _putenv_s removes it, so the "" case below covers a
// different state on each platform.
void SetSourceDate(const char* seconds) {
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", seconds);
#else
    setenv("SOURCE_DATE_EPOCH", seconds, 1);
#endif
}

// Gives SOURCE_DATE_EPOCH back as it was found.
class ScopedSourceDate {
public:
    ScopedSourceDate() {
        // Copied into a string of its own, because the pointer getenv returns may dangle once the
        // variable is set again.
        if (const char* seconds = std::getenv("SOURCE_DATE_EPOCH")) m_saved = seconds;
    }
    ~ScopedSourceDate() {
        if (m_saved) {
            SetSourceDate(m_saved->c_str());
            return;
        }
#ifdef _WIN32
        // An empty value is how _putenv_s removes a variable.
        _putenv_s("SOURCE_DATE_EPOCH", "");
#else
        unsetenv("SOURCE_DATE_EPOCH");
#endif
    }
    // A copy would put the environment back a second time, at the end of its own scope.
    ScopedSourceDate(const ScopedSourceDate&) = delete;
    ScopedSourceDate& operator=(const ScopedSourceDate&) = delete;

private:
    // Empty when the variable was not set, which is kept apart from a variable set to an empty
    // string.
    std::optional<std::string> m_saved;
};

TEST(EpubFacts, TitleAuthorAndLanguageAsAskedElseAsTheBookTells) {
    // One book and what it must be told: the path, front lines, request and text go in, the last
    // three fields are expected, and `what` names the row in a failure.
    struct Case {
        const char* what;
        std::wstring source;
        std::vector<std::string> frontLines;
        EpubRequest asked;
        SourceText text;
        std::string title;
        std::string author;
        std::string language;
    };
    // Fills all three fields, so a value taken from the book instead would show in the rows that
    // use it.
    EpubRequest asked;
    asked.title = "问的书名";
    asked.author = "问的作者";
    asked.language = "en";
    // Control characters are not allowed in XML 1.0, so both fields count as not given. The
    // language stays unset and has to come from the text.
    EpubRequest badlyAsked;
    badlyAsked.title = "\x01\x02";
    badlyAsked.author = "\x03";
    // Rows with several sources for one fact fix their order. In the fifth, the request, the front
    // matter and the file's name each offer a title, and 问的书名 from the request wins; in the third,
    // 《云涌》 from the front matter wins over the stem x.
    const Case cases[] = {
        {"the file's name",
         L"books/风起.txt",
         {},
         {},
         {TextEncoding::Gb18030, ChineseScript::Unknown},
         "风起",
         "",
         "zh-CN"},
        {"the name in 《》 and its author",
         L"books/《风起》作者：张三.txt",
         {},
         {},
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "风起",
         "张三",
         "zh-CN"},
        {"the front matter before the name",
         L"books/x.txt",
         {"《云涌》", "作者：李四"},
         {},
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "云涌",
         "李四",
         "zh-CN"},
        {"Big5 is read in Taiwan",
         L"books/風起.txt",
         {},
         {},
         {TextEncoding::Big5, ChineseScript::Unknown},
         "風起",
         "",
         "zh-TW"},
        {"what is asked comes first",
         L"books/《风起》作者：张三.txt",
         {"《云涌》"},
         asked,
         {TextEncoding::Big5, ChineseScript::Unknown},
         "问的书名",
         "问的作者",
         "en"},
        {"what XML cannot show is left for the stem",
         L"books/风起.txt",
         {},
         badlyAsked,
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "风起",
         "",
         "zh-CN"},
        {"nothing XML can show at all",
         L"books/\x01.txt",
         {},
         badlyAsked,
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "EPUB",
         "",
         "zh-CN"},
        {"the author and title of the file's name",
         L"books/南派三叔-盗墓笔记.txt",
         {},
         {},
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "盗墓笔记",
         "南派三叔",
         "zh-CN"},
        {"the front matter's line of both before the file's name",
         L"books/南派三叔-盗墓笔记.txt",
         {"鬼吹灯◎天下霸唱"},
         {},
         {TextEncoding::Utf8, ChineseScript::Unknown},
         "鬼吹灯",
         "天下霸唱",
         "zh-CN"},
        {"traditional characters in UTF-8 are read in Taiwan",
         L"books/x.txt",
         {},
         {},
         {TextEncoding::Utf8, ChineseScript::Traditional},
         "x",
         "",
         "zh-TW"},
        {"simplified characters in Big5 are read in China",
         L"books/x.txt",
         {},
         {},
         {TextEncoding::Big5, ChineseScript::Simplified},
         "x",
         "",
         "zh-CN"},
        {"the language asked wins over the characters",
         L"books/x.txt",
         {},
         asked,
         {TextEncoding::Utf8, ChineseScript::Traditional},
         "问的书名",
         "问的作者",
         "en"},
    };
    for (const Case& c : cases) {
        SplitRequest request{c.source, L"out/", {kDefaultMode}};
        request.m_epub = c.asked;
        BookChapters book;
        book.frontLines = c.frontLines;
        // The time is handed in as seconds since 1970, so the expected date is fixed: 1700000000
        // is 19675 days, which end at 2023-11-14, and 80000 seconds more, which are 22:13:20.
        const EpubBookFacts facts = FactsOfBook(request, book, c.text, 1700000000);
        EXPECT_EQ(facts.title, c.title) << c.what;
        EXPECT_EQ(facts.author, c.author) << c.what;
        EXPECT_EQ(facts.language, c.language) << c.what;
        EXPECT_EQ(facts.modified, "2023-11-14T22:13:20Z") << c.what;
    }
}

// A conversion between the scripts decides over the source's own characters,
// and the language asked over both.
TEST(EpubFacts, AConversionsScriptDecidesTheLanguageUnlessOneIsAsked) {
    // Traditional by encoding and by characters alike, so the zh-CN expected next can come from
    // the conversion alone.
    const SourceText traditional{TextEncoding::Big5, ChineseScript::Traditional};
    EXPECT_EQ(BookLanguage(std::nullopt, ChineseScript::Simplified, traditional), "zh-CN");
    EXPECT_EQ(BookLanguage(std::nullopt, ChineseScript::Traditional,
                           {TextEncoding::Utf8, ChineseScript::Simplified}),
              "zh-TW");
    EXPECT_EQ(BookLanguage(std::nullopt, std::nullopt, traditional), "zh-TW");
    // The language asked is handed through as it is, even one that is not Chinese.
    EXPECT_EQ(BookLanguage("ja", ChineseScript::Simplified, traditional), "ja");
}

// A date given for reproducible builds decides, as long as it is a number.
TEST(EpubFacts, ModificationTimeIsSourceDateEpochWhenItIsANumber) {
    struct Case {
        const char* epoch;
        bool taken;
    };
    // Refused are an empty value, digits followed by letters, a negative number and one of 19
    // digits. The last would still fit in 64 bits, so the accepted range ends before overflow
    // does.
    const Case cases[] = {{"1700000000", true}, {"0", true},   {"", false},
                          {"12ab", false},      {"-5", false}, {"1234567890123456789", false}};
    // Stands before the loop, so its destructor puts the variable back after the last case has
    // changed it.
    const ScopedSourceDate restored;
    for (const Case& c : cases) {
        SetSourceDate(c.epoch);
        // The source does not exist: its own time is none, 0.
        const std::int64_t time = ModificationTime(L"no-such-source.txt");
        // The expected value is parsed for accepted rows alone; std::stoll would throw on the
        // empty string.
        EXPECT_EQ(time, c.taken ? std::stoll(c.epoch) : 0) << c.epoch;
    }
}

// Starts a new hash for each call and adds the parts in order, so one text can be given in several
// divisions and the results compared.
std::string UrnOf(std::initializer_list<std::string_view> parts) {
    BookTextHash hash;
    for (const std::string_view part : parts) hash.Add(part);
    return hash.Urn();
}

// The identifier follows the text's bytes, however they were handed on.
TEST(BookTextHash, TheSameTextGivesTheSameIdentifierAndAnotherAnother) {
    const std::string whole = UrnOf({"第一章 风起\n内容\n"});
    // Where one part ends and the next begins must leave no trace in the hash, and neither must an
    // empty part.
    EXPECT_EQ(UrnOf({"第一章 ", "风起\n", "内容\n"}), whole);
    EXPECT_EQ(UrnOf({"", "第一章 风起\n内容\n", ""}), whole);
    // Each differs from the whole in one way: a newline more, an end cut off, another chapter
    // number, no text, or a lone newline.
    const std::string others[] = {UrnOf({"第一章 风起\n内容\n\n"}), UrnOf({"第一章 风起\n内"}),
                                  UrnOf({"第二章 风起\n内容\n"}), UrnOf({}), UrnOf({"\n"})};
    for (const std::string& other : others) EXPECT_NE(other, whole);
    EXPECT_NE(UrnOf({}), UrnOf({"\n"}));
    EXPECT_TRUE(whole.starts_with("urn:uuid:")) << whole;
}

}  // namespace
}  // namespace quillan
