// P pauses and resumes, R leaves for the title without a result; taps as held keys.
#include <filesystem>

#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "scenes/Scene_Title.h"
#include "platform/Keys.h"
#include "support/HeadlessSpy.h"

namespace {}  // namespace

TEST_F(PlayTest, PauseStopsTheGameAndHidesTheBoard) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    // A press is two steps, down for one frame and up for the next, because the scene acts on the
    // release. Setting both before a single Frame() would test a tap instead, which has its own
    // test below.
    headless::SetKey(kKeyP, true);
    Frame();
    EXPECT_EQ(scene->paused, 0);  // the toggle comes on release
    headless::SetKey(kKeyP, false);
    // Cleared after the key-down frame, so the one sound counted below belongs to the frame that
    // toggles the pause.
    headless::ClearSoundLog();
    Frame();
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(TheRun().input->recordingPaused, 1);
    EXPECT_EQ(CountSound("waterdrop2.mp3"), 1);

    // Both values are taken once the pause is on; after 50 more frames they must be exactly equal,
    // so even one step of the gauge or one extra record fails.
    int sub = scene->Rules().subGauge;
    int recorded = TheRun().input->FrameNumber();
    headless::ClearDrawLog();
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(scene->Rules().subGauge, sub);
    EXPECT_EQ(TheRun().input->FrameNumber(), recorded);  // no records while paused
    // Only the pause picture is drawn (and the game's cursor over it).
    int pictures = 0;
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawImage" && headless::PathOfHandle(call.image) != "grp\\pointer.dat") {
            ++pictures;
            EXPECT_EQ(headless::PathOfHandle(call.image), "grp\\back_pause01.dat");
        }
    // One pause picture for each of the 50 frames: it is drawn again every frame, not just when
    // the pause begins.
    EXPECT_EQ(pictures, 50);

    headless::SetKey(kKeyP, true);
    Frame();
    headless::SetKey(kKeyP, false);
    Frame();
    EXPECT_EQ(scene->paused, 0);
    EXPECT_EQ(TheRun().input->recordingPaused, 0);
    // The gauge is compared only after a further frame has run unpaused; it falls while the game
    // waits for input, hence the strict less-than.
    Frame();
    EXPECT_LT(scene->Rules().subGauge, sub);
}

TEST_F(PlayTest, PauseIsRefusedDuringPlayback) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    TheRun().input->StopRecording();
    // Set by hand with no replay opened, so it has to be cleared by hand at the end of the test.
    TheRun().input->playingBack = 1;  // as while a replay plays
    headless::SetKey(kKeyP, true);
    scene->RunFrame();
    headless::SetKey(kKeyP, false);
    scene->RunFrame();
    EXPECT_EQ(scene->paused, 0);
    EXPECT_EQ(TheRun().input->recordingPaused, 0);

    // P while paused always unpauses, even if playback began meanwhile.
    scene->paused = 1;
    // The same press that was refused above must now work, since the pause was set directly on the
    // scene.
    headless::SetKey(kKeyP, true);
    scene->RunFrame();
    headless::SetKey(kKeyP, false);
    scene->RunFrame();
    EXPECT_EQ(scene->paused, 0);
    TheRun().input->playingBack = 0;
}

// Taps that go down and up between two frames, as a quick key press does.
TEST_F(PlayTest, TapsOfPPauseAndResumeAndATapOfRLeaves) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    auto tap = [](int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
    };
    tap(kKeyP);
    // Three frames leave time for both halves of the tap to be seen; a tap counted twice would
    // switch the pause back and fail the check.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(scene->paused, 1);
    tap(kKeyP);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(scene->paused, 0);
    tap(kKeyR);
    // The loop also stops once the scene is gone, as leaving for the title may take fewer than
    // three frames.
    for (int i = 0; i < 3 && scene; ++i) Frame();
    EXPECT_NE(dynamic_cast<TitleScene*>(Successor()), nullptr);
}

TEST_F(PlayTest, RLeavesForTheTitleAndDeletesTheRecording) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    // A score above zero gives the ranking check below its meaning: had the game been entered as a
    // result, 12345 would show there instead of 0.
    scene->ArrangeRules().score = 12345;
    ASSERT_TRUE(std::filesystem::exists("Replay/ReplayData.tmp"));

    headless::SetKey(kKeyR, true);
    Frame();
    EXPECT_EQ(scene->PendingScene(), nullptr);
    headless::SetKey(kKeyR, false);
    scene->RunFrame();
    ASSERT_NE(scene->PendingScene(), nullptr);
    EXPECT_NE(dynamic_cast<TitleScene*>(scene->PendingScene()), nullptr);
    EXPECT_FALSE(std::filesystem::exists("Replay/ReplayData.tmp"));
    EXPECT_EQ(TheRun().input->IsRecording(), 0);
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 0);
    EXPECT_EQ(TheRun().saveData->ranking[0].score, 0);
    EXPECT_FALSE(std::filesystem::exists("savedata.dat"));
}

TEST_F(PlayTest, RNeedsTheWindowActive) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    headless::SetKey(kKeyR, true);
    Frame();
    // Focus is lost between press and release, so the release that would leave the game comes
    // while the window is inactive.
    headless::SetWindowActive(false);
    headless::SetKey(kKeyR, false);
    Frame();
    EXPECT_EQ(scene->PendingScene(), nullptr);
    EXPECT_TRUE(std::filesystem::exists("Replay/ReplayData.tmp"));
}
