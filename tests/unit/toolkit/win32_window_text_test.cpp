// Window texts and widened texts: the exact bytes of the text, never the upper bound of its
// length, and double-byte characters widened as one character each.
#include "toolkit/win32/WindowText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace knv::win32;

namespace {

TEST(WindowText, IsTheTextExactly) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    const std::vector<std::string> texts = {"", "a", "Census 1900", "M\xFCller, Caf\xE9",
                                            std::string(300, 'x')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(SetWindowTextA(edit, text.c_str()));
        EXPECT_EQ(WindowText(edit), text);
    }
    DestroyWindow(edit);
}

// Shift-JIS (932): a lead byte and its trail byte are one character, single bytes are their own.
TEST(WindowText, WidensDoubleByteCharactersAsOne) {
    struct {
        const char* ansi;
        UINT codePage;
        std::wstring wide;
    } cases[] = {
        {"", 932, L""},
        {"abc", 932, L"abc"},
        {"\x82\xA0\x82\xA2", 932, L"\u3042\u3044"},
        {"a\x93\xFA"
         "b",
         932, L"a\u65E5b"},
        {"\xB1", 932, L"\uFF71"}, // a single-byte katakana
        {"Caf\xE9", 1252, L"Caf\u00E9"},
        {"\xA3\xF3"
         "d\x9F",
         1250, L"\u0141\u00F3d\u017A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ansi) + " in " + std::to_string(c.codePage));
        EXPECT_EQ(Widen(c.ansi, c.codePage), c.wide);
    }
}

} // namespace
