// Keyboard and pad steering: actions from the platform become a pointer over
// a scene's targets and a one-sample click, before the input is sampled.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/Scene.h"
#include "core/SceneRunner.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "support/TestServices.h"

namespace {

constexpr int kUp = 0xC8, kDown = 0xD0, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C, kZ = 0x2C, kX = 0x2D;

// A 3 x 2 grid of 40 x 40 targets at (100 + 50 c, 100 + 50 r), the middle of the top row first.
class GridScene : public Scene {
public:
    GridScene() : Scene(TheRun()) {}
    int Initialize() override { return 1; }
    int Update() override { return 1; }
    void Render(Canvas& /*canvas*/) const override {}
    void SteeringTargets(std::vector<SteeringTarget>& out) override {
        if (!withTargets) return;
        out.push_back(Cell(1, 0));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) out.push_back(Cell(c, r));
        for (int index : asideTargets) out[static_cast<size_t>(index)].aside = true;
    }
    void SteerAside(int target, int step) override { asides.push_back({target, step}); }
    static SteeringTarget Cell(int c, int r) { return {100 + 50 * c, 100 + 50 * r, 40, 40}; }
    bool withTargets = true;
    std::vector<int> asideTargets;  // indexes of targets that take Left and Right
    std::vector<std::pair<int, int>> asides;
};

struct Pointer {
    int x = -1, y = -1;
    bool operator==(const Pointer&) const = default;
};
Pointer Centre(int c, int r) { return {120 + 50 * c, 120 + 50 * r}; }

class PointerSteeringTest : public ::testing::Test {
protected:
    PointerSteeringTest() {
        runner.steering = &steering;
        auto made = std::make_unique<GridScene>();
        scene = made.get();
        runner.Start(std::move(made));
    }
    // One frame of the game's frame step: the scene's frame ends the sample, then steering and the input sample.
    void Frame() { runner.Step(); }
    void Tap(int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
    }
    Pointer Seen() const { return {TheRun().input->mouseX, TheRun().input->mouseY}; }

    TestServices services;
    PointerSteering steering;
    VirtualPacer pacer{CurrentPlatform()};
    SceneRunner runner{pacer};
    GridScene* scene = nullptr;  // the runner's
};

TEST_F(PointerSteeringTest, DirectionsLeadToTheNearestTargetThatWayAndStopAtTheEdges) {
    std::vector<SteeringTarget> grid;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) grid.push_back(GridScene::Cell(c, r));
    // The title's shape: a column of buttons, one more low on the left, a selector low on the right.
    const std::vector<SteeringTarget> title = {
        {55, 165, 200, 60}, {55, 245, 200, 60}, {55, 325, 200, 60}, {15, 420, 80, 40}, {110, 415, 60, 60}};
    struct Case {
        const char* name;
        const std::vector<SteeringTarget>* targets;
        int from;
        NavAction direction;
        int to;
    } cases[] = {
        {"right along a row", &grid, 0, NavAction::Right, 1},
        {"down a column", &grid, 1, NavAction::Down, 4},
        {"left from the middle of the bottom row", &grid, 4, NavAction::Left, 3},
        {"up from the bottom row", &grid, 5, NavAction::Up, 2},
        {"left edge", &grid, 3, NavAction::Left, -1},
        {"right edge", &grid, 2, NavAction::Right, -1},
        {"top edge", &grid, 1, NavAction::Up, -1},
        {"bottom edge", &grid, 4, NavAction::Down, -1},
        {"title: start down to ranking", &title, 0, NavAction::Down, 1},
        {"title: story down to the selector below it", &title, 2, NavAction::Down, 4},
        {"title: selector left to exit", &title, 4, NavAction::Left, 3},
        {"title: exit right to the selector", &title, 3, NavAction::Right, 4},
        {"title: exit up to story", &title, 3, NavAction::Up, 2},
        {"not a direction", &grid, 0, NavAction::Confirm, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SteeringTarget& from = (*c.targets)[static_cast<size_t>(c.from)];
        EXPECT_EQ(PointerSteering::TargetToward(*c.targets, from.CentreX(), from.CentreY(), c.direction), c.to);
    }
}

TEST_F(PointerSteeringTest, TheFirstKeyShowsTheStartTargetThenArrowsMoveAndRepeat) {
    headless::SetMouse(5, 7);
    Frame();
    EXPECT_EQ(Seen(), (Pointer{5, 7})) << "no key yet: the mouse";
    EXPECT_EQ(HasVirtualPointer(), 0);

    Tap(kDown);  // takes over: shows the start, does not move yet
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 0));
    EXPECT_EQ(HasVirtualPointer(), 1);

    Tap(kDown);
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 1));
    Tap(kDown);  // the edge holds it
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 1));

    headless::SetKey(kLeft, true);
    headless::SetKey(kLeft, true);  // the keyboard's repeat
    Frame();
    EXPECT_EQ(Seen(), Centre(0, 1)) << "two steps, the second stopped by the edge";
    headless::SetKey(kLeft, false);
    Tap(kUp);
    Tap(kRight);
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 0)) << "two moves in one frame";
    EXPECT_EQ(TheRun().input->leftPressed + TheRun().input->rightPressed, 0) << "moving clicks nothing";
}

