// The launcher's verbs and error texts and the picker's placement and path rules.
#include "shell/FolderPicker.h"
#include "shell/ShellOpen.h"

#include <gtest/gtest.h>

using namespace knv;

// Only the word "explore", in any letter case, becomes the verb, and the document is then the
// file. Another name is a program to open, with the document as its parameter, so "EXPLORER", one
// letter longer, counts as a program. With no program the document itself is opened.
TEST(ShellRequest, VerbFileAndParametersFollowTheProgramArgument) {
    struct Case {
        const char* program;
        TShellRequest expected;
    };
    const Case cases[] = {
        {"explore", {"explore", "C:\\Data", ""}},
        {"Explore", {"explore", "C:\\Data", ""}},
        {"EXPLORE", {"explore", "C:\\Data", ""}},
        {"notepad.exe", {"open", "notepad.exe", "C:\\Data"}},
        {"EXPLORER", {"open", "EXPLORER", "C:\\Data"}},
        {"", {"open", "C:\\Data", ""}},
    };
    for (const Case& c : cases) {
        TShellRequest r = ShellRequestFor("C:\\Data", c.program);
        EXPECT_EQ(r.Verb, c.expected.Verb) << c.program;
        EXPECT_EQ(r.File, c.expected.File) << c.program;
        EXPECT_EQ(r.Parameters, c.expected.Parameters) << c.program;
    }
}

// Some texts carry the file name and some do not, and the line break before it is part of the
// text. Codes without a text of their own, here 1, 12 and -5, fall back to the general message,
// which ends in the number.
TEST(ShellErrorText, EveryCodeGivesItsExactText) {
    const std::string f = "KNVUtil_help.html";
    struct Case {
        int code;
        std::string text;
    };
    const Case cases[] = {
        {0, "System out of memory"},
        {2, "File Not Found: \r\nKNVUtil_help.html"},
        {3, "Path Not Found \r\nKNVUtil_help.html"},
        {5, "Access Denied: \r\nKNVUtil_help.html"},
        {8, "Not enough memory"},
        {11, "EXE File is corrupted \r\nKNVUtil_help.html"},
        {26, "Sharing violation"},
        {27, "File Association Incomplete or Invalid for file: \r\nKNVUtil_help.html"},
        {28, "DDE Request Timed Out"},
        {29, "DDE transaction failed"},
        {30, "DDE is busy"},
        {31, "No known application for this file: \r\nKNVUtil_help.html"},
        {32, "DLL Not Found"},
        {1, "Error opening file: \r\nKNVUtil_help.html. RC=1"},
        {12, "Error opening file: \r\nKNVUtil_help.html. RC=12"},
        {-5, "Error opening file: \r\nKNVUtil_help.html. RC=-5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellErrorText(c.code, f), c.text) << c.code;
}

TEST(ShellOpenWith, SuccessFailureAndTheMessageFlag) {
    struct Case {
        // Results above 32 mean success, as with ShellExecute: 33 gives "OK", while 32 is still an
        // error with its own text.
        std::intptr_t result;
        bool show;
        std::string expected;
        // Number of messages expected: one when the launch fails and show is true, otherwise none.
        // The returned text is the same either way.
        int shown;
    };
    const Case cases[] = {
        {33, true, "OK", 0},
        {42, false, "OK", 0},
        {2, false, "File Not Found: \r\nhelp.html", 0},
        {2, true, "File Not Found: \r\nhelp.html", 1},
        {32, true, "DLL Not Found", 1},
        // A result whose low 32 bits are negative counts as a failure.
        {static_cast<std::intptr_t>(-1), true, "Error opening file: \r\nhelp.html. RC=-1", 1},
    };
    for (const Case& c : cases) {
        TShellRequest seen;
        std::vector<std::string> messages;
        // Launcher and message display are both passed in, so the test starts no process and opens
        // no box; it records the request and the messages instead.
        std::string r = ShellOpenWith(
            [&](const TShellRequest& req) {
                seen = req;
                return c.result;
            },
            [&](const std::string& m) { messages.push_back(m); }, "help.html", "", c.show);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(static_cast<int>(messages.size()), c.shown);
        if (c.shown) {
            EXPECT_EQ(messages[0], c.expected);
        }
        EXPECT_EQ(seen.File, "help.html");
    }
}

// With a program given, the request's file is "editor.exe" and "notes.txt" is only its parameter,
// yet the error text must name the document. The empty message callback is enough because show is
// false.
TEST(ShellOpenWith, FailureWithProgramNamesTheFileNotTheProgram) {
    std::string r = ShellOpenWith([](const TShellRequest&) { return std::intptr_t{2}; }, {},
                                  "notes.txt", "editor.exe", false);
    EXPECT_EQ(r, "File Not Found: \r\nnotes.txt");
}

// Half the screen minus half the dialog, each in whole numbers: for 1024 and 451 that is 512 - 225
// = 287, for 768 and 317 it is 384 - 158 = 226.
TEST(FolderPicker, CentredPositionHalvesEachQuantity) {
    struct Case {
        int sw, sh, dw, dh, x, y;
    };
    const Case cases[] = {
        {1024, 768, 451, 317, 287, 226},
        {1280, 1024, 451, 317, 415, 354}, // not 414: each half is truncated on its own
        {800, 600, 1000, 700, -100, -50}, // larger than the screen: negative, not clamped
        {1, 1, 3, 3, -1, -1},
    };
    for (const Case& c : cases) {
        TPoint2 p = CenteredPosition(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(p.X, c.x);
        EXPECT_EQ(p.Y, c.y);
    }
}

TEST(FolderPicker, ResultAlwaysEndsInABackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Data", "C:\\Data\\"},       {"C:\\", "C:\\"},
        {"D:\\Records", "D:\\Records\\"}, {"", "\\"},
        {"C:\\Data\\", "C:\\Data\\"},
    };
    for (const auto& [in, out] : cases) {
        // The function edits its argument in place, so each case works on a copy.
        std::string s = in;
        EnsureTrailingBackslash(s);
        EXPECT_EQ(s, out);
    }
}

// The cut comes before the trim: "junk" behind the NUL is dropped first, then the leading blank
// and the tab, which by then is the last character, go too. Trimming first would leave the tab in
// the path.
TEST(FolderPicker, ShellBufferIsCutAtNulAndTrimmed) {
    char buf[16] = " C:\\Data\t\0junk";
    EXPECT_EQ(PathFromShellBuffer(buf, sizeof buf), "C:\\Data");
    char full[4] = {'A', 'B', ' ', 'C'}; // no NUL at all: the whole buffer
    EXPECT_EQ(PathFromShellBuffer(full, sizeof full), "AB C");
    // Cut at the NUL, this leaves a blank and a control character; both are trimmed, so the result
    // is empty and the "x" is not seen.
    char blank[4] = {' ', '\x01', '\0', 'x'};
    EXPECT_EQ(PathFromShellBuffer(blank, sizeof blank), "");
}
