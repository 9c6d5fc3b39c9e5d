// What steers on the headless backend, through the mapping the window
// backend uses: the keys' table, a pad's buttons as keys, its d-pad and
// stick with their dead zone and repeat.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"

namespace {

using Actions = std::vector<NavAction>;

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() {
        SelectBackend(Backend::Headless);
        headless::Reset();
    }
    ~NavigationTest() override { headless::Reset(); }
    // Time passes as in the game: one frame of 25 ms, messages pumped.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            headless::AdvanceTime(25);
            ProcessMessage();
        }
    }
};

TEST_F(NavigationTest, KeysSteerByTheTableAndOnlyTheArrowsRepeat) {
    struct Case {
        int key;
        bool repeat;
        Actions actions;
    } cases[] = {
        {0xC8, false, {NavAction::Up}},
        {0x11, false, {NavAction::Up}},
        {0xD0, false, {NavAction::Down}},
        {0x1F, false, {NavAction::Down}},
        {0xCB, true, {NavAction::Left}},
        {0x1E, true, {NavAction::Left}},
        {0xCD, true, {NavAction::Right}},
        {0x20, true, {NavAction::Right}},
        {0x2C, false, {NavAction::TurnLeft}},
        {0x24, false, {NavAction::TurnLeft}},
        {0x2D, false, {NavAction::TurnRight}},
        {0x25, false, {NavAction::TurnRight}},
        {0x1C, false, {NavAction::Confirm}},
        {0x39, false, {NavAction::Confirm}},
        {0x2C, true, {}},
        {0x1C, true, {}},
        {0x19, false, {}},
        {0x13, false, {}},
        {0x01, false, {}},
        {0x32, false, {}},  // P, R, Escape, M: their own meanings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << (c.repeat ? " repeated" : ""));
        headless::SetKey(c.key, true);
        if (c.repeat) {
            TakeNavActions();
            headless::SetKey(c.key, true);
        }
        headless::SetKey(c.key, false);
        EXPECT_EQ(TakeNavActions(), c.actions);
    }
}

TEST_F(NavigationTest, APadsButtonsCountAsKeysAndItsDirectionsRepeatWhileHeld) {
    headless::SetPadButton(1, PadButton::A, true);
    headless::SetPadButton(1, PadButton::Start, true);
    EXPECT_EQ(TakeNavActions(), (Actions{NavAction::TurnLeft}));
    EXPECT_EQ(IsKeyDown(0x2C), 1);
    EXPECT_EQ(IsKeyDown(0x19), 1);
    headless::SetPadButton(1, PadButton::B, true);
    headless::SetPadButton(1, PadButton::Back, true);
    EXPECT_EQ(TakeNavActions(), (Actions{NavAction::TurnRight}));
    EXPECT_EQ(IsKeyDown(0x13), 1) << "Back is R: the title, or the story skipped";
    for (PadButton b : {PadButton::A, PadButton::B, PadButton::Start, PadButton::Back})
        headless::SetPadButton(1, b, false);
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x2C), 0);

    // Held: once at once, again after 300 ms, then every 100 ms.
    headless::SetPadButton(1, PadButton::Right, true);
    EXPECT_EQ(TakeNavActions().size(), 1u);
    EXPECT_EQ(IsKeyDown(0xCD), 1);
    Frames(11);  // 275 ms
    EXPECT_TRUE(TakeNavActions().empty());
    Frames(1);
    EXPECT_EQ(TakeNavActions(), (Actions{NavAction::Right}));
    Frames(8);  // 200 ms
    EXPECT_EQ(TakeNavActions().size(), 2u);
    headless::SetPadButton(1, PadButton::Right, false);
    Frames(20);
    EXPECT_TRUE(TakeNavActions().empty());

    // Two pads hold Start; one unplugged, the other still holds it.
    headless::SetPadButton(1, PadButton::Start, true);
    headless::SetPadButton(2, PadButton::Start, true);
    headless::RemovePad(1);
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x19), 1);
    headless::RemovePad(2);
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x19), 0);
}

TEST_F(NavigationTest, TheStickPointsPastItsDeadZoneAndLetsGoWellInsideIt) {
    struct Step {
        int x, y;
        Actions actions;
    } steps[] = {
        {8000, 0, {}},                        // resting off-centre
        {15000, 0, {}},                       // still inside
        {20000, 0, {NavAction::Right}},       // out
        {12000, 3000, {}},                    // back a little: still held, no new step
        {9000, 0, {}},                        // let go
        {0, -20000, {NavAction::Up}},         // up is negative
        {-25000, -20000, {NavAction::Left}},  // the stronger axis decides
        {0, 0, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "stick " << s.x << ", " << s.y);
        headless::SetPadStick(0, s.x, s.y);
        EXPECT_EQ(TakeNavActions(), s.actions);
    }
    headless::SetPadStick(0, 0, 30000);
    Frames(12);  // 300 ms: the first repeat
    EXPECT_EQ(TakeNavActions(), (Actions{NavAction::Down, NavAction::Down}));
}

}  // namespace
