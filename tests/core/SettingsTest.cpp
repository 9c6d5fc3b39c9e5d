// The player's window and sound options in "zelm.ini": every key with a
// missing, junk and out-of-range value, and what is written back.
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestServices.h"

namespace {

void WriteIni(const std::string& text) { std::ofstream("zelm.ini", std::ios::binary) << text; }

std::string ReadIni() {
    std::ifstream in("zelm.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SettingsTest, EveryOptionFallsBackOnMissingAndJunkValuesAndIsHeldToItsRange) {
    TestServices services;
    struct Case {
        const char* ini;
        int fullscreen, width, height, sharp, music, effects, muted;
    } cases[] = {
        {nullptr, 1, 0, 0, 0, 100, 100, 0},  // no file: the defaults
        {"[DISPLAY]\n[VOLUME]\n", 1, 0, 0, 0, 100, 100, 0},
        {"[display]\nFULLSCREEN=0\nWidth=800\nheight=600 ; "
         "mine\nscaling=Integer\n[volume]\nmusic=40\neffects=0\nmute=1\n",
         0, 800, 600, 1, 40, 0, 1},
        // junk: no number, a number with more after it, nothing at all
        {"[DISPLAY]\nfullscreen=yes\nwidth=800px\nheight=\nscaling=sharp\n"
         "[VOLUME]\nmusic=loud\neffects=50%\nmute=on\n",
         1, 0, 0, 0, 100, 100, 0},
        // out of range: held to the range; the window's size is one value, automatic unless both sides are sizes
        {"[DISPLAY]\nfullscreen=7\nwidth=-5\nheight=99999999999\n[VOLUME]\nmusic=250\neffects=-30\nmute=2\n", 1, 0, 0,
         0, 100, 0, 1},
        {"[DISPLAY]\nwidth=800\nheight=99999999\n", 1, 0, 0, 0, 100, 100, 0},
        {"[DISPLAY]\nwidth=800\n", 1, 0, 0, 0, 100, 100, 0},
        {"[DISPLAY]\nwidth=16384\nheight=1\n", 1, 16384, 1, 0, 100, 100, 0},
        {"[DISPLAY]\nfullscreen=-1\nscaling=integer ; sharp\n[VOLUME]\nmusic=+100\neffects=0\nmute=-4\n", 0, 0, 0, 1,
         100, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        if (c.ini)
            WriteIni(c.ini);
        else
            std::remove("zelm.ini");
        PlayerSettings s = ReadPlayerSettings(CurrentPlatform().GameFiles());
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.options.windowWidth, c.width);
        EXPECT_EQ(s.options.windowHeight, c.height);
        EXPECT_EQ(s.options.sharpFullscreen, c.sharp);
        EXPECT_EQ(s.options.musicVolume, c.music);
        EXPECT_EQ(s.options.effectsVolume, c.effects);
        EXPECT_EQ(s.options.muted, c.muted);
    }
}

TEST(SettingsTest, OnlyWhatThePlayerChangedIsWrittenBack) {
    TestServices services;
    const std::string mine = "; mine\n[VOLUME]\nmusic=junk\nmute=0 ; M\n[DISPLAY]\nscaling=integer\n";
    WriteIni(mine);
    PlayerSettings inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
    PlayerSettings s = inFile;
    WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s);
    EXPECT_EQ(ReadIni(), mine) << "nothing changed, nothing written";

    s.options.muted = 1;
    s.fullscreen = 0;
    WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s);
    EXPECT_EQ(ReadIni(), "; mine\n[VOLUME]\nmusic=junk\nmute=1 ; M\n[DISPLAY]\nscaling=integer\nfullscreen=0\n");
    s.options.musicVolume = 30;  // the settings page's slider: the player's value, over the junk
    WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s);
    EXPECT_EQ(ReadIni(), "; mine\n[VOLUME]\nmusic=30\nmute=1 ; M\n[DISPLAY]\nscaling=integer\nfullscreen=0\n");

    s.options.windowWidth = 700;
    s.options.windowHeight = 500;
    WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s);
    PlayerSettings again = ReadPlayerSettings(CurrentPlatform().GameFiles());
    EXPECT_EQ(again.fullscreen, 0);
    EXPECT_EQ(again.options.muted, 1);
    EXPECT_EQ(again.options.windowWidth, 700);
    EXPECT_EQ(again.options.windowHeight, 500);
    EXPECT_EQ(again.options.musicVolume, 30);

    // A file that cannot be replaced: the change is not taken as written, and is tried again.
    std::remove("zelm.ini");
    std::filesystem::create_directory("zelm.ini");
    s.options.muted = 0;
    EXPECT_FALSE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
    std::filesystem::remove("zelm.ini");
    EXPECT_TRUE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
    EXPECT_EQ(ReadIni(), "[VOLUME]\nmute=0\n");
}

