// How the title's notice breaks a long text, on the headless backend, where a
// byte is half the font's size wide (a Japanese character 16 pixels at 16).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestServices.h"
#include "objects/Obj_Notice.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

namespace {

std::vector<std::string> Wrapped(const std::string& utf8, int maxWidth) {
    const int font = CreateFontToHandle(nullptr, 16, 2, 0, -1, -1, 0, -1, -1);
    std::vector<std::string> lines;
    for (const std::string& line : WrapNoticeText(TestCanvas(), Utf8ToCp932(utf8), font, maxWidth))
        lines.push_back(Cp932ToUtf8(line));
    DeleteFont(font);
    return lines;
}

TEST(NoticeText, BreaksWhereALineMayEndAndCutsOnlyWhatTwoLinesCannotHold) {
    TestServices services;
    const struct {
        const char* text;
        int maxWidth;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {}},
        {"Score board: rank 3 of 10", 200, {"Score board: rank 3 of 10"}},  // exactly fits
        // The most even pair at spaces; the space itself goes.
        {"aaaa bbbb cccc", 80, {"aaaa", "bbbb cccc"}},
        {"aa  bbbbbb", 64, {"aa", "bbbbbb"}},
        // A file's name, then why: at the space after its colon rather than inside the Japanese.
        {"file.rpy: リプレイファイルではありません", 250, {"file.rpy:", "リプレイファイルではありません"}},
        // After the comma rather than in the even middle.
        {"あいう、えおかきくけこ", 120, {"あいう、", "えおかきくけこ"}},
        // Between any two Japanese characters, but no line starts with a long vowel or a small kana.
        {"アイウエーオカ", 64, {"アイウ", "エーオカ"}},
        {"あいうえっおか", 64, {"あいう", "えっおか"}},
        // Too long for two lines: the second ends in "...", never half a character.
        {"あいうえおかきくけこさしすせそ", 64, {"あいうえ", "おか..."}},
        // One word longer than a line is cut where it fills it.
        {"abcdefghijkl", 40, {"abcde", "fg..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Wrapped(c.text, c.maxWidth), c.lines);
    }
}

}  // namespace
