// The player's bindings in zelm.ini's [KEYS]: read back as written, the
// player's comments and lines kept, a damaged or refused line leaving its
// action at the defaults with a sentence for the log, and today's files
// left as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Settings.h"
#include "support/TestServices.h"

// Named: the unity build puts the tests of a folder in one unit.
namespace keybindingssettingstest {

void WriteIni(const std::string& text) { std::ofstream("zelm.ini", std::ios::binary) << text; }

std::string ReadIni() {
    std::ifstream in("zelm.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr int kQ = 0x10, kF = 0x21;

TEST(KeyBindingsSettingsTest, ChangedActionsAreWrittenInPlaceAndReadBack) {
    TestServices services;
    const Files& files = TheRun().platform->GameFiles();
    const std::string players =
        "; my settings\r\n[VOLUME]\r\nmusic=40   ; quieter\r\n\r\n[KEYS]\r\n"
        "; pause on F\r\npause=P,pad:Start ; mine\r\n";
    WriteIni(players);
    std::vector<std::string> problems;
    Bindings inFile = ReadKeyBindings(files, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(inFile, Bindings()) << "a line holding the defaults";

    Bindings now = inFile;
    ASSERT_TRUE(now.Bind(Action::TurnClockwise, BoundInput::Key(kQ)).Done());
    ASSERT_TRUE(now.Bind(Action::Pause, BoundInput::Key(kF)).Done());
    ASSERT_TRUE(WriteKeyBindings(files, inFile, now));
    EXPECT_EQ(inFile, now);
    EXPECT_EQ(ReadIni(),
              "; my settings\r\n[VOLUME]\r\nmusic=40   ; quieter\r\n\r\n[KEYS]\r\n"
              "; pause on F\r\npause=F,pad:Start ; mine\r\nturn_clockwise=Q,pad:B\r\n");
    EXPECT_EQ(ReadKeyBindings(files, &problems), now);
    EXPECT_TRUE(problems.empty());

    // Back to the defaults: the lines there say so; nothing else is touched.
    now.ResetAll();
    ASSERT_TRUE(WriteKeyBindings(files, inFile, now));
    EXPECT_EQ(ReadIni(), players + "turn_clockwise=X,K,pad:B\r\n");
    EXPECT_EQ(ReadKeyBindings(files, &problems), Bindings());
}

TEST(KeyBindingsSettingsTest, TodaysFilesStayAsTheyAre) {
    TestServices services;
    const Files& files = TheRun().platform->GameFiles();
    for (const char* text : {"", "[DISPLAY]\nfullscreen=0\n"}) {
        SCOPED_TRACE(text);
        WriteIni(text);
        Bindings inFile = ReadKeyBindings(files, nullptr);
        Bindings now = inFile;
        ASSERT_TRUE(now.Bind(Action::Mute, BoundInput::Key(0x32)).Done());  // M again: no change
        ASSERT_TRUE(WriteKeyBindings(files, inFile, now));
        EXPECT_EQ(ReadIni(), text);
    }
}

TEST(KeyBindingsSettingsTest, ADamagedOrRefusedLineKeepsThatActionsDefaultsAndSaysSo) {
    TestServices services;
    const Files& files = TheRun().platform->GameFiles();
    const struct {
        const char* line;
        const char* why;  // in the sentence; nullptr: read without a word
    } cases[] = {
        {"turn_clockwise=Q1", "a name it does not know"},
        {"turn_clockwise=X,,K", "a name it does not know"},
        {"turn_clockwise=R", "back's"},
        {"turn_clockwise=Escape", "F11 and Escape"},
        {"turn_clockwise=F11", "F11 and Escape"},
        {"settings=pad:X", "the settings need a key"},
        {"settings=", "the settings need a key"},
        {"turn_clockwise=\xff\xfe", "a name it does not know"},
        {"turn_clockwise=q ; my Q", nullptr},
        {"no_such_action=Q", nullptr},  // a line of a newer game: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteIni(std::string("[KEYS]\n") + c.line + "\n");
        std::vector<std::string> problems;
        const Bindings read = ReadKeyBindings(files, &problems);
        if (!c.why) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        EXPECT_EQ(read, Bindings()) << "that action at its defaults, the others too";
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.why), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("[KEYS]"), std::string::npos) << problems[0];
    }
    // The line that reads is kept when another is damaged; its conflict is judged against what was read before it.
    WriteIni("[KEYS]\npoint_down=Q\nstatistics=junk!\nturn_clockwise=Q\n");
    std::vector<std::string> problems;
    const Bindings read = ReadKeyBindings(files, &problems);
    EXPECT_EQ(FormatInputs(read.Of(Action::PointDown)), "Q");
    EXPECT_TRUE(read.IsDefault(Action::Statistics));
    EXPECT_TRUE(read.IsDefault(Action::TurnClockwise)) << "Q is the pointer's now";
    EXPECT_EQ(problems.size(), 2u);
}

}  // namespace keybindingssettingstest
