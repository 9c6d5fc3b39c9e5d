// The title with the keyboard alone: the arrows lead from the start button
// through the menu to the music selector and the exit, Enter presses what
// is lit, and the ranking is opened and closed with Enter.
#include <functional>
#include <memory>
#include <vector>

#include "SceneFixture.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"
#include "scenes/Scene_Story.h"

namespace {

constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C, kSpace = 0x39;

class TitleKeysTest : public SceneFixture {
protected:
    TitleKeysTest() {
        // The exit button's own size: the fixture's would reach under the music selector.
        headless::SetImageSizeForPath("grp\\menu_exit.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_exit_on.dat", 92, 44);
    }
    // One frame as the loop runs it: steering, the input sample, the scene's frame.
    int Frame(TitleScene& title) {
        steering.Steer(title);
        theInput->Update();
        return title.RunFrame();
    }
    int Press(TitleScene& title, int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
        return Frame(title);
    }
    PointerSteering steering;
};

TEST_F(TitleKeysTest, ArrowsLightTheMenuAndEnterPressesIt) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::function<bool(TitleScene&, Scene* next, int alive)> done;
    } cases[] = {
        {"Enter: start", {kEnter}, [](TitleScene&, Scene* next, int) { return dynamic_cast<PlayScene*>(next); }},
        {"Down, Down, Space: the ranking",
         {kDown, kDown, kSpace},
         [](TitleScene& t, Scene*, int) { return t.rankingState != kRankingHidden; }},
        {"Down, Down, Down, Enter: story",
         {kDown, kDown, kDown, kEnter},
         [](TitleScene&, Scene* next, int) { return dynamic_cast<StoryScene*>(next); }},
        {"to the music selector: the next tune",
         {kDown, kDown, kDown, kDown, kEnter},
         [](TitleScene& t, Scene*, int) { return t.musicSelector->index == 2; }},
        {"the selector, then left: exit",
         {kDown, kDown, kDown, kDown, kLeft, kEnter},
         [](TitleScene&, Scene*, int alive) { return alive == 0; }},
        {"right at the edge, up and down again: start",
         {kRight, kUp, kUp, kDown, kUp, kEnter},
         [](TitleScene&, Scene* next, int) { return dynamic_cast<PlayScene*>(next); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropVirtualPointer();
        steering = PointerSteering();
        TitleScene title;
        title.Initialize();
        for (int i = 0; i < 120; ++i) Frame(title);  // the music selector lands
        int alive = 1;
        for (int key : c.keys) alive = Press(title, key);
        for (int i = 0; i < 3 && alive; ++i) alive = Frame(title);
        std::unique_ptr<Scene> next(title.TakeNextScene());
        EXPECT_TRUE(c.done(title, next.get(), alive));
    }
}

TEST_F(TitleKeysTest, TheLitButtonShowsItsHoverPictureAndEnterClosesTheShownRanking) {
    TitleScene title;
    title.Initialize();
    Frame(title);
    EXPECT_EQ(title.startButton->hovered, 0);
    Press(title, kDown);
    EXPECT_EQ(title.startButton->hovered, 1) << "the highlight starts on start";
    Press(title, kDown);
    EXPECT_EQ(title.startButton->hovered, 0);
    EXPECT_EQ(title.rankingButton->hovered, 1);
    Press(title, kEnter);
    ASSERT_NE(title.rankingState, kRankingHidden);
    for (int i = 0; i < 200 && title.rankingState != kRankingShown; ++i) Frame(title);
    ASSERT_EQ(title.rankingState, kRankingShown);
    Press(title, kEnter);  // nothing to point at: a click where the pointer is
    EXPECT_EQ(title.rankingState, kRankingHidden);
}

}  // namespace
