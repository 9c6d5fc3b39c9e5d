// What the play screen shows, read from the headless draw log, and the
// click rules of the two game-over shows.
#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "scenes/Scene_Ending.h"
#include "support/HeadlessSpy.h"

namespace {

// Takes the first logged call that matches, by exact top-left corner and by the plain "DrawImage"
// op alone. The pointer leads into the draw log itself, so read it before the log is cleared.
const DrawCall* FindImageAt(int image, int x, int y) {
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawImage" && call.image == image && call.x1 == x && call.y1 == y) return &call;
    return nullptr;
}

// Only the left edge is compared, which is enough while each rectangle of interest has its own: 63
// for the main gauge, 90 for the sub gauge, 0 for the full-screen black. If two rectangles shared
// a left edge, the earlier one would win.
const DrawCall* FindRectangleAt(int x1) {
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawRectangle" && call.x1 == x1) return &call;
    return nullptr;
}

// Counts by prefix, so every op whose name begins with "DrawImage" is included, wherever it draws.
// That is wider than FindImageAt, and makes a count of 0 mean that the picture was not drawn by
// any of these ops.
int CountImage(int image) {
    int n = 0;
    for (const DrawCall& call : headless::DrawLog())
        if (call.image == image && call.op.rfind("DrawImage", 0) == 0) ++n;
    return n;
}

}  // namespace

TEST_F(PlayTest, GaugeBarsAreScaledTo273Pixels) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().mainGauge = kGaugeFull;
    // 36 is the last value that leaves the bar empty: 9828 / 10000 truncates to 0, while 37 would
    // give 10101 / 10000 = 1 pixel.
    scene->ArrangeRules().subGauge = 36;  // 36 * 273 / 10000 = 0
    headless::ClearDrawLog();
    scene->Update();
    scene->Render(TestCanvas());
    const DrawCall* main = FindRectangleAt(63);
    const DrawCall* sub = FindRectangleAt(90);
    ASSERT_TRUE(main && sub);
    EXPECT_EQ(main->y1, 401);
    // The bars grow upward from y 401, so a full gauge ends at 401 - 273 = 128.
    EXPECT_EQ(main->y2, 128);
    EXPECT_EQ(main->x2, 75);
    EXPECT_EQ(main->filled, 1);
    EXPECT_EQ(sub->y1, 401);
    EXPECT_EQ(sub->y2, 401);
    EXPECT_EQ(sub->x2, 97);
}

TEST_F(PlayTest, BlocksAreDrawnWithTheirFallSlideAndFade) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    SetBoard(BlockerBoard());
    // At() takes the column first, then the row. With cells of 42 pixels and the first at (150,
    // 70), cell (2, 3) rests at (150 + 84, 70 + 126); a fallOffset of 512 lifts it by one whole
    // cell, hence the - 42 below.
    FieldCell& falling = scene->field->board.At(2, 3);
    falling.color = 6;
    falling.fallOffset = 512;
    FieldCell& turned = scene->field->board.At(4, 1);
    turned.color = 5;
    // 0.8 of a cell is 33.6 pixels, and the draw is expected at 33: the fraction is cut off, not
    // rounded.
    turned.slideX = 0.8;
    FieldCell& fading = scene->field->board.At(5, 5);
    fading.color = 3;
    fading.vanish = 101;

    headless::ClearDrawLog();
    scene->Update();
    scene->Render(TestCanvas());
    const DrawCall* f = FindImageAt(TheRun().pictures.blockImages[6], 150 + 84, 70 + 126 - 42);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->blendMode, 1);
    EXPECT_EQ(f->blendValue, 255);
    EXPECT_NE(FindImageAt(TheRun().pictures.blockImages[5], 150 + 168 + 33, 70 + 42), nullptr);
    const DrawCall* v = FindImageAt(TheRun().pictures.blockImages[3], 150 + 210, 70 + 210);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->blendValue, 127);
    // The empty drop-out row is drawn too, fully transparent.
    const DrawCall* empty = FindImageAt(TheRun().pictures.blockImages[0], 150, 70 + 42 * 7);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->blendValue, 0);
    // Frames over and under the blocks, each 14 pixels up and left of the first cell.
    EXPECT_NE(FindImageAt(TheRun().pictures.fieldBackImage, 136, 56), nullptr);
    EXPECT_NE(FindImageAt(TheRun().pictures.fieldFrameImage, 136, 56), nullptr);
}

