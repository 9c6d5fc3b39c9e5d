// Start-up, the scene loop with its pacing, and shutdown, on the headless
// backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "core/Scene.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

// --- WaitFrame: the frame is released 25 ms after the previous release ----

struct PacingCase {
    const char* name;
    int lastRelease;  // lastFrameTick before the wait
    int now;          // the clock when the frame's work is done
    int autoStep;
    std::vector<int> waits;      // WaitMilliseconds arguments
    int releaseMin, releaseMax;  // lastFrameTick after the wait
};

TEST(WaitFrame, ReleasesOnTheGridWithoutCatchingUp) {
    const PacingCase cases[] = {
        // 10 ms of work: one sleep to the mark, released on it.
        {"short frame", 1000, 1010, 0, {15}, 1025, 1025},
        // A 40 ms frame: no sleep, no catch-up; pacing restarts from now.
        {"overrun", 1000, 1040, 0, {}, 1040, 1040},
        // Exactly 25 ms: one pump (a wait of 0), then the frame goes at once.
        {"exact", 1000, 1025, 0, {0}, 1025, 1025},
        // The 32-bit tick wraps between the two frames: 15 ms have passed.
        {"wrap", -10, 5, 0, {10}, 15, 15},
        {"wrap overrun", -10, 30, 0, {}, 30, 30},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices services(WithoutInstances());
        Game game(TheRun(), SceneId::Title);
        game.lastFrameTick = c.lastRelease;
        headless::SetTime(c.now);
        headless::SetAutoStep(c.autoStep);
        EXPECT_EQ(game.WaitFrame(25), 1);
        EXPECT_EQ(headless::WaitLog(), c.waits);
        EXPECT_GE(game.lastFrameTick, c.releaseMin);
        EXPECT_LE(game.lastFrameTick, c.releaseMax);
    }
}

TEST(WaitFrame, FrameAfterAnOverrunIsPacedFromTheLateStart) {
    TestServices services(WithoutInstances());
    Game game(TheRun(), SceneId::Title);
    game.lastFrameTick = 1000;
    headless::SetTime(1040);
    game.WaitFrame(25);
    EXPECT_EQ(game.lastFrameTick, 1040);
    headless::SetTime(1050);  // the next frame takes 10 ms
    game.WaitFrame(25);
    EXPECT_EQ(headless::WaitLog(), std::vector<int>{15});
    EXPECT_EQ(game.lastFrameTick, 1065);
}

// --- Initialize and shutdown -------------------------------------------------

TEST(GameStart, DebugRunsWindowedWithoutAskingAndKeepsTheLog) {
    TestServices services(WithoutInstances());
    TheRun().flags.debugMode = 1;
    headless::SetYesNoAnswer(1);  // would mean fullscreen if the question came
    headless::SetTime(777);
    {
        Game game(TheRun(), SceneId::Title);
        ASSERT_EQ(game.Initialize(), 1);
        EXPECT_EQ(IsWindowMode(), 1);
        EXPECT_EQ(headless::LogFileEnabled(), 1);
        EXPECT_EQ(headless::WindowTitle(), "Zelm");
        EXPECT_EQ(headless::AlwaysRunFlag(), 1);
        EXPECT_NE(TheRun().input, nullptr);
        EXPECT_NE(TheRun().cache, nullptr);
        EXPECT_NE(TheRun().saveData, nullptr);
        EXPECT_EQ(game.lastFrameTick, 777);
        EXPECT_EQ(TheRun().fatal.raised, 0);
    }
    // Shutdown: everything gone, the save file written.
    EXPECT_EQ(TheRun().input, nullptr);
    EXPECT_EQ(TheRun().cache, nullptr);
    EXPECT_EQ(TheRun().saveData, nullptr);
    EXPECT_EQ(headless::LiveImageCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(services.Dir() / "savedata.dat"));
}

TEST(GameStart, OnlyYesGivesFullscreen) {
    for (int answer : {1, 0}) {
        TestServices services(WithoutInstances());
        headless::SetYesNoAnswer(answer);
        Game game(TheRun(), SceneId::Title);
        ASSERT_EQ(game.Initialize(), 1);
        EXPECT_EQ(IsWindowMode(), answer == 1 ? 0 : 1);
        EXPECT_EQ(headless::LogFileEnabled(), 0);
    }
}