// A size the game could not have written is replaced as a whole or not at all.
TEST(SettingsTest, AWindowChangeTreatsBothSidesOfAJunkSizeAlike) {
    TestServices services;
    const std::string junk = "[DISPLAY]\nheight=99999999\nwidth=-640\n";
    for (const bool resized : {false, true}) {
        SCOPED_TRACE(resized ? "resized" : "back to the automatic size");
        WriteIni(junk);
        PlayerSettings inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
        PlayerSettings s = inFile;
        s.fullscreen = 0;  // F11 to a window
        if (resized) {
            s.options.windowWidth = 800;
            s.options.windowHeight = 600;
        }
        ASSERT_TRUE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
        EXPECT_EQ(ReadIni(), resized ? "[DISPLAY]\nheight=600\nwidth=800\nfullscreen=0\n"
                                     : "[DISPLAY]\nheight=99999999\nwidth=-640\nfullscreen=0\n");
    }
}

// The first start's "how to play" page is remembered in [OPTION], beside
// the player's own lines, and only how_to_play=1 counts as shown.
TEST(SettingsTest, TheHowToPlayPageIsRememberedOnce) {
    TestServices services;
    EXPECT_FALSE(HowToPlayShown(CurrentPlatform().GameFiles())) << "no file";
    for (const char* junk : {"[OPTION]\nhow_to_play=0\n", "[OPTION]\nhow_to_play=yes\n", "[VOLUME]\nhow_to_play=1\n"}) {
        WriteIni(junk);
        EXPECT_FALSE(HowToPlayShown(CurrentPlatform().GameFiles())) << junk;
    }
    WriteIni("[OPTION]\nlanguage=en ; mine\n[VOLUME]\nmute=1\n");
    EXPECT_TRUE(RememberHowToPlayShown(CurrentPlatform().GameFiles()));
    EXPECT_TRUE(HowToPlayShown(CurrentPlatform().GameFiles()));
    EXPECT_EQ(ReadIni(), "[OPTION]\nlanguage=en ; mine\nhow_to_play=1\n[VOLUME]\nmute=1\n");
    EXPECT_EQ(ReadPlayerSettings(CurrentPlatform().GameFiles()).options.muted, 1);

    std::remove("zelm.ini");
    std::filesystem::create_directory("zelm.ini");
    EXPECT_FALSE(RememberHowToPlayShown(CurrentPlatform().GameFiles())) << "a file that cannot be written";
    std::filesystem::remove("zelm.ini");
}

}  // namespace