TEST_F(PlayTest, SelectionTicksOnlyWhenItMovesToAnotherGroup) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    // Sets the mouse straight into the run's input and calls Update and Render without Frame().
    // Both logs are cleared first, so the returned count and the images found afterwards belong to
    // this one draw.
    auto drawAt = [&](int x, int y) {
        TheRun().input->mouseX = x;
        TheRun().input->mouseY = y;
        headless::ClearSoundLog();
        headless::ClearDrawLog();
        scene->Update();
        scene->Render(TestCanvas());
        return CountSound("swit020.wav");
    };
    // The count is not checked here: this draw only puts the selection on group (0, 0), so that
    // the next ones start from a known group.
    drawAt(180, 100);
    EXPECT_NE(FindImageAt(scene->selectedImage, 147, 67), nullptr);
    EXPECT_EQ(drawAt(210, 130), 0);  // same group's square
    EXPECT_EQ(drawAt(214, 130), 1);  // the next group
    EXPECT_NE(FindImageAt(scene->selectedImage, 147 + 42, 67), nullptr);
    EXPECT_EQ(drawAt(214, 131), 0);
    EXPECT_EQ(drawAt(100, 100), 0);  // outside: no frame, no sound
    EXPECT_EQ(CountImage(scene->selectedImage), 0);
    // The group is the same as before the mouse left the field, yet the sound plays: leaving
    // forgets the selection, so coming back counts as a move.
    EXPECT_EQ(drawAt(214, 131), 1);  // back in: the frame moved

    scene->ArrangeRules().mainGauge = 0;  // time is up: no frame at all
    // (300, 300) lies on the field in a group not selected before, so it would tick if time were
    // left; the silence comes from the empty gauge alone.
    EXPECT_EQ(drawAt(300, 300), 0);
    EXPECT_EQ(CountImage(scene->selectedImage), 0);
}

// A y of 1000 puts a heroine below the 480-pixel screen, which is how she is hidden. endingOneSeen
// outweighs specialGamePlayed: the last two rows expect the same, and the second pause picture
// appears only when the special game was played without that ending seen.
TEST_F(PlayTest, HeroinesAndBackgroundsFollowTheProgress) {
    const struct {
        int endingOneSeen, specialGamePlayed;
        int heroineAY, heroineBY;
        const char* background;
        const char* pause;
    } cases[] = {
        {0, 0, 280, 150, "grp\\back00.dat", "grp\\back_pause01.dat"},
        {0, 1, 1000, 1000, "grp\\back00.dat", "grp\\back_pause02.dat"},
        {1, 0, 280, 1000, "grp\\back01.dat", "grp\\back_pause01.dat"},
        {1, 1, 280, 1000, "grp\\back01.dat", "grp\\back_pause01.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        TheRun().saveData->endingOneSeen = c.endingOneSeen;
        TheRun().saveData->specialGamePlayed = c.specialGamePlayed;
        StartGame();
        EXPECT_EQ(scene->heroineA->y, c.heroineAY);
        EXPECT_EQ(scene->heroineA->x, 490);
        EXPECT_EQ(scene->heroineB->y, c.heroineBY);
        EXPECT_EQ(scene->heroineB->x, 180);
        headless::ClearDrawLog();
        scene->Update();
        scene->Render(TestCanvas());
        ASSERT_FALSE(headless::DrawLog().empty());
        const DrawCall& first = headless::DrawLog()[0];
        EXPECT_EQ(headless::PathOfHandle(first.image), c.background);
        EXPECT_EQ(first.transparent, 0);
        headless::ClearDrawLog();
        scene->paused = 1;  // the next frame shows the pause screen
        scene->Update();
        scene->Render(TestCanvas());
        // The pause picture, then its three buttons over it.
        ASSERT_EQ(headless::DrawLog().size(), 4u);
        EXPECT_EQ(headless::PathOfHandle(headless::DrawLog()[0].image), c.pause);
        EXPECT_EQ(headless::PathOfHandle(headless::DrawLog()[1].image), "grp\\pause_resume.dat");
        EXPECT_EQ(headless::PathOfHandle(headless::DrawLog()[3].image), "grp\\pause_quit.dat");
    }
}

TEST_F(PlayTest, GameOverShowTakesAClickOnlyAfter30RainBlocks) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    EndTheGame();
    ASSERT_EQ(scene->Rules().state, kStateGameOver);
    headless::SetLoggingEnabled(false);

    // A click on the field every other frame: turns nothing, and finishes
    // nothing while the frame that sees it starts with 30 blocks or fewer.
    headless::SetMouse(192 + 42, 112 + 42);
    int lastRain = -1;
    for (int frames = 0; frames < 5000; ++frames) {
        // Both values are read before Frame() because they are what that frame acts on. The button
        // set below is sampled during the frame and takes effect in the next one, so presses
        // arrive every other frame.
        const bool press = TheRun().input->leftPressed;
        const int rain = scene->Show().RainCount();
        headless::SetButtons(press ? 0 : 1);
        Frame();
        if (Successor()) {
            lastRain = rain;
            break;
        }
        ASSERT_EQ(scene->Rules().state, kStateGameOver);
        // The opposite check: a press in a frame that starts with more than 30 blocks must end the
        // show at once, so getting here with one is a failure.
        ASSERT_FALSE(press && rain > 30) << "rain " << rain;
    }
    EXPECT_GT(lastRain, 30);
    // The first count that allows a click is 31, but that frame may fall between two presses; the
    // next one may already start with 32.
    EXPECT_LE(lastRain, 32);
    EXPECT_NE(dynamic_cast<EndingScene*>(Successor()), nullptr);
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 1);
}

