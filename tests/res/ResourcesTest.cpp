// The resources linked into the program, read back as the system reads them:
// the dialog templates control by control, the icon group, the strings, the
// version record and the manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrameworkIds.h"
#include "resource.h"

namespace {

// Sublanguage 2 shifted left by ten bits plus primary language 4 gives 0x0804, the number that
// returns in the version record's key and translation.
constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The bytes of a resource of this program in one language; empty if absent.
std::string ResourceBytes(LPCWSTR type, LPCWSTR name, WORD language) {
    // A null name means the executable of this process, so the resources must be linked into the
    // test program itself.
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceExW(module, type, name, language);
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(module, found));
    // The size is passed along because resource data is full of zero bytes. The result is a copy,
    // and the resource memory needs no release.
    return std::string(static_cast<const char*>(data), SizeofResource(module, found));
}

// Reads a dialog template front to back.
class TemplateReader {
public:
    explicit TemplateReader(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Reads one value and moves on by its size. Past the end it yields zero and still moves on, so
    // a template cut short shows up as wrong values, not as a read outside the buffer. The copy by
    // memcpy allows values at any alignment.
    template <class T>
    T Take() {
        T value{};
        if (m_nAt + sizeof(T) <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_nAt, sizeof(T));
        m_nAt += sizeof(T);
        return value;
    }
    // A name or a number: a number is shown as "#n".
    std::wstring TakeNameOrOrdinal() {
        const auto first = Take<WORD>();
        // The word 0xFFFF announces a number in the next word: FFFF 0080 becomes "#128".
        if (first == 0xFFFF) return L"#" + std::to_wstring(Take<WORD>());
        std::wstring text;
        // The closing zero is consumed as well. A first word of zero gives an empty text, and the
        // zeros Take returns past the end stop the loop too.
        for (WORD c = first; c != 0; c = Take<WORD>()) text += static_cast<wchar_t>(c);
        return text;
    }
    // Rounds up to a multiple of four: 26 becomes 28, and 28 stays.
    void AlignToDword() { m_nAt = (m_nAt + 3) & ~std::size_t{3}; }

private:
    std::string m_bytes;
    std::size_t m_nAt = 0;
};

// The tables below fill this by position, so the order of the members must stay as it is.
// Positions and sizes are in dialog units.
struct Control {
    DWORD m_nExStyle;
    DWORD m_nStyle;
    short m_x, m_y, m_cx, m_cy;
    int m_nId;
    std::wstring m_strClass;
    std::wstring m_strText;
    // Compares every member, so one comparison covers a whole control.
    bool operator==(const Control&) const = default;
};

// GoogleTest finds this by its name and argument type when a comparison fails. The text is given
// only by its length, since narrowing Chinese characters would garble them.
void PrintTo(const Control& c, std::ostream* out) {
    *out << "id " << c.m_nId << " style 0x" << std::hex << c.m_nStyle << " ex 0x" << c.m_nExStyle
         << std::dec << " at " << c.m_x << "," << c.m_y << " " << c.m_cx << "x" << c.m_cy
         << " class " << std::string(c.m_strClass.begin(), c.m_strClass.end()) << " text of "
         << c.m_strText.size() << " characters";
}

struct DialogTemplate {
    DWORD m_nHelpId, m_nExStyle, m_nStyle;
    short m_x, m_y, m_cx, m_cy;
    std::wstring m_strMenu, m_strClass, m_strCaption;
    WORD m_nPointSize, m_nWeight;
    BYTE m_bItalic, m_nCharset;
    std::wstring m_strFont;
    std::vector<Control> m_controls;
};

// Class ordinals of the predefined controls, by name.
std::wstring ClassName(std::wstring name) {
    // The numbers are 0x80, 0x81 and 0x82 in the template. Any other number passes through as it
    // is.
    if (name == L"#128") return L"BUTTON";
    if (name == L"#129") return L"EDIT";
    if (name == L"#130") return L"STATIC";
    // Window class names ignore case, so they are brought to one spelling before comparing.
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    return name;
}

// The calls follow the template's layout field by field; moving or dropping one shifts everything
// after it. A missing resource reads as zeros, which fails the first two expectations and leaves
// no controls.
DialogTemplate ReadTemplate(int id) {
    TemplateReader reader(ResourceBytes(RT_DIALOG, MAKEINTRESOURCEW(id), kChinesePrc));
    DialogTemplate dialog{};
    EXPECT_EQ(reader.Take<WORD>(), 1) << "extended template";
    EXPECT_EQ(reader.Take<WORD>(), 0xFFFF) << "extended template";
    dialog.m_nHelpId = reader.Take<DWORD>();
    dialog.m_nExStyle = reader.Take<DWORD>();
    dialog.m_nStyle = reader.Take<DWORD>();
    // The number of controls stands between the style and the position. It drives the loop below
    // and is not kept.
    const auto count = reader.Take<WORD>();
    dialog.m_x = reader.Take<short>();
    dialog.m_y = reader.Take<short>();
    dialog.m_cx = reader.Take<short>();
    dialog.m_cy = reader.Take<short>();
    dialog.m_strMenu = reader.TakeNameOrOrdinal();
    dialog.m_strClass = reader.TakeNameOrOrdinal();
    dialog.m_strCaption = reader.TakeNameOrOrdinal();
    // The font fields are there only when the style holds DS_SETFONT (0x40), as the styles of both
    // dialogs do.
    dialog.m_nPointSize = reader.Take<WORD>();
    dialog.m_nWeight = reader.Take<WORD>();
    dialog.m_bItalic = reader.Take<BYTE>();
    dialog.m_nCharset = reader.Take<BYTE>();
    dialog.m_strFont = reader.TakeNameOrOrdinal();
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary, while the texts before it may end two bytes
        // short of one.
        reader.AlignToDword();
        Control control{};
        EXPECT_EQ(reader.Take<DWORD>(), 0u) << "help id of control " << i;
        control.m_nExStyle = reader.Take<DWORD>();
        control.m_nStyle = reader.Take<DWORD>();
        control.m_x = reader.Take<short>();
        control.m_y = reader.Take<short>();
        control.m_cx = reader.Take<short>();
        control.m_cy = reader.Take<short>();
        // The extended form stores ids in 32 bits, so the -1 of labels comes back as -1.
        control.m_nId = reader.Take<int>();
        control.m_strClass = ClassName(reader.TakeNameOrOrdinal());
        control.m_strText = reader.TakeNameOrOrdinal();
        // The loop goes straight on to the next control, so this must be 0 for the following reads
        // to line up.
        EXPECT_EQ(reader.Take<WORD>(), 0) << "creation data of control " << i;
        dialog.m_controls.push_back(control);
    }
    return dialog;
}