TEST_F(PointerSteeringTest, TurnsAndConfirmClickForOneSampleWithTheButtonUpBetweenTwo) {
    Tap(kRight);  // takes over at the start target
    Frame();
    Tap(kZ);
    Tap(kX);
    Tap(kEnter);
    Tap(kRight);
    struct Seen {
        int left, right;
        Pointer at;
    };
    std::vector<Seen> frames;
    for (int i = 0; i < 7; ++i) {
        Frame();
        frames.push_back({TheRun().input->leftPressed, TheRun().input->rightPressed, this->Seen()});
    }
    const std::vector<Seen> expected = {
        {1, 0, Centre(1, 0)}, {0, 0, Centre(1, 0)}, {0, 1, Centre(1, 0)}, {0, 0, Centre(1, 0)},
        {1, 0, Centre(1, 0)}, {0, 0, Centre(1, 0)}, {0, 0, Centre(2, 0)},
    };
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(frames[i].left, expected[i].left);
        EXPECT_EQ(frames[i].right, expected[i].right);
        EXPECT_EQ(frames[i].at, expected[i].at);
    }
}

TEST_F(PointerSteeringTest, WithoutTargetsConfirmClicksWhereThePointerIs) {
    scene->withTargets = false;
    headless::SetMouse(300, 200);
    Frame();
    Tap(kEnter);
    Frame();
    EXPECT_EQ(Seen(), (Pointer{300, 200}));
    EXPECT_EQ(TheRun().input->leftPressed, 1);
    EXPECT_EQ(GetMouseButtons(), 1) << "also for a scene that reads the buttons itself";
    Tap(kLeft);
    Frame();
    EXPECT_EQ(Seen(), (Pointer{300, 200})) << "nowhere to go";
    EXPECT_EQ(GetMouseButtons(), 0);
}

TEST_F(PointerSteeringTest, TheMouseTakesBackControlByMovingOrClicking) {
    headless::SetMouse(10, 10);
    Tap(kDown);
    Frame();
    ASSERT_EQ(Seen(), Centre(1, 0));
    headless::SetMouse(10, 10);  // no motion: the keyboard keeps it
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 0));

    headless::SetMouse(400, 300);
    Frame();
    EXPECT_EQ(Seen(), (Pointer{400, 300}));
    EXPECT_EQ(HasVirtualPointer(), 0);

    Tap(kDown);  // taken over again: back at the start
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 0));
    headless::SetButtons(1);  // a real click lands where the mouse is
    Frame();
    EXPECT_EQ(Seen(), (Pointer{400, 300}));
    EXPECT_EQ(TheRun().input->leftPressed, 1);
    headless::SetButtons(0);
}

// A new screen puts a steered pointer on its start; a replay's records are
// the input, so steering is off and what was pressed meanwhile is dropped.
TEST_F(PointerSteeringTest, ANewSceneStartsOnItsStartAndAReplayTurnsSteeringOff) {
    Tap(kDown);
    Frame();
    Tap(kDown);
    Frame();
    ASSERT_EQ(Seen(), Centre(1, 1));
    {
        GridScene next;
        steering.Steer(next, runner.Scenes() + 1);
        EXPECT_EQ(GetMousePosition(nullptr, nullptr), 0);
        int x = 0, y = 0;
        GetMousePosition(&x, &y);
        EXPECT_EQ((Pointer{x, y}), Centre(1, 0));
    }

    TheRun().input->playingBack = 1;
    headless::SetMouse(0, 0);
    Tap(kEnter);  // the viewer's pause
    steering.Steer(*scene, runner.Scenes());
    EXPECT_EQ(GetMouseButtons(), 0);
    TheRun().input->playingBack = 0;
    Tap(kRight);
    PresentFrame();
    steering.Steer(*scene, runner.Scenes());
    EXPECT_EQ(HasVirtualPointer(), 0) << "keys pressed while the replay played are dropped";
    EXPECT_EQ(GetMouseButtons(), 0);
}

}  // namespace

// A target that takes Left and Right (a slider) is told of them, with its
// index and the step, and the pointer stays on it; Up and Down still lead
// away, and Left and Right still move off a target that does not take them.
TEST_F(PointerSteeringTest, LeftAndRightOnATargetThatTakesThemAreToldToTheScene) {
    scene->asideTargets = {5};  // the middle of the bottom row
    Tap(kDown);
    Frame();  // shows the start, the middle of the top row
    Tap(kDown);
    Frame();
    ASSERT_EQ(Seen(), Centre(1, 1));
    for (int key : {kLeft, kRight, kRight}) {
        Tap(key);
        Frame();
    }
    EXPECT_EQ(Seen(), Centre(1, 1)) << "the pointer left the slider";
    EXPECT_EQ(scene->asides, (std::vector<std::pair<int, int>>{{5, -1}, {5, 1}, {5, 1}}));
    Tap(kUp);
    Frame();
    EXPECT_EQ(Seen(), Centre(1, 0));
    Tap(kLeft);
    Frame();
    EXPECT_EQ(Seen(), Centre(0, 0)) << "a target that does not take Left";
    EXPECT_EQ(scene->asides.size(), 3u);
}
