// Settings written back: one value changed in place, every other byte of the
// player's file kept, and the file replaced whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/TempWorkDir.h"

namespace {

namespace fs = std::filesystem;

TEST(UpdateSettingTextTest, ChangesOnlyTheValueOrAddsTheKeyWhereTheReaderFindsIt) {
    struct Case {
        const char* before;
        const char* after;  // with [DISPLAY] fullscreen set to 0
    } cases[] = {
        // the value only: spaces, the comment after it and the line ends stay
        {"[DISPLAY]\r\nfullscreen = 1   ; asked at start\r\nwidth=800\r\n",
         "[DISPLAY]\r\nfullscreen = 0   ; asked at start\r\nwidth=800\r\n"},
        {"\xEF\xBB\xBF[display]\nFullScreen=1\n", "\xEF\xBB\xBF[display]\nFullScreen=0\n"},      // names in any case
        {"[DISPLAY]\nfullscreen=1\nfullscreen=1\n", "[DISPLAY]\nfullscreen=0\nfullscreen=1\n"},  // the first one
        {"[DISPLAY]\nfullscreen=\n", "[DISPLAY]\nfullscreen=0\n"},
        {"[DISPLAY]\nfullscreen=yes please\n", "[DISPLAY]\nfullscreen=0\n"},  // a value of words is one value
        {"  [ DISPLAY ]  \r  fullscreen\t=\t1\r", "  [ DISPLAY ]  \r  fullscreen\t=\t0\r"},  // lone CR ends a line
        // a section given twice reads as one: its first key is in the second block
        {"[DISPLAY]\nwidth=1\n[VOLUME]\nfullscreen=1\n[DISPLAY]\nfullscreen=1\n",
         "[DISPLAY]\nwidth=1\n[VOLUME]\nfullscreen=1\n[DISPLAY]\nfullscreen=0\n"},
        // commented out or in another section: not the key; added after the section's last key
        {"[DISPLAY]\n;fullscreen=1\nwidth=800\n# fullscreen=1\n\n[VOLUME]\nfullscreen=1\n",
         "[DISPLAY]\n;fullscreen=1\nwidth=800\nfullscreen=0\n# fullscreen=1\n\n[VOLUME]\nfullscreen=1\n"},
        {"[DISPLAY]\r\nwidth=800", "[DISPLAY]\r\nwidth=800\r\nfullscreen=0\r\n"},  // no line end at the end
        {"[DISPLAY]\n", "[DISPLAY]\nfullscreen=0\n"},
        // no such section: added at the end, after a blank line, with the file's line ends
        {"; mine\r\n[GAUGE_COLOR]\r\nmain_r=1",
         "; mine\r\n[GAUGE_COLOR]\r\nmain_r=1\r\n\r\n[DISPLAY]\r\nfullscreen=0\r\n"},
        {"", "[DISPLAY]\nfullscreen=0\n"},
        {"[DISPLAY", "[DISPLAY\n\n[DISPLAY]\nfullscreen=0\n"},  // no closing bracket: no section
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateSettingText(c.before, "DISPLAY", "fullscreen", "0"), c.after) << c.before;
}

class SettingsFileTest : public ::testing::Test {
protected:
    static void Write(const std::string& text) { std::ofstream("zelm.ini", std::ios::binary) << text; }
    static std::string Read() {
        std::ifstream in("zelm.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TempWorkDir workDir{"zelm-settings"};
};

TEST_F(SettingsFileTest, WritingKeepsThePlayersFileByteForByteAndReadsBack) {
    const std::string mine =
        "; my settings\r\n"
        "[GAUGE_COLOR]\r\n"
        "main_r = 200   ; a redder gauge\r\n"
        "\r\n"
        "[VOLUME]\r\n"
        "music=40\r\n"
        "unknown_key=kept\r\n"
        "\r\n"
        "[MINE]\r\n"
        "anything=at all\r\n";
    Write(mine);
    const std::string changed =
        "; my settings\r\n[GAUGE_COLOR]\r\nmain_r = 200   ; a redder gauge\r\n\r\n"
        "[VOLUME]\r\nmusic=40\r\nunknown_key=kept\r\nmute=1\r\n\r\n[MINE]\r\nanything=at all\r\n"
        "\r\n[DISPLAY]\r\nfullscreen=0\r\n";
    ASSERT_EQ(WriteSettings({{"VOLUME", "mute", "1"}, {"DISPLAY", "fullscreen", "0"}}, ".\\zelm.ini"), 0);
    EXPECT_EQ(Read(), changed);
    EXPECT_EQ(ReadSetting("VOLUME", "mute", 0, ".\\zelm.ini"), 1);
    EXPECT_EQ(ReadSetting("volume", "MUSIC", 0, ".\\zelm.ini"), 40);
    EXPECT_EQ(ReadSetting("GAUGE_COLOR", "main_r", 0, ".\\zelm.ini"), 200);
    EXPECT_FALSE(fs::exists("zelm.ini.tmp"));

    // Setting them back changes those two lines only.
    ASSERT_EQ(WriteSettings({{"VOLUME", "mute", "0"}, {"DISPLAY", "fullscreen", "1"}}, ".\\zelm.ini"), 0);
    std::string back = changed;
    back.replace(back.find("mute=1"), 6, "mute=0");
    back.replace(back.find("fullscreen=0"), 12, "fullscreen=1");
    EXPECT_EQ(Read(), back);
}

TEST_F(SettingsFileTest, AMissingFileIsMadeAndAFailedWriteLeavesTheOldFile) {
    ASSERT_EQ(WriteSettings({{"VOLUME", "mute", "1"}}, ".\\zelm.ini"), 0);
    EXPECT_EQ(Read(), "[VOLUME]\nmute=1\n");

    // The temporary file cannot be made (a folder has its name), also not by root.
    fs::create_directory("zelm.ini.tmp");
    EXPECT_EQ(WriteSettings({{"VOLUME", "mute", "0"}}, ".\\zelm.ini"), -1);
    EXPECT_EQ(Read(), "[VOLUME]\nmute=1\n");
}

}  // namespace