TEST(MainDialogTemplate, HasItsCaptionSizeAndStyles) {
    const DialogTemplate dialog = ReadTemplate(IDD_MAIN_DIALOG);
    // WS_POPUP, WS_VISIBLE, WS_CAPTION and WS_SYSMENU make 0x90C80000; DS_MODALFRAME (0x80) and
    // DS_SETFONT (0x40) add the C0.
    EXPECT_EQ(dialog.m_nStyle, 0x90C800C0u);
    // WS_EX_APPWINDOW (0x40000) with WS_EX_ACCEPTFILES (0x10), which lets files be dropped on the
    // dialog.
    EXPECT_EQ(dialog.m_nExStyle, 0x00040010u);
    EXPECT_EQ(dialog.m_nHelpId, 0u);
    EXPECT_EQ(dialog.m_x, 0);
    EXPECT_EQ(dialog.m_y, 0);
    EXPECT_EQ(dialog.m_cx, 235);
    EXPECT_EQ(dialog.m_cy, 223);
    EXPECT_EQ(dialog.m_strMenu, L"");
    EXPECT_EQ(dialog.m_strClass, L"");
    EXPECT_EQ(dialog.m_strCaption, L"Quillan");
    EXPECT_EQ(dialog.m_nPointSize, 10);
    EXPECT_EQ(dialog.m_nWeight, 400);
    EXPECT_EQ(dialog.m_bItalic, 0);
    // GB2312_CHARSET.
    EXPECT_EQ(dialog.m_nCharset, 134);
    EXPECT_EQ(dialog.m_strFont, L"宋体");
}

