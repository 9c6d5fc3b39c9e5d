// The settings page over the title, run by the game's frame step with the
// player's steering: opened by O, by its button and by steering to it;
// closed by Escape, the pad's B and Back, a right click, its button and O;
// every control played with the mouse and with keys and a pad, each change
// applied at once and read back from zelm.ini with the player's own lines
// kept. A title whose run keeps no settings (a tool's) shows none of it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SteeredTitle.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/SceneRunner.h"
#include "core/Settings.h"
#include "objects/ImageButton.h"
#include "platform/Headless.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "scenes/HowToPlay.h"
#include "scenes/SettingsPage.h"
#include "support/MoCatalogue.h"

// Named: the folder's tests are compiled as one unit.
namespace settings_page {

constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C;

// The player's own file: a comment, a key with its comment, a section of their own.
constexpr const char* kPlayersIni = "; my settings\n[VOLUME]\nmusic=100   ; loud\n\n[MINE]\nanything=at all\n";

// The centre of a row's control (the controls stand in one column).
constexpr int kControlX = 450;
int RowY(SettingRow row) { return SettingsPage::RowTop(static_cast<int>(row)) + 17; }
constexpr int kGearX = 26, kGearY = 400;    // the title's settings button
constexpr int kCloseX = 553, kCloseY = 28;  // the page's close button

std::string ReadIni() {
    std::ifstream in("zelm.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsPageTest : public SteeredTitleFixture {
public:  // the tables' steps take the fixture
    SettingsPageTest() {
        headless::SetImageSizeForPath("grp\\menu_exit.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_exit_on.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_settings.dat", 36, 36);
        headless::SetImageSizeForPath("grp\\menu_settings_on.dat", 36, 36);
        headless::SetImageSizeForPath("grp\\settings_close.dat", 110, 40);
        headless::SetImageSizeForPath("grp\\settings_close_on.dat", 110, 40);
        headless::SetImageSizeForPath("grp\\howto.dat", 640, 480);
        // Two languages, for the language's choice.
        std::filesystem::create_directories(services.Dir() / "dat" / "en");
        std::ofstream(services.Dir() / "dat" / "en" / "zelm.mo", std::ios::binary)
            << MoBytes({{"オン", "On"}, {"オフ", "Off"}});
        SetLanguage("ja");
        SetLanguageHandler([] {
            const Platform& p = CurrentPlatform();
            p.GameFiles().WriteSettings({{"OPTION", "language", p.GameLanguage().Code()}}, kSettingsFile);
        });
        std::ofstream("zelm.ini", std::ios::binary) << kPlayersIni;
        ChangeWindowMode(1);
        KeepSettings();
    }
    ~SettingsPageTest() override {
        TheRun().Memory<SettingsKeeper>() = {};
        TheRun().flags.gentleEffects = false;
        SetLanguageHandler(nullptr);
        SetLanguage("ja");
        ChangeWindowMode(0);
        SetBindings(Bindings());
    }

    // As the browser page keeps them: the file's values, written in place.
    void KeepSettings() {
        inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
        CurrentPlatform().SetPlayerOptions(inFile.options);
        SettingsKeeper& keeper = TheRun().Memory<SettingsKeeper>();
        keeper.current = [this] {
            PlayerSettings now = inFile;
            now.options = CurrentPlatform().GetPlayerOptions();
            return now;
        };
        keeper.keep = [this](const PlayerSettings& now) {
            WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, now);
            ++writes;
        };
    }

    TitleScene* StartTitle() {
        title = SteeredTitleFixture::StartTitle();
        for (int i = 0; i < 120; ++i) runner->Step();  // the music selector lands
        return title;
    }
    using SteeredTitleFixture::Press;
    using SteeredTitleFixture::runner;
    int PressPad(PadButton button) {
        headless::SetPadButton(0, button, true);
        int alive = runner->Step();
        headless::SetPadButton(0, button, false);
        return alive && runner->Step() && runner->Step();
    }
    int Hold(int x, int y, int buttons) {
        headless::SetMouse(x, y);
        headless::SetButtons(buttons);
        return runner->Step();
    }
    int Click(int x, int y, int buttons = 1) { return Hold(x, y, buttons) && Hold(x, y, 0) && runner->Step(); }
    // Open, and past the frames in which the opening click does nothing.
    void OpenWithO() {
        Press(kKeyO);
        ASSERT_NE(title->pages.settingsPage, nullptr);
        for (int i = 0; i < 8; ++i) runner->Step();
    }
    PlayerSettings FromFile() const { return ReadPlayerSettings(CurrentPlatform().GameFiles()); }
    // The player's lines are still in the file.
    void ExpectPlayersLinesKept() {
        const std::string ini = ReadIni();
        EXPECT_EQ(ini.rfind("; my settings\n[VOLUME]\n", 0), 0u) << ini;
        EXPECT_NE(ini.find("\n[MINE]\nanything=at all\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("; loud"), std::string::npos) << ini;
    }

    TitleScene* title = nullptr;
    PlayerSettings inFile;
    int writes = 0;
};

TEST_F(SettingsPageTest, OTheButtonAndSteeringOpenThePageAndEveryWayClosesIt) {
    struct Way {
        const char* name;
        std::function<int(SettingsPageTest&)> act;
    };
    const Way opens[] = {
        {"O", [](SettingsPageTest& t) { return t.Press(kKeyO); }},
        {"a click on the button", [](SettingsPageTest& t) { return t.Click(kGearX, kGearY); }},
        // start, ranking, story, the music selector, left to the exit, and up to the button beside it
        {"steering to the button",
         [](SettingsPageTest& t) {
             for (int key : {kDown, kDown, kDown, kDown, kLeft, kUp}) t.Press(key);
             return t.Press(kEnter);
         }},
    };
    const Way closes[] = {
        {"Escape", [](SettingsPageTest& t) { return t.Press(kKeyEscape); }},
        {"the pad's B", [](SettingsPageTest& t) { return t.PressPad(PadButton::B); }},
        {"the pad's Back", [](SettingsPageTest& t) { return t.PressPad(PadButton::Back); }},
        {"a right click", [](SettingsPageTest& t) { return t.Click(300, 300, 2); }},
        {"the close button", [](SettingsPageTest& t) { return t.Click(kCloseX, kCloseY); }},
        {"O again", [](SettingsPageTest& t) { return t.Press(kKeyO); }},
    };
    for (const Way& open : opens) {
        for (const Way& close : closes) {
            SCOPED_TRACE(std::string(open.name) + ", then " + close.name);
            StartTitle();
            ASSERT_NE(title->settingsButton, nullptr);
            ASSERT_TRUE(open.act(*this));
            ASSERT_NE(title->pages.settingsPage, nullptr);
            for (int i = 0; i < 10; ++i) runner->Step();
            ASSERT_NE(title->pages.settingsPage, nullptr) << "the page stays until it is closed";
            ASSERT_TRUE(close.act(*this)) << "closing the page ended the program";
            EXPECT_EQ(title->pages.settingsPage, nullptr);
            EXPECT_EQ(runner->Current(), title) << "closing the page started something";
        }
    }
    EXPECT_EQ(writes, 0) << "opening and closing changed nothing";
    EXPECT_EQ(ReadIni(), kPlayersIni);
}

// Back closes the page by the player's key: R no longer once Q has its place.
TEST_F(SettingsPageTest, ThePlayersBackKeyClosesThePage) {
    constexpr int kQ = 0x10;
    Bindings bindings;
    ASSERT_TRUE(bindings.Bind(Action::Back, BoundInput::Key(kQ)).Done());
    SetBindings(bindings);
    StartTitle();
    OpenWithO();
    ASSERT_TRUE(Press(kKeyR));
    EXPECT_NE(title->pages.settingsPage, nullptr) << "R is no longer Back";
    ASSERT_TRUE(Press(kQ));
    EXPECT_EQ(title->pages.settingsPage, nullptr);
    EXPECT_EQ(runner->Current(), title);
}

// A knob let go only after the page has closed keeps the volume it had.
TEST_F(SettingsPageTest, ClosingThePageWhileAKnobIsHeldKeepsItsVolume) {
    StartTitle();
    OpenWithO();
    Hold(550, RowY(SettingRow::Music), 1);
    Hold(450, RowY(SettingRow::Music), 1);
    Hold(450, RowY(SettingRow::Music), 1);
    Press(kKeyEscape);
    ASSERT_EQ(title->pages.settingsPage, nullptr);
    Hold(450, RowY(SettingRow::Music), 0);
    EXPECT_EQ(FromFile().options.musicVolume, 50);
    EXPECT_EQ(CurrentPlatform().GetPlayerOptions().musicVolume, 50);
}

// Escape closes the page, and only the page, however long it is held; the
// next Escape on the title ends the program as it always has.
TEST_F(SettingsPageTest, EscapeHeldAfterClosingThePageEndsNothing) {
    StartTitle();
    OpenWithO();
    headless::SetKey(kKeyEscape, true);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(runner->Step()) << i;
    EXPECT_EQ(title->pages.settingsPage, nullptr);
    headless::SetKey(kKeyEscape, false);
    ASSERT_TRUE(runner->Step());
    ASSERT_TRUE(runner->Step());
    headless::SetKey(kKeyEscape, true);
    EXPECT_FALSE(runner->Step() && runner->Step()) << "Escape on the title ends the program";
    headless::SetKey(kKeyEscape, false);
}

TEST_F(SettingsPageTest, EachControlPlayedWithTheMouseTakesEffectAndIsWrittenInPlace) {
    struct Case {
        const char* name;
        std::function<void(SettingsPageTest&)> act;
        std::function<bool(const PlayerSettings& file)> inFile;
        std::function<bool()> applied;  // what the player sees and hears, at once
    } cases[] = {
        {"the music's knob dragged to 40%",
         [](SettingsPageTest& t) {
             t.Hold(550, RowY(SettingRow::Music), 1);
             for (int x = 540; x >= 430; x -= 10) t.Hold(x, RowY(SettingRow::Music), 1);
             EXPECT_EQ(t.writes, 0) << "written while the knob is held";
             t.Hold(430, RowY(SettingRow::Music), 0);
             t.runner->Step();
         },
         [](const PlayerSettings& f) { return f.options.musicVolume == 40; },
         [] { return CurrentPlatform().GetPlayerOptions().musicVolume == 40; }},
        {"the effects' groove clicked at a quarter",
         [](SettingsPageTest& t) { t.Click(400, RowY(SettingRow::Effects)); },
         [](const PlayerSettings& f) { return f.options.effectsVolume == 25; },
         [] { return CurrentPlatform().GetPlayerOptions().effectsVolume == 25; }},
        {"mute clicked", [](SettingsPageTest& t) { t.Click(kControlX, RowY(SettingRow::Mute)); },
         [](const PlayerSettings& f) { return f.options.muted == 1; },
         [] { return CurrentPlatform().GetPlayerOptions().muted == 1; }},
        {"the window's choice clicked: fullscreen, and a window again",
         [](SettingsPageTest& t) {
             t.Click(kControlX + 80, RowY(SettingRow::Window));
             EXPECT_EQ(IsWindowMode(), 0);
             EXPECT_EQ(ReadIni(), kPlayersIni) << "fullscreen is what the file says already";
             t.Click(kControlX - 80, RowY(SettingRow::Window));
         },
         [](const PlayerSettings& f) {
             return f.fullscreen == 0 && ReadIni().find("fullscreen=0\n") != std::string::npos;
         },
         [] { return IsWindowMode() == 1; }},
        {"the scaling's left arrow: sharp",
         [](SettingsPageTest& t) { t.Click(kControlX - 80, RowY(SettingRow::Scaling)); },
         [](const PlayerSettings& f) { return f.options.sharpFullscreen == 1; },
         [] { return CurrentPlatform().GetPlayerOptions().sharpFullscreen == 1; }},
        {"the language's right arrow: English",
         [](SettingsPageTest& t) { t.Click(kControlX + 80, RowY(SettingRow::Language)); },
         [](const PlayerSettings&) { return ReadIni().find("[OPTION]\nlanguage=en\n") != std::string::npos; },
         [] { return CurrentLanguage() == "en"; }},
        {"pausing on focus loss clicked off",
         [](SettingsPageTest& t) { t.Click(kControlX, RowY(SettingRow::PauseOnFocusLoss)); },
         [](const PlayerSettings& f) {
             return f.pauseOnFocusLoss == 0 && ReadIni().find("pause_on_focus_loss=0\n") != std::string::npos;
         },
         [] { return true; }},
        {"gentler effects clicked on", [](SettingsPageTest& t) { t.Click(kControlX, RowY(SettingRow::Gentle)); },
         [](const PlayerSettings& f) { return f.gentleEffects == 1; }, [] { return TheRun().flags.gentleEffects; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("zelm.ini", std::ios::binary) << kPlayersIni;
        KeepSettings();
        writes = 0;
        SetLanguage("ja");
        ChangeWindowMode(1);
        TheRun().flags.gentleEffects = false;
        StartTitle();
        OpenWithO();
        c.act(*this);
        ASSERT_NE(title->pages.settingsPage, nullptr) << "a control closed the page";
        EXPECT_TRUE(c.applied());
        EXPECT_TRUE(c.inFile(FromFile())) << ReadIni();
        ExpectPlayersLinesKept();
        // Nothing else of the file changed: what the page read back is what it wrote.
        EXPECT_EQ(FromFile(), inFile);
    }
}

// Steering starts on the music's slider; Up and Down go from control to
// control, Left and Right step a slider or flip a choice, Enter (the pad's
// A) flips a switch and steps a choice on.
TEST_F(SettingsPageTest, KeysAndAPadPlayEveryControl) {
    StartTitle();
    OpenWithO();
    Press(kLeft);  // the first direction shows where the highlight starts
    for (int i = 0; i < 3; ++i) Press(kLeft);
    Press(kDown);
    PressPad(PadButton::Left);
    Press(kEnter);  // a press on a slider moves nothing
    Press(kDown);
    PressPad(PadButton::A);  // mute
    Press(kDown);
    Press(kRight);  // the window: fullscreen
    Press(kDown);
    PressPad(PadButton::Right);  // sharp
    Press(kDown);
    Press(kRight);  // English
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_NE(ReadIni().find("[OPTION]\nlanguage=en\n"), std::string::npos);
    PressPad(PadButton::Left);  // and back
    Press(kDown);
    Press(kEnter);  // pausing on focus loss off
    Press(kDown);
    Press(kLeft);  // gentler effects on
    ASSERT_NE(title->pages.settingsPage, nullptr);
    const PlayerSettings f = FromFile();
    EXPECT_EQ(f.options.musicVolume, 85);
    EXPECT_EQ(f.options.effectsVolume, 95);
    EXPECT_EQ(f.options.muted, 1);
    EXPECT_EQ(f.fullscreen, 1);
    EXPECT_EQ(IsWindowMode(), 0);
    EXPECT_EQ(f.options.sharpFullscreen, 1);
    EXPECT_EQ(f.pauseOnFocusLoss, 0);
    EXPECT_EQ(f.gentleEffects, 1);
    EXPECT_EQ(CurrentLanguage(), "ja");
    EXPECT_NE(ReadIni().find("[OPTION]\nlanguage=ja\n"), std::string::npos);
    ExpectPlayersLinesKept();
    // The last row's button: the how-to-play page over this one, and back.
    Press(kDown);
    Press(kEnter);
    ASSERT_NE(title->pages.howToPlay, nullptr);
    Press(kKeyEscape);
    EXPECT_EQ(title->pages.howToPlay, nullptr);
    ASSERT_NE(title->pages.settingsPage, nullptr) << "Escape closed both pages";
}

// Opened by steering, the page's highlight starts on its first control,
// and comes back there from the how-to-play page; closed, the title's starts
// on its start button again.
TEST_F(SettingsPageTest, SteeringStartsEachPageOnItsFirstControl) {
    StartTitle();
    for (int key : {kDown, kDown, kDown, kDown, kLeft, kUp, kEnter}) Press(key);
    ASSERT_NE(title->pages.settingsPage, nullptr);
    runner->Step();
    Press(kLeft);
    EXPECT_EQ(title->pages.settingsPage->Settings().options.musicVolume, 95) << "Left did not reach the music's slider";
    for (int i = 0; i < 8; ++i) Press(kDown);
    Press(kEnter);
    ASSERT_NE(title->pages.howToPlay, nullptr);
    for (int i = 0; i < 8; ++i) runner->Step();  // past the frames in which it takes no click
    Press(kEnter);
    ASSERT_EQ(title->pages.howToPlay, nullptr);
    runner->Step();
    Press(kLeft);
    EXPECT_EQ(title->pages.settingsPage->Settings().options.musicVolume, 90) << "back from how to play elsewhere";
    Press(kKeyEscape);
    ASSERT_EQ(title->pages.settingsPage, nullptr);
    runner->Step();
    Press(kEnter);
    runner->Step();
    EXPECT_NE(dynamic_cast<PlayScene*>(runner->Current()), nullptr) << "the title's highlight is not on start";
}

// Each step of the effects' slider is heard; the music's plays on the music alone.
TEST_F(SettingsPageTest, TheEffectsSliderSoundsAsItMoves) {
    StartTitle();
    OpenWithO();
    Press(kLeft);
    headless::ClearSoundLog();
    for (int i = 0; i < 2; ++i) Press(kLeft);
    EXPECT_FALSE(SoundLogHas("play sound\\decide1.wav")) << "the music's slider played an effect";
    Press(kDown);
    for (int i = 0; i < 2; ++i) {
        headless::ClearSoundLog();
        Press(kLeft);
        for (int f = 0; f < 4; ++f) runner->Step();
        EXPECT_TRUE(SoundLogHas("play sound\\decide1.wav")) << i;
    }
}

// A tool's title: no button, O opens nothing, the same steering targets and
// the same pictures as ever.
TEST_F(SettingsPageTest, ATitleWhoseRunKeepsNoSettingsShowsNoneOfIt) {
    TheRun().Memory<SettingsKeeper>() = {};
    StartTitle();
    EXPECT_EQ(title->settingsButton, nullptr);
    std::vector<SteeringTarget> targets;
    title->SteeringTargets(targets);
    EXPECT_EQ(targets.size(), 5u);
    headless::ClearDrawLog();
    Press(kKeyO);
    for (int i = 0; i < 10; ++i) runner->Step();
    EXPECT_EQ(title->pages.settingsPage, nullptr);
    for (const DrawCall& call : headless::DrawLog())
        EXPECT_EQ(headless::PathOfHandle(call.image).find("settings"), std::string::npos) << call.op;
}

}  // namespace settings_page
