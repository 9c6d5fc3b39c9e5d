// The title with the keyboard alone, run by the game's frame step: the arrows lead from the start button
// through the menu to the music selector and the exit, Enter presses what
// is lit, and the ranking is opened and closed with Enter.
#include <functional>
#include <memory>
#include <vector>

#include "SteeredTitle.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/SceneRunner.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"
#include "platform/Bindings.h"
#include "scenes/HowToPlay.h"
#include "scenes/Scene_Story.h"

namespace {

constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C, kSpace = 0x39;
constexpr int kH = 0x23, kF1 = 0x3B, kR = 0x13;

class TitleKeysTest : public SteeredTitleFixture {
protected:
    TitleKeysTest() {
        // The exit button's own size: the fixture's would reach under the music selector.
        headless::SetImageSizeForPath("grp\\menu_exit.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_exit_on.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\howto.dat", 640, 480);
    }
    bool OnTitle() const { return dynamic_cast<TitleScene*>(runner->Current()) != nullptr; }
};

TEST_F(TitleKeysTest, ArrowsLightTheMenuAndEnterPressesIt) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::function<bool(Scene* current, int alive)> done;
    } cases[] = {
        {"Enter: start", {kEnter}, [](Scene* current, int) { return dynamic_cast<PlayScene*>(current); }},
        {"Down, Down, Space: the ranking",
         {kDown, kDown, kSpace},
         [](Scene* current, int) {
             auto* t = dynamic_cast<TitleScene*>(current);
             return t && t->rankingState != kRankingHidden;
         }},
        {"Down, Down, Down, Enter: story",
         {kDown, kDown, kDown, kEnter},
         [](Scene* current, int) { return dynamic_cast<StoryScene*>(current); }},
        {"to the music selector: the next tune",
         {kDown, kDown, kDown, kDown, kEnter},
         [](Scene* current, int) {
             auto* t = dynamic_cast<TitleScene*>(current);
             return t && t->musicSelector->index == 2;
         }},
        {"the selector, then left: exit",
         {kDown, kDown, kDown, kDown, kLeft, kEnter},
         [](Scene*, int alive) { return alive == 0; }},
        {"right at the edge, up and down again: start",
         {kRight, kUp, kUp, kDown, kUp, kEnter},
         [](Scene* current, int) { return dynamic_cast<PlayScene*>(current); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTitle();
        for (int i = 0; i < 120; ++i) runner->Step();  // the music selector lands
        int alive = 1;
        for (int key : c.keys)
            if (alive && OnTitle()) alive = Press(key);
        for (int i = 0; i < 3 && alive && OnTitle(); ++i) alive = runner->Step();
        EXPECT_TRUE(c.done(runner->Current(), alive));
    }
}

TEST_F(TitleKeysTest, TheLitButtonShowsItsHoverPictureAndEnterClosesTheShownRanking) {
    TitleScene* title = StartTitle();
    runner->Step();
    EXPECT_EQ(title->startButton->hovered, 0);
    Press(kDown);
    EXPECT_EQ(title->startButton->hovered, 1) << "the highlight starts on start";
    Press(kDown);
    EXPECT_EQ(title->startButton->hovered, 0);
    EXPECT_EQ(title->rankingButton->hovered, 1);
    Press(kEnter);
    ASSERT_NE(title->rankingState, kRankingHidden);
    for (int i = 0; i < 200 && title->rankingState != kRankingShown; ++i) runner->Step();
    ASSERT_EQ(title->rankingState, kRankingShown);
    Press(kEnter);  // nothing to point at: a click where the pointer is
    EXPECT_EQ(title->rankingState, kRankingHidden);
}

// E on the shown ranking hands over the last game's kept replay, once per
// press; with none kept, or the ranking hidden, it hands over nothing.
TEST_F(TitleKeysTest, EOnTheShownRankingOffersTheLastKeptReplay) {
    constexpr int kE = 0x12;
    TitleScene* title = StartTitle();
    runner->Step();
    Press(kE);
    EXPECT_TRUE(headless::OfferedFiles().empty()) << "the ranking is hidden";
    Press(kDown);
    Press(kDown);
    Press(kEnter);
    for (int i = 0; i < 200 && title->rankingState != kRankingShown; ++i) runner->Step();
    ASSERT_EQ(title->rankingState, kRankingShown);
    Press(kE);
    runner->Step();  // the tap is seen until the next sample
    EXPECT_TRUE(headless::OfferedFiles().empty()) << "no game kept yet";

    // A game of a few frames, kept as the game over keeps it.
    TheRun().input->StartRecording();
    for (int f = 0; f < 5; f++) TheRun().input->Update();
    TheRun().input->StopRecording();
    TheRun().input->SaveReplay(120, 2, 1);
    ASSERT_FALSE(TheRun().input->SavedReplayPath().empty());
    headless::SetKey(kE, true);
    for (int f = 0; f < 4; f++) runner->Step();  // held: one offer
    headless::SetKey(kE, false);
    runner->Step();
    ASSERT_EQ(headless::OfferedFiles().size(), 1u);
    EXPECT_EQ(headless::OfferedFiles()[0], TheRun().input->SavedReplayPath());
    EXPECT_EQ(title->rankingState, kRankingShown);
}

// H or F1 opens the page over the title and closes it again; so do a click
// (Enter through the pointer) and R. While it is open the menu waits: the
// click that closes it over the start button starts nothing.
TEST_F(TitleKeysTest, HOrF1OpensHowToPlayAndAClickOrAKeyClosesIt) {
    const auto click = [this](int x, int y) {
        headless::SetMouse(x, y);
        headless::SetButtons(1);
        runner->Step();
        headless::SetButtons(0);
        return runner->Step();
    };
    struct Case {
        const char* name;
        int open;
        std::function<int()> close;
    } cases[] = {
        {"H, then H", kH, [&] { return Press(kH); }},
        {"F1, then H", kF1, [&] { return Press(kH); }},
        {"H, then F1", kH, [&] { return Press(kF1); }},
        {"H, then R", kH, [&] { return Press(kR); }},
        {"H, then Enter", kH, [&] { return Press(kEnter); }},
        {"F1, then a click on the start button", kF1, [&] { return click(155, 195); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene* title = StartTitle();
        for (int i = 0; i < 10; ++i) runner->Step();
        ASSERT_EQ(title->pages.howToPlay, nullptr);
        Press(c.open);
        ASSERT_NE(title->pages.howToPlay, nullptr);
        EXPECT_FALSE(title->pages.howToPlay->Lines().empty());
        for (int i = 0; i < 10; ++i) runner->Step();
        ASSERT_NE(title->pages.howToPlay, nullptr) << "the page stays until it is closed";
        ASSERT_TRUE(c.close());
        ASSERT_TRUE(OnTitle()) << "closing the page starts nothing";
        EXPECT_EQ(title->pages.howToPlay, nullptr);
        for (int i = 0; i < 3; ++i) runner->Step();
        EXPECT_TRUE(OnTitle());
    }
    // The menu is back: Enter starts a game.
    Press(kEnter);
    runner->Step();
    EXPECT_NE(dynamic_cast<PlayScene*>(runner->Current()), nullptr);
}

// A quick F1 then H (as a script types them): the H comes while F1 is still
// held, and is a press of its own that closes the page.
TEST_F(TitleKeysTest, HPressedWhileF1IsStillHeldClosesThePage) {
    TitleScene* title = StartTitle();
    for (int i = 0; i < 10; ++i) runner->Step();
    headless::SetKey(kF1, true);
    runner->Step();
    runner->Step();
    ASSERT_NE(title->pages.howToPlay, nullptr);
    headless::SetKey(kH, true);
    runner->Step();
    headless::SetKey(kF1, false);
    headless::SetKey(kH, false);
    runner->Step();
    runner->Step();
    EXPECT_EQ(title->pages.howToPlay, nullptr);
}

// The first start asks for the page: the next title frame opens it, once; a key
// still held from before the title opens nothing.
TEST_F(TitleKeysTest, TheFirstStartOpensHowToPlayOnce) {
    headless::SetKey(kF1, true);
    TitleScene* title = StartTitle();
    for (int i = 0; i < 5; ++i) runner->Step();
    EXPECT_EQ(title->pages.howToPlay, nullptr) << "F1 held from before";
    headless::SetKey(kF1, false);
    runner->Step();

    AskHowToPlay(TheRun());
    runner->Step();
    ASSERT_NE(title->pages.howToPlay, nullptr);
    for (int i = 0; i < 10; ++i) runner->Step();
    Press(kEnter);
    EXPECT_EQ(title->pages.howToPlay, nullptr);
    TitleScene* again = StartTitle();
    for (int i = 0; i < 5; ++i) runner->Step();
    EXPECT_EQ(again->pages.howToPlay, nullptr);
}

// The page lists the keys as the player bound them; with the first keys its
// lines read as they always have.
TEST_F(TitleKeysTest, HowToPlayListsTheKeysAsBound) {
    const auto shown = [this](const Bindings& bound) {
        TheRun().platform->SetBindings(bound);
        HowToPlayPage page(TheRun());
        std::string all;
        for (const HowToPlayPage::Line& line : page.Lines()) all += line.text + "\n";
        return all;
    };
    const std::string first = shown(Bindings());
    EXPECT_NE(
        first.find(TheRun().platform->GameLanguage().Tr("キー：矢印かWASDで選び、Z・J・Enterで左回り、X・Kで右回り")),
        std::string::npos);

    Bindings bound;
    ASSERT_TRUE(bound.Bind(Action::TurnClockwise, BoundInput::Key(0x10)).Done());  // Q
    ASSERT_TRUE(bound.Bind(Action::TurnClockwise, BoundInput::Pad(PadButton::Y)).Done());
    ASSERT_TRUE(bound.Bind(Action::Pause, BoundInput::Key(0x44)).Done());  // F10
    const std::string mine = shown(bound);
    TheRun().platform->SetBindings(Bindings());
    EXPECT_EQ(
        mine.find(TheRun().platform->GameLanguage().Tr("キー：矢印かWASDで選び、Z・J・Enterで左回り、X・Kで右回り")),
        std::string::npos);
    for (const char* name : {"Q", "Y", "F10", "Up", "LB"}) {
        const bool listed = mine.find(name) != std::string::npos;
        EXPECT_EQ(listed, std::string(name) != "LB") << name;
    }
    EXPECT_EQ(first.find("F10"), std::string::npos);
}

}  // namespace