// The order matters as well as the content: it sets the tab order and the radio groups. 1004
// carries WS_GROUP (0x20000) and opens a group; 1005 and 1006 follow without it and so belong to
// the same choice. The edit fields with 0x2000 (ES_NUMBER) take digits only.
TEST(MainDialogTemplate, HasEveryControlInTemplateOrder) {
    const std::vector<Control> expected = {
        {0, 0x50010000, 175, 22, 38, 15, 1001, L"BUTTON", L"浏览"},
        {0, 0x50010000, 175, 44, 38, 15, 1003, L"BUTTON", L"浏览"},
        {0, 0x50810080, 52, 22, 114, 15, 1000, L"EDIT", L""},
        {0, 0x50812080, 100, 117, 52, 15, 1008, L"EDIT", L""},
        {0, 0x50812080, 100, 96, 52, 15, 1007, L"EDIT", L""},
        {0, 0x50810080, 52, 44, 114, 15, 1002, L"EDIT", L""},
        {0, 0x50010000, 30, 184, 50, 16, 1, L"BUTTON", L"分割"},
        {0, 0x50010000, 153, 184, 50, 16, 2, L"BUTTON", L"退出"},
        {0, 0x50020000, 12, 24, 36, 13, -1, L"STATIC", L"TXT文件："},
        {0, 0x50020000, 13, 48, 37, 12, -1, L"STATIC", L"输出路径："},
        {0, 0x50000007, 37, 82, 159, 81, -1, L"BUTTON", L"分割方式"},
        {0, 0x50020009, 49, 96, 46, 10, 1004, L"BUTTON", L"固定大小"},
        {0, 0x50000009, 49, 119, 46, 10, 1005, L"BUTTON", L"平均分割"},
        {0, 0x50000009, 49, 140, 46, 10, 1006, L"BUTTON", L"每个文件"},
        {0, 0x50812080, 100, 138, 52, 15, 1009, L"EDIT", L""},
        {0, 0x50020000, 160, 100, 23, 13, -1, L"STATIC", L"KB"},
        {0, 0x50020000, 160, 118, 24, 11, -1, L"STATIC", L"等分"},
        {0, 0x50020000, 160, 140, 24, 10, -1, L"STATIC", L"汉字"},
    };
    EXPECT_EQ(ReadTemplate(IDD_MAIN_DIALOG).m_controls, expected);
}

TEST(AboutBoxTemplate, HasItsWindowAndControls) {
    const DialogTemplate dialog = ReadTemplate(IDD_ABOUTBOX);
    // The main dialog's style without WS_VISIBLE (0x10000000).
    EXPECT_EQ(dialog.m_nStyle, 0x80C800C0u);
    EXPECT_EQ(dialog.m_nExStyle, 0u);
    EXPECT_EQ(dialog.m_cx, 216);
    EXPECT_EQ(dialog.m_cy, 73);
    EXPECT_EQ(dialog.m_x, 0);
    EXPECT_EQ(dialog.m_y, 0);
    EXPECT_EQ(dialog.m_strCaption, L"关于 Quillan");
    EXPECT_EQ(dialog.m_nPointSize, 9);
    EXPECT_EQ(dialog.m_nWeight, 0);
    EXPECT_EQ(dialog.m_nCharset, 1);
    EXPECT_EQ(dialog.m_strFont, L"宋体");
    // Stops the test here on a wrong count, since the controls are then taken by index.
    ASSERT_EQ(dialog.m_controls.size(), 4u);
    // With SS_ICON (3) in the style, the text names an icon resource, here number 128.
    const Control icon{0, 0x50000003, 11, 17, 21, 21, -1, L"STATIC", L"#128"};
    EXPECT_EQ(dialog.m_controls[0], icon);
    const Control name{0, 0x50020080, 40, 10, 119, 8, -1, L"STATIC", L"Quillan 1.0 版"};
    EXPECT_EQ(dialog.m_controls[1], name);
    Control credit = dialog.m_controls[2];
    // Of the credit's wording only the two line feeds, hence three lines, are pinned. The text is
    // then cleared so that the other members can be compared in one go.
    EXPECT_EQ(std::count(credit.m_strText.begin(), credit.m_strText.end(), L'\n'), 2);
    credit.m_strText.clear();
    const Control creditPlace{0, 0x50020000, 38, 23, 131, 39, -1, L"STATIC", L""};
    EXPECT_EQ(credit, creditPlace);
    const Control ok{0, 0x50030001, 154, 7, 50, 16, 1, L"BUTTON", L"确定"};
    EXPECT_EQ(dialog.m_controls[3], ok);
}