TEST(GameStart, PlatformFailureCreatesNothingAndKeepsTheSaveFile) {
    TestServicesOptions options = WithoutInstances();
    options.saveFile.assign(256, 0x5a);
    TestServices services(options);
    TheRun().flags.debugMode = 1;
    headless::SetPlatformInitFails(true);
    {
        Game game(TheRun(), SceneId::Title);
        EXPECT_EQ(game.Initialize(), 0);
        EXPECT_EQ(TheRun().input, nullptr);
        EXPECT_EQ(TheRun().cache, nullptr);
        EXPECT_EQ(TheRun().saveData, nullptr);
    }
    // A save file that was never read is not overwritten with defaults.
    EXPECT_EQ(services.ReadFile("savedata.dat"), std::vector<unsigned char>(256, 0x5a));
}

// --- The scene loop ------------------------------------------------------------

std::vector<std::string> events;

class StepScene : public Scene {
public:
    StepScene(std::string name, int handOverAt, int quitAt)
        : Scene(TheRun()), name(name), handOverAt(handOverAt), quitAt(quitAt) {}
    ~StepScene() override { events.push_back(name + " destroyed"); }
    int Initialize() override {
        events.push_back(name + " initialized");
        return 1;
    }
    int Update() override {
        frame++;
        events.push_back(name + " frame " + std::to_string(frame) + " mouse " + std::to_string(TheRun().input->mouseX));
        if (frame == quitAt) return 0;
        if (frame == handOverAt) {
            HandOver(SceneId::Story);
            events.push_back(name + " named B");
        }
        return 1;
    }
    void Render(Canvas& /*canvas*/) const override {}

    std::string name;
    int handOverAt, quitAt, frame = 0;
};

TEST(GameLoop, SwapsAfterTheFrameAndSamplesInputLast) {
    TestServices services(WithoutInstances());
    TheRun().flags.debugMode = 1;
    events.clear();
    TheRun().RegisterScene(SceneId::Title, [](RunState&, const SceneArgs&) -> std::unique_ptr<Scene> {
        auto a = std::make_unique<StepScene>("A", 2, 0);
        a->Initialize();
        return a;
    });
    TheRun().RegisterScene(SceneId::Story, [](RunState&, const SceneArgs&) -> std::unique_ptr<Scene> {
        auto b = std::make_unique<StepScene>("B", 0, 2);
        b->Initialize();
        return b;
    });
    Game game(TheRun(), SceneId::Title);
    ASSERT_EQ(game.Initialize(), 1);
    headless::SetAutoStep(1);
    headless::SetMouse(100, 50);
    EXPECT_EQ(game.Run(), 1);
    const std::vector<std::string> expected = {
        "A initialized",
        "A frame 1 mouse 0",  // the first frame runs on the input's reset state
        "A frame 2 mouse 100",
        "B initialized",  // at A's call, during its frame
        "A named B",
        "A destroyed",  // after A's last frame
        "B frame 1 mouse 100", "B frame 2 mouse 100", "B destroyed",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(headless::PresentCount(), 3) << "every frame but the quitting one is shown";
}

TEST(GameLoop, FatalErrorEndsTheLoopAndTheProgramReportsIt) {
    TestServices services(WithoutInstances());
    TheRun().flags.debugMode = 1;
    events.clear();
    headless::FailLoadsOf("grp\\pointer.dat");
    struct LoadingScene : StepScene {
        LoadingScene() : StepScene("L", 0, 0) {}
        int Initialize() override {
            TheRun().cache->Get("pointer.dat", kImage);
            return 1;
        }
    };
    TheRun().RegisterScene(SceneId::Title, [](RunState&, const SceneArgs&) -> std::unique_ptr<Scene> {
        auto scene = std::make_unique<LoadingScene>();
        scene->Initialize();
        return scene;
    });
    Game game(TheRun(), SceneId::Title);
    ASSERT_EQ(game.Initialize(), 1);
    headless::SetAutoStep(1);
    EXPECT_EQ(game.Run(), 1);
    EXPECT_EQ(TheRun().fatal.raised, 1);
    EXPECT_EQ(events, std::vector<std::string>{"L destroyed"}) << "the scene's own frame never ran";
    EXPECT_EQ(headless::WaitAnyKeyCount(), 1);
}

}  // namespace