// Gentler effects: on only for 1 (held to 0..1 like every switch), and
// written back in place beside the player's own lines when it changes.
TEST(SettingsTest, GentleEffectsAreReadAsASwitchAndWrittenBackInPlace) {
    TestServices services;
    const struct {
        const char* ini;
        int gentle;
    } cases[] = {
        {nullptr, 0},
        {"[OPTION]\ngentle_effects=1\n", 1},
        {"[option]\nGentle_Effects=1 ; my eyes\n", 1},
        {"[OPTION]\ngentle_effects=0\n", 0},
        {"[OPTION]\ngentle_effects=yes\n", 0},
        {"[OPTION]\ngentle_effects=7\n", 1},
        {"[DISPLAY]\ngentle_effects=1\n", 0},  // another section's key is not it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        if (c.ini)
            WriteIni(c.ini);
        else
            std::remove("zelm.ini");
        EXPECT_EQ(ReadPlayerSettings(CurrentPlatform().GameFiles()).gentleEffects, c.gentle);
    }

    WriteIni("[OPTION]\nlanguage=en\ngentle_effects=0 ; off\n[VOLUME]\nmute=0\n");
    PlayerSettings inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
    PlayerSettings s = inFile;
    s.gentleEffects = 1;
    ASSERT_TRUE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
    EXPECT_EQ(ReadIni(), "[OPTION]\nlanguage=en\ngentle_effects=1 ; off\n[VOLUME]\nmute=0\n");
    EXPECT_EQ(inFile.gentleEffects, 1);
    std::remove("zelm.ini");
    s.gentleEffects = 0;
    ASSERT_TRUE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
    EXPECT_EQ(ReadIni(), "[OPTION]\ngentle_effects=0\n");
}

// What the settings page changes beside the keys' options: each written as
// the reader reads it back, in place, the player's comment kept; pausing on
// focus loss as the play scene reads it (any number but 0 pauses).
TEST(SettingsTest, ThePagesSettingsAreWrittenInPlaceAndReadBack) {
    TestServices services;
    const struct {
        const char* ini;
        int pause;
    } reads[] = {
        {nullptr, 1},
        {"[OPTION]\npause_on_focus_loss=0\n", 0},
        {"[OPTION]\npause_on_focus_loss=5 ; yes\n", 1},
        {"[OPTION]\npause_on_focus_loss=-1\n", 1},
        {"[OPTION]\npause_on_focus_loss=off\n", 1},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.ini ? c.ini : "no file");
        if (c.ini)
            WriteIni(c.ini);
        else
            std::remove("zelm.ini");
        EXPECT_EQ(ReadPlayerSettings(CurrentPlatform().GameFiles()).pauseOnFocusLoss, c.pause);
    }

    const std::string mine = "; mine\n[DISPLAY]\nscaling=smooth ; soft\n[VOLUME]\neffects=80 ; quiet\n";
    const struct {
        const char* name;
        void (*change)(PlayerSettings&);
        const char* written;
    } changes[] = {
        {"music", [](PlayerSettings& s) { s.options.musicVolume = 35; },
         "; mine\n[DISPLAY]\nscaling=smooth ; soft\n[VOLUME]\neffects=80 ; quiet\nmusic=35\n"},
        {"effects", [](PlayerSettings& s) { s.options.effectsVolume = 0; },
         "; mine\n[DISPLAY]\nscaling=smooth ; soft\n[VOLUME]\neffects=0 ; quiet\n"},
        {"sharp", [](PlayerSettings& s) { s.options.sharpFullscreen = 1; },
         "; mine\n[DISPLAY]\nscaling=integer ; soft\n[VOLUME]\neffects=80 ; quiet\n"},
        {"no pause", [](PlayerSettings& s) { s.pauseOnFocusLoss = 0; },
         "; mine\n[DISPLAY]\nscaling=smooth ; soft\n[VOLUME]\neffects=80 ; quiet\n\n[OPTION]\npause_on_focus_loss=0\n"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        WriteIni(mine);
        PlayerSettings inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
        PlayerSettings s = inFile;
        c.change(s);
        ASSERT_TRUE(WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, s));
        EXPECT_EQ(ReadIni(), c.written);
        EXPECT_EQ(inFile, s);
        EXPECT_EQ(ReadPlayerSettings(CurrentPlatform().GameFiles()), s) << "read back as written";
    }
}