TEST(IconGroup, HoldsNineImagesBySizeAndColours) {
    const std::string group =
        ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME), kChinesePrc);
    ASSERT_GE(group.size(), 6u);
    WORD count = 0;
    // The header is three words, reserved, type and count, so the count is at offset 4.
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(count, 9);
    // Nine entries of 14 bytes after the 6-byte header make 132 bytes.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    const int sizes[] = {48, 32, 16};
    const int bits[] = {4, 8, 24};
    // Sizes change fastest, colours slowest: image 4 has size sizes[1] = 32 and depth bits[1] = 8.
    for (int i = 0; i < 9; ++i) {
        const char* entry = group.data() + 6 + 14 * i;
        WORD bitCount = 0;
        // Width, height, colour count and a reserved byte, then the planes word, come before the
        // bit count.
        std::memcpy(&bitCount, entry + 6, 2);
        EXPECT_EQ(static_cast<unsigned char>(entry[0]), sizes[i % 3]) << "image " << i;
        EXPECT_EQ(static_cast<unsigned char>(entry[1]), sizes[i % 3]) << "image " << i;
        EXPECT_EQ(bitCount, bits[i / 3]) << "image " << i;
    }
}

TEST(StringTable, HoldsTheAboutItemAndTheFrameworkTexts) {
    const std::pair<UINT, const wchar_t*> strings[] = {
        {IDS_ABOUTBOX, L"关于 Quillan(&A)..."},
        {IDS_NO_ERROR_MESSAGE, L"No error message is available."},
        {IDS_OUT_OF_MEMORY, L"Out of memory."},
        {IDS_FAILED_TO_LAUNCH_HELP, L"Failed to launch help."},
        {IDS_INTERNAL_ERROR, L"Internal application error."},
        {IDS_COMMAND_FAILED, L"Command failed."},
    };
    for (const auto& [id, text] : strings) {
        // Zeroed, so a string that fails to load compares as empty.
        wchar_t loaded[128] = {};
        LoadStringW(GetModuleHandleW(nullptr), id, loaded, 128);
        EXPECT_STREQ(loaded, text) << id;
        // Strings are stored in blocks of 16, numbered from 1: id 100 would be in block 100 / 16 +
        // 1 = 7. LoadStringW takes no language, so this second look makes sure that the block
        // exists in Chinese.
        const UINT block = id / 16 + 1;
        EXPECT_FALSE(ResourceBytes(RT_STRING, MAKEINTRESOURCEW(block), kChinesePrc).empty()) << id;
    }
    wchar_t title[8] = {};
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 0xE000, title, 8), 0)
        << "no application title";
}

TEST(VersionRecord, HasEveryKeyAndValue) {
    const std::string record = ResourceBytes(RT_VERSION, MAKEINTRESOURCEW(1), kChinesePrc);
    ASSERT_FALSE(record.empty());
    std::string copy = record;  // VerQueryValue may write into the block
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path gives the fixed part. The pointers returned here and below lead into `copy`,
    // which must stay alive and unmoved while they are used.
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit numbers, the higher first: 1.0 here and 0.1 in the next make
    // 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);
    // A null value means that the key must be there but its text is not compared.
    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"FileDescription", L"Quillan"},  {L"FileVersion", L"1.0.0.1"},
        {L"InternalName", L"Quillan.exe"}, {L"OriginalFilename", L"Quillan.exe"},
        {L"ProductName", L"Quillan"},      {L"ProductVersion", L"1.0.0.1"},
        {L"CompanyName", nullptr},         {L"LegalCopyright", nullptr},
    };
    for (const auto& [key, value] : values) {
        wchar_t* text = nullptr;
        // The key is language 0804 followed by code page 03a8, which is 936.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\080403a8\\") + key;
        ASSERT_TRUE(
            VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
            << std::string(path.begin(), path.end());
        if (value != nullptr) {
            EXPECT_STREQ(text, value);
        }
    }
    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The same pair as in the key above, read as one number: the language is in the low word, the
    // code page in the high one.
    EXPECT_EQ(*translation, 0x03A80804u);
}

TEST(Manifest, AsksForCommonControls6OfTheBuiltArchitecture) {
    // The manifest is stored under US English, unlike the other resources read here.
    const std::string manifest =
        ResourceBytes(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, kEnglishUs);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(R"(manifestVersion="1.0")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(version="6.0.0.0")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(publicKeyToken="6595b64144ccf1df")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(language="*")"), std::string::npos);
#if defined(_M_X64) || defined(__x86_64__)
    EXPECT_NE(manifest.find(R"(processorArchitecture="amd64")"), std::string::npos);
#endif
    // The closing quote is part of the search, so an architecture attribute ending in x86 is
    // caught.
    EXPECT_EQ(manifest.find("x86\""), std::string::npos);
    // The manifest must not ask for an execution level.
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos);
}

}  // namespace
