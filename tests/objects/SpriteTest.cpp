/*
 * Pins down how a sprite moves, stops and answers the mouse. The motion tests set position, speed
 * and acceleration, usually call SetTarget, then step Move and compare with values worked out by
 * hand; those values depend on the position moving before the speed changes. Horizontal motion
 * stops once it has passed its target, while vertical motion treats the target as a floor and
 * bounces until it rests. The order of calls matters, because SetTarget decides from the motion at
 * that moment which axes have already arrived. The mouse tests need a full set of services, since
 * CheckMouse reads the run's input and the size of the sprite's image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/InputState.h"
#include "objects/Sprite.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "core/RunState.h"
#include "support/TestServices.h"

namespace {

// Motion needs no input, pictures or cache: a run state never opened.
RunState& MotionOnly() {
    // Built on the first call and then shared by the motion tests; each of them makes its own
    // sprite, so no motion carries over.
    static RunState run{CurrentPlatform()};
    return run;
}

// ---- motion ----------------------------------------------------------------

TEST(SpriteMove, DelayHoldsStillButCountersRun) {
    Sprite s{MotionOnly()};
    s.vx = 2;
    s.delay = 3;
    s.Move();
    s.Move();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.delay, 1);
    // The delay goes 3, 2, 1, 0, and the move that brings it to 0 is the first to change x. Life
    // has dropped by one on each of the three moves, from 100 to 97.
    s.Move();
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(s.life, 97);
    // Both counters keep going below zero.
    s.Move();
    EXPECT_EQ(s.delay, -1);
    EXPECT_EQ(s.life, 96);
}

TEST(SpriteMove, FrozenLifeStays) {
    Sprite s{MotionOnly()};
    s.lifeFrozen = 1;
    for (int i = 0; i < 500; i++) s.Move();
    EXPECT_EQ(s.life, 100);
}

// Fixes the order inside Move: x takes the old speed of 1, and only then does the speed become
// 1.5. The other way round, x would be 1.5 and the worked numbers of the later tests would shift.
TEST(SpriteMove, PositionAdvancesWithPreviousVelocity) {
    Sprite s{MotionOnly()};
    s.vx = 1;
    s.ax = 0.5;
    s.vy = -2;
    s.ay = 1;
    s.Move();
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.vx, 1.5);
    EXPECT_EQ(s.y, -2);
    EXPECT_EQ(s.vy, -1);
}

// With no speed and no acceleration both axes count as arrived at once. The sprite is not carried
// to the target; the next Move merely ends the seeking and leaves it at (12, 34).
TEST(SpriteMove, SetTargetAtRestEndsSeekingOnNextMoveOnly) {
    Sprite s{MotionOnly()};
    s.x = 12;
    s.y = 34;
    s.SetTarget(100, 200);
    EXPECT_EQ(s.seeking, 1);
    EXPECT_EQ(s.arrivedX, 1);
    EXPECT_EQ(s.arrivedY, 1);
    s.Move();
    EXPECT_EQ(s.seeking, 0);
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, 34);
}

TEST(SpriteMove, HorizontalStopIsStrict) {
    Sprite s{MotionOnly()};
    s.x = 55;
    s.vx = 15;
    s.SetTarget(1000, 0);
    // 55 + 63 x 15 is exactly 1000. Being on the target is not yet past it, so the sprite keeps
    // its speed for one more move.
    for (int i = 0; i < 63; i++) s.Move();
    EXPECT_EQ(s.x, 1000);  // reached, not passed
    EXPECT_EQ(s.arrivedX, 0);
    EXPECT_EQ(s.vx, 15);
    EXPECT_EQ(s.seeking, 1);
    s.Move();  // 1015: passed, put back
    EXPECT_EQ(s.x, 1000);
    EXPECT_EQ(s.vx, 0);
    EXPECT_EQ(s.arrivedX, 1);
    EXPECT_EQ(s.seeking, 0);
}

// The speed grows from -1 by -1 a move, so x is 300 - n(n + 1) / 2: 255 after nine moves and 245
// after ten. Passing 250 to the left puts it back on the target and clears the acceleration as
// well as the speed.
TEST(SpriteMove, HorizontalStopLeftward) {
    Sprite s{MotionOnly()};
    s.x = 300;
    s.vx = -1;
    s.ax = -1;
    s.SetTarget(250, 0);
    int moves = 0;
    while (s.seeking && moves < 100) {
        s.Move();
        moves++;
    }
    EXPECT_EQ(moves, 10);  // 300 - 55 = 245 after the 10th move
    EXPECT_EQ(s.x, 250);
    EXPECT_EQ(s.vx, 0);
    EXPECT_EQ(s.ax, 0);
}

// Arrival flags are taken when SetTarget runs: motion started afterwards is free.
TEST(SpriteMove, VelocityWrittenAfterSetTargetIsNotStopped) {
    Sprite s{MotionOnly()};
    s.SetTarget(10, 0);
    // Set after SetTarget, which has already marked the axis as arrived. Five moves of 5 then go
    // past the target of 10 to 25.
    s.vx = 5;
    for (int i = 0; i < 5; i++) s.Move();
    EXPECT_EQ(s.x, 25);
    EXPECT_EQ(s.arrivedX, 1);
}

// A drop from y0 onto a floor. Moves are counted from 1.
struct BounceCase {
    double y0;
    double ay;
    double floor;
    std::vector<int> bounceMoves;  // the last one is where it rests
};

class SpriteBounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(SpriteBounce, BouncesAndRestsOnTheGivenMoves) {
    const BounceCase& c = GetParam();
    Sprite s{MotionOnly()};
    s.y = c.y0;
    s.ay = c.ay;
    s.SetTarget(0, c.floor);
    std::vector<int> bounces;
    int move = 0;
    while (s.seeking && move < 1000) {
        const double before = s.vy;
        s.Move();
        move++;
        // The positive acceleration raises vy on each move in between, so a fall in vy marks a
        // bounce. Coming to rest also lowers it, to 0, and so adds the last entry.
        if (s.vy < before) bounces.push_back(move);
    }
    EXPECT_EQ(bounces, c.bounceMoves);
    EXPECT_EQ(s.y, c.floor);
    EXPECT_EQ(s.vy, 0);
    EXPECT_EQ(s.ay, 0);
    EXPECT_EQ(s.arrivedY, 1);
}

// The first bounce can be checked by hand: after n moves the way is ay x n(n - 1) / 2. From 0 with
// 1.0, move 14 reaches 91 and move 15 reaches 105, past the floor at 100.
INSTANTIATE_TEST_SUITE_P(Examples, SpriteBounce,
                         ::testing::Values(BounceCase{0, 1.0, 100, {15, 32, 44}},
                                           BounceCase{-500, 0.7, 200, {46, 94, 121, 138}},
                                           BounceCase{-100, 1.0, 415, {33, 68, 89, 103, 113}}));

TEST(SpriteMove, WorkedBounceValues) {
    Sprite s{MotionOnly()};
    s.ay = 1.0;
    s.SetTarget(0, 100);
    for (int i = 0; i < 14; i++) s.Move();
    EXPECT_EQ(s.y, 91);  // 14 * 13 / 2
    // The step goes to 105 with a speed of 15. The bounce halves both: 5 below the floor becomes
    // 2.5 above it, and 15 becomes -7.5.
    s.Move();
    EXPECT_EQ(s.y, 97.5);
    EXPECT_EQ(s.vy, -7.5);
    // Seventeen more moves lead to 106 with a speed of 9.5, which the second bounce turns into 97
    // and -4.75.
    for (int i = 15; i < 32; i++) s.Move();
    EXPECT_EQ(s.y, 97.0);
    EXPECT_EQ(s.vy, -4.75);
}

// One Move from y = 150, already 50 below a floor at 100.
struct FloorCase {
    double vy;
    double ay;
    double y;  // after the Move
    double vyAfter;
    int arrived;
};

class SpriteFloor : public ::testing::TestWithParam<FloorCase> {};

// Below the floor line means a bounce, whichever way the object moves.
TEST_P(SpriteFloor, ReflectsWhateverTheVelocity) {
    const FloorCase& c = GetParam();
    Sprite s{MotionOnly()};
    s.y = 150;
    s.vy = c.vy;
    s.ay = c.ay;
    s.SetTarget(0, 100);
    s.Move();
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.vy, c.vyAfter);
    EXPECT_EQ(s.arrivedY, c.arrived);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteFloor,
                         ::testing::Values(FloorCase{10, 0, 70, -5, 0},      // down: 160 -> 70
                                           FloorCase{-10, 0, 80, 5, 0},      // up, still below: 140 -> 80
                                           FloorCase{-2, 0, 100, 0, 1},      // slow: rests on the line
                                           FloorCase{0, 2, 100, 0, 1},       // gravity alone: 150 -> 75, vy -1, rests
                                           FloorCase{-60, 0, 90, -60, 0}));  // above after the step: no bounce

// Vertical motion only ends by falling onto the floor: thrown up without
// gravity, the object never comes back and keeps seeking.
TEST(SpriteMove, ThrownUpWithoutGravityNeverArrives) {
    Sprite s{MotionOnly()};
    s.y = 100;
    s.vy = -10;
    s.SetTarget(0, 500);
    for (int i = 0; i < 200; i++) s.Move();
    EXPECT_EQ(s.seeking, 1);
    EXPECT_EQ(s.arrivedY, 0);
    EXPECT_LT(s.y, -1000);
}

// The sprite climbs from 300 to 245 before gravity turns it, and still has to come to rest on the
// floor at 400.
TEST(SpriteMove, RisingWithGravityFallsBackOntoTheFloor) {
    Sprite s{MotionOnly()};
    s.y = 300;
    s.vy = -10;
    s.ay = 1;
    s.SetTarget(0, 400);
    int moves = 0;
    while (s.seeking && moves < 1000) {
        s.Move();
        moves++;
    }
    EXPECT_LT(moves, 1000);
    EXPECT_EQ(s.y, 400);
}

// ---- size and mouse --------------------------------------------------------

class SpriteMouse : public ::testing::Test {
protected:
    TestServices services;
};

TEST_F(SpriteMouse, NoImageMeasuresZero) {
    Sprite s{TheRun()};
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetHeight(), 0);
}

TEST_F(SpriteMouse, SizeComesFromTheImage) {
    headless::SetImageSizeForPath("grp\\box.dat", 40, 30);
    Sprite s{TheRun()};
    s.image = LoadImageFile("grp\\box.dat");
    EXPECT_EQ(s.GetWidth(), 40);
    EXPECT_EQ(s.GetHeight(), 30);
}

// Counts what CheckMouse asks for, and can refuse interaction.
class ProbeSprite : public Sprite {
public:
    using Sprite::Sprite;
    // Counts the question and passes it on, so the hit test still works with the real image size.
    int GetWidth() override {
        widthCalls++;
        return Sprite::GetWidth();
    }
    int GetHeight() override {
        heightCalls++;
        return Sprite::GetHeight();
    }
    int IsInteractive() override { return interactive; }
    int OnClick() override {
        clicks++;
        return 1;
    }
    mutable int widthCalls = 0;  // counted by the const size queries
    mutable int heightCalls = 0;
    int clicks = 0;
    int interactive = 1;
};

struct MouseCase {
    int mx, my;
    int hovered;
    int widthCalls, heightCalls;
};

class SpriteHit : public ::testing::TestWithParam<MouseCase> {
protected:
    TestServices services;
};

// The counts show the order of the tests: left edge, right edge, top, bottom. Each failure ends
// the check, so a mouse left of the sprite asks for no size at all.
TEST_P(SpriteHit, InclusiveRectangleAskingOnlyWhatIsNeeded) {
    const MouseCase& c = GetParam();
    headless::SetImageSizeForPath("grp\\box.dat", 40, 30);
    ProbeSprite s{TheRun()};
    s.image = LoadImageFile("grp\\box.dat");
    // A fractional x shows that the edges are not rounded: 10 is outside and 11 inside, up to
    // 50.5.
    s.x = 10.5;
    s.y = 20;
    TheRun().input->mouseX = c.mx;
    TheRun().input->mouseY = c.my;
    TheRun().input->leftPressed = 0;
    s.CheckMouse();
    EXPECT_EQ(s.hovered, c.hovered);
    EXPECT_EQ(s.pressed, 0);
    EXPECT_EQ(s.widthCalls, c.widthCalls);
    EXPECT_EQ(s.heightCalls, c.heightCalls);
}

INSTANTIATE_TEST_SUITE_P(Corners, SpriteHit,
                         ::testing::Values(MouseCase{10, 20, 0, 0, 0},    // left of 10.5
                                           MouseCase{11, 20, 1, 1, 1},    // top-left
                                           MouseCase{50, 50, 1, 1, 1},    // x + 40 = 50.5, y + 30 = 50
                                           MouseCase{51, 30, 0, 1, 0},    // right of 50.5
                                           MouseCase{30, 19, 0, 1, 0},    // above: height not asked
                                           MouseCase{30, 51, 0, 1, 1}));  // below the bottom row

TEST_F(SpriteMouse, ClickSetsPressedAndCallsOnClick) {
    ProbeSprite s{TheRun()};  // no image: a 1 x 1 rectangle at (0, 0)
    TheRun().input->mouseX = 0;
    TheRun().input->mouseY = 0;
    TheRun().input->leftPressed = 1;
    s.CheckMouse();
    EXPECT_EQ(s.hovered, 1);
    EXPECT_EQ(s.pressed, 1);
    EXPECT_EQ(s.clicks, 1);
    TheRun().input->leftPressed = 0;
    s.CheckMouse();
    EXPECT_EQ(s.pressed, 0);
    EXPECT_EQ(s.hovered, 1);
    // The button is down but the mouse is outside the rectangle, so the click count stays at 1.
    TheRun().input->mouseX = 5;
    TheRun().input->leftPressed = 1;
    s.CheckMouse();
    EXPECT_EQ(s.hovered, 0);
    EXPECT_EQ(s.clicks, 1);
}

// Refusing interaction does not keep the click from OnClick. It only decides the flags, which are
// both 0 when CheckMouse returns.
TEST_F(SpriteMouse, NonInteractiveStillGetsOnClickButEndsUnhovered) {
    ProbeSprite s{TheRun()};
    s.interactive = 0;
    TheRun().input->mouseX = 0;
    TheRun().input->mouseY = 0;
    TheRun().input->leftPressed = 1;
    s.CheckMouse();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.hovered, 0);
    EXPECT_EQ(s.pressed, 0);
}

}  // namespace