TEST_F(PlayTest, OrdinaryRainStopsAt301BlocksTheLastOneSpecial) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    EndTheGame();
    headless::SetLoggingEnabled(false);
    ASSERT_TRUE(RunUntil([&] { return scene->Show().RainCount() == 301; }, 100000));
    for (int i = 0; i < 300; ++i) {
        int image = scene->Show().RainBlock(i).image;
        // The range test stands for "one of pictures 2 to 6" only while their handles are numbered
        // in a row.
        EXPECT_TRUE(image >= TheRun().pictures.blockImages[2] && image <= TheRun().pictures.blockImages[6]) << i;
    }
    int last = scene->Show().RainBlock(300).image;
    EXPECT_TRUE(last == TheRun().pictures.blockImages[8] || last == TheRun().pictures.blockImages[9] ||
                last == TheRun().pictures.blockImages[10]);
    // The count must stay at 301 however long the show runs on, not just at the moment it is
    // reached.
    for (int i = 0; i < 1000; ++i) Frame();
    EXPECT_EQ(scene->Show().RainCount(), 301);
}

TEST_F(PlayTest, SpecialShowTakesAClickOnly500FramesAfterTheFinale) {
    ASSERT_TRUE(EndASpecialGame());
    headless::SetLoggingEnabled(false);
    // Cleared before the show runs, so the single "kya.wav" and the "stop" checked below come from
    // the show and not from the game before it.
    headless::ClearSoundLog();

    // One special block a frame; clicks do nothing before the finale either.
    // A click every other frame from here on.
    headless::SetMouse(192 + 42 * 2, 112 + 42 * 2);
    auto clickingFrame = [&] {
        headless::SetButtons(TheRun().input->leftPressed ? 0 : 1);
        Frame();
    };
    while (!scene->Show().FinaleDone()) {
        clickingFrame();
        ASSERT_EQ(Successor(), nullptr);
        ASSERT_LE(scene->Show().RainCount(), 701);
    }
    EXPECT_EQ(scene->Show().RainCount(), 701);
    EXPECT_EQ(CountSound("kya.wav"), 1);
    const auto& sounds = headless::SoundLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stop"), sounds.end());
    EXPECT_EQ(scene->heroineA->image, TheRun().pictures.playNel2Image);
    EXPECT_EQ(scene->heroineB->image, TheRun().pictures.playOrka2Image);

    bool sawBlack = false;
    int finishedAt = -1;
    while (finishedAt < 0 && scene->Show().FinaleFrames() < 1000) {
        const bool press = TheRun().input->leftPressed;
        // As with the rain count, read before the frame advances it.
        const int drawnAt = scene->Show().FinaleFrames();  // the count the frame draws with
        // Draw calls are logged for a single frame, the one that draws with count 200. After it
        // the count stands at 201, which is why the black rectangle is looked for then.
        headless::SetLoggingEnabled(drawnAt == 200);
        headless::ClearDrawLog();
        clickingFrame();
        if (Successor()) {
            finishedAt = drawnAt;
            break;
        }
        ASSERT_FALSE(press && drawnAt > 500) << drawnAt;
        if (scene->Show().FinaleFrames() == 201) {
            const DrawCall* black = FindRectangleAt(0);
            sawBlack = black && black->x2 == 640 && black->y2 == 480 && black->color == MakeColor(0, 0, 0);
        }
    }
    headless::SetLoggingEnabled(false);
    EXPECT_TRUE(sawBlack);
    // Presses come every other frame, so the first one past 500 falls on 501 or 502, depending on
    // how the clicks lined up with the finale.
    EXPECT_TRUE(finishedAt == 501 || finishedAt == 502) << finishedAt;  // a click seen at 500 is still too early
    EXPECT_NE(dynamic_cast<EndingScene*>(Successor()), nullptr);
    EXPECT_EQ(TheRun().saveData->specialGamePlayed, 1);
}
