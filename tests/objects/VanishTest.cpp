// Chain counter, score popup, dropping block, vanish particles and their pool
// on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/TestServices.h"
#include "ObjectsTestSupport.h"
#include "core/RunState.h"
#include "objects/Obj_Vanish.h"

using objtest::CallsOf;
using objtest::SizedImage;

namespace {

// Sizes the images the expected numbers rest on: large digits of 50 x 60, so that the width of a
// drawn cell divided by 50 gives the scale, and a chain label of 90 x 30.
class VanishTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i)
            TheRun().pictures.digitImagesLarge[i] = SizedImage("grp\\big" + std::to_string(i) + ".dat", 50, 60);
        TheRun().pictures.rankChainImage = SizedImage("grp\\rank_rensa.dat", 90, 30);
    }
    void TearDown() override {
        for (int& d : TheRun().pictures.digitImagesLarge) d = -1;
        TheRun().pictures.rankChainImage = -1;
    }
    TestServices services;
};

// --- chain counter ----------------------------------------------------------

class ChainCounterTest : public VanishTest {
protected:
    // The base runs first, so the digit and label images are loaded before the counter is set up
    // at (520, 170).
    void SetUp() override {
        VanishTest::SetUp();
        counter.Init(520, 170, 0);
    }
    // One frame; true when the display (label included) was drawn.
    bool Frame(int chain) {
        // Clearing here limits CallsOf to the frame just drawn. The label is the sign of
        // visibility because it keeps being drawn while the number shrinks to nothing.
        headless::ClearDrawLog();
        counter.ShowChain(chain);
        counter.Render(TestCanvas());
        return !CallsOf("DrawImage").empty();
    }
    // Width of the first digit cell drawn in the last frame, 0 if none.
    int DigitWidth() {
        // An empty cell at scale 0 and no cell at all both give 0, so this tells the size and not
        // whether the display is shown.
        std::vector<DrawCall> cells = CallsOf("DrawImageStretched");
        return cells.empty() ? 0 : cells[0].x2 - cells[0].x1;
    }
    // Constructed after the base fixture, whose services the run belongs to.
    ChainCounter counter{TheRun()};
};

TEST_F(ChainCounterTest, NothingShowsWhileThereIsNoChain) {
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(Frame(0)) << "frame " << i;
    // Covers the last frame only, since Frame clears the log; the loop above has checked the label
    // on each frame.
    EXPECT_TRUE(headless::DrawLog().empty());
    EXPECT_EQ(counter.linger, 0);
}

// A frame draws first and eases afterwards: the first one shows the digit at scale 3, 150 x 180,
// and leaves 2.8 behind. Ten steps of 0.2 lead from 3.0 to 1.0. The comparison with 1.0 is exact,
// so a rounding rest from adding 0.2 steps would fail it.
TEST_F(ChainCounterTest, PopsToThreeTimesAndSettlesToExactlyOneInTenFrames) {
    ASSERT_TRUE(Frame(3));
    std::vector<DrawCall> cells = CallsOf("DrawImageStretched");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].image, TheRun().pictures.digitImagesLarge[3]);
    // dx = (int)(15 * 3 * 1 / 2 + 2 * 40) = 102, dy = 45
    EXPECT_EQ(cells[0].x1, 520 - 102);
    EXPECT_EQ(cells[0].y1, 170 - 45);
    EXPECT_EQ(cells[0].x2 - cells[0].x1, 150);
    EXPECT_EQ(cells[0].y2 - cells[0].y1, 180);
    std::vector<DrawCall> label = CallsOf("DrawImage");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].image, TheRun().pictures.rankChainImage);
    EXPECT_EQ(label[0].x1, 534);
    EXPECT_EQ(label[0].y1, 220);
    EXPECT_EQ(label[0].transparent, 1);

    EXPECT_EQ(counter.scale, 2.8);
    for (int frame = 2; frame <= 9; ++frame) {
        Frame(3);
        EXPECT_GT(counter.scale, 1.0) << "frame " << frame;
    }
    Frame(3);  // the tenth frame of the count
    EXPECT_EQ(counter.scale, 1.0);
    for (int i = 0; i < 5; ++i) {
        Frame(3);
        EXPECT_EQ(DigitWidth(), 50);
        EXPECT_EQ(counter.scale, 1.0);
    }
}

// Each count lasts one frame here, so the next pop begins while the scale is still at 2.8 and must
// start again from 3.
TEST_F(ChainCounterTest, EveryNewCountPopsAgain) {
    for (int c : {1, 2, 3}) {
        ASSERT_TRUE(Frame(c));
        EXPECT_EQ(DigitWidth(), 150) << "count " << c;
        EXPECT_EQ(counter.shownChain, c);
    }
}

// After the chain ends the number shrinks by 0.05 a frame while the label
// stays; the whole display is drawn on 39 more frames and hidden on the 40th.
TEST_F(ChainCounterTest, HidesOnTheFortiethFrameAfterTheChainEnds) {
    // Ten frames settle the scale and two more are to spare, so the chain ends from a number at
    // rest.
    for (int i = 0; i < 12; ++i) Frame(2);
    ASSERT_EQ(counter.scale, 1.0);
    for (int frame = 1; frame <= 39; ++frame) ASSERT_TRUE(Frame(0)) << "frame " << frame;
    EXPECT_FALSE(Frame(0));
    EXPECT_EQ(counter.visible, 0);
    // The last count is remembered after hiding, but the frames without a chain that follow do not
    // bring it back.
    EXPECT_EQ(counter.shownChain, 2);
    for (int i = 0; i < 50; ++i) ASSERT_FALSE(Frame(0));
    EXPECT_EQ(counter.linger, 40);  // rests full while hidden

    ASSERT_TRUE(Frame(5));
    EXPECT_EQ(DigitWidth(), 150);
}

// Frame k after the end is drawn at 1 - 0.05 x (k - 1), because drawing comes before easing: 50
// wide on the first, 47.5 cut to 47 on the second, and 0 on the 21st, which is widths[20]. Two
// extra frames show that the loop runs past that point.
TEST_F(ChainCounterTest, ShrinkingNumberIsGoneAfterTwentyFramesAndDriftsRight) {
    for (int i = 0; i < 12; ++i) Frame(4);
    std::vector<int> widths, lefts;
    for (int frame = 1; frame <= 22; ++frame) {
        Frame(0);
        widths.push_back(DigitWidth());
        std::vector<DrawCall> cells = CallsOf("DrawImageStretched");
        lefts.push_back(cells.empty() ? 0 : cells[0].x1);
    }
    EXPECT_EQ(widths[0], 50);        // drawn at 1.0, then eased
    EXPECT_EQ(widths[1], 47);        // 50 x 0.95
    EXPECT_EQ(widths[20], 0);        // scale 0 draws an empty cell
    EXPECT_GT(lefts[10], lefts[1]);  // dx shrinks (and turns negative)
    EXPECT_GT(lefts[19], 520);
}

// A chain that starts while the last display lingers does not refill the
// count: after it ends the display hides when the left-over runs out.
TEST_F(ChainCounterTest, NewChainWhileLingeringUsesTheLeftOverCount) {
    for (int i = 0; i < 12; ++i) Frame(2);
    // Ten frames without a chain take the count from 40 to 30.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame(0));
    const int leftOver = counter.linger;
    ASSERT_EQ(leftOver, 30);
    // While a chain runs the count stands still: it is neither used up nor filled again.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame(3));
    EXPECT_EQ(counter.linger, leftOver);
    // With 30 left, 29 frames are still drawn and the 30th hides the display.
    for (int frame = 1; frame <= leftOver - 1; ++frame) ASSERT_TRUE(Frame(0)) << "frame " << frame;
    EXPECT_FALSE(Frame(0));
}

// The counts run from 0 to 6 over and over, mixing running, lingering and new chains, and the life
// stays at 1 through all of it.
TEST_F(ChainCounterTest, NeverExpires) {
    for (int i = 0; i < 300; ++i) Frame(i % 7);
    EXPECT_EQ(counter.life, 1);
}

// --- score popup and dropping block ---------------------------------------

TEST_F(VanishTest, ScorePopupRisesTwentyFourPixelsInItsTwentyFiveFrames) {
    ScorePopup popup{TheRun()};
    popup.Init(150, 100, 1234);
    headless::ClearDrawLog();
    int frames = 0;
    // The test of life comes after drawing, so the frame on which the life runs out is still in
    // the log.
    do {
        popup.Update();
        popup.Render(TestCanvas());
        ++frames;
    } while (popup.life > 0);
    EXPECT_EQ(frames, 25);
    std::vector<DrawCall> texts = CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 25u);
    // The first frame is drawn at the starting height. With one pixel a frame, the 25th stands 24
    // higher, at 76.
    EXPECT_EQ(texts.front().y1, 100);
    EXPECT_EQ(texts.back().y1, 76);
    EXPECT_EQ(texts.back().x1, 150);
    EXPECT_EQ(texts.back().text, "1234");
    EXPECT_EQ(texts.back().color, MakeColor(255, 175, 60));
}

TEST_F(VanishTest, BlockSpriteFallsWithGravityForAHundredFrames) {
    TheRun().pictures.blockImages[5] = SizedImage("grp\\block05.dat", 42, 42);
    BlockSprite block{TheRun()};
    // Column 3 and row 7 of a grid of 42 pixel cells that begins at (150, 70), which gives (276,
    // 364).
    block.Init(150 + 42 * 3, 70 + 42 * 7, 5);
    headless::ClearDrawLog();
    int frames = 0;
    do {
        block.Update();
        block.Render(TestCanvas());
        ++frames;
    } while (block.life > 0);
    EXPECT_EQ(frames, 100);
    std::vector<DrawCall> calls = CallsOf("DrawImage");
    ASSERT_EQ(calls.size(), 100u);
    EXPECT_EQ(calls[0].image, TheRun().pictures.blockImages[5]);
    EXPECT_EQ(calls[0].transparent, 1);
    // The first draw shows the block before it has moved. The speed starts at 1 and gains 0.05 a
    // move, and the fraction is cut off when drawing.
    const int ys[] = {364, 365, 366, 367};  // 364, 365, 366.05, 367.15
    for (int i = 0; i < 4; ++i) EXPECT_EQ(calls[i].y1, ys[i]);
    // y after k moves: 364 + k + 0.05 k (k - 1) / 2; drawn at k = 99
    EXPECT_EQ(calls[99].y1, 364 + 99 + 242);
    EXPECT_EQ(calls[99].x1, 276);
    TheRun().pictures.blockImages[5] = -1;
}

// --- particles ----------------------------------------------------------------

TEST_F(VanishTest, ScaledCentredDrawingTruncatesEachCornerTowardZero) {
    int image = SizedImage("grp\\vanish_r.dat", 15, 20);
    struct Case {
        int x, y;
        double scale;
        int x1, y1, x2, y2;
    };
    // The image is 15 x 20, so at scale 1 the corners lie 7.5 and 10 from the centre. Each corner
    // is cut on its own, which is why the size can differ from the scaled one: at scale 0.01 the
    // corners 9.925 and 10.075 become 9 and 10, still one pixel wide.
    const Case cases[] = {
        {100, 50, 1.0, 92, 40, 107, 60},  // 92.5 -> 92, 107.5 -> 107
        {100, 50, 0.6, 95, 44, 104, 56},  // half sizes 4.5 and 6
        {0, 0, 0.5, -3, -5, 3, 5},        // -3.75 -> -3, not -4
        {10, 10, 0.01, 9, 9, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        headless::ClearDrawLog();
        DrawImageScaledCentered(TestCanvas(), c.x, c.y, c.scale, image, 1);
        std::vector<DrawCall> calls = CallsOf("DrawImageStretched");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].x1, c.x1);
        EXPECT_EQ(calls[0].y1, c.y1);
        EXPECT_EQ(calls[0].x2, c.x2);
        EXPECT_EQ(calls[0].y2, c.y2);
        EXPECT_EQ(calls[0].image, image);
        EXPECT_EQ(calls[0].transparent, 1);
    }
}

// Replays depend on it: horizontal first, then vertical.
TEST_F(VanishTest, ParticleDrawsItsDirectionHorizontalThenVertical) {
    for (int seed : {1, 77, 4357, 123456}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        // Reads the sequence ahead from the same seed. The first two values are what Init should
        // use, and the third shows afterwards that it used no more.
        int first = RandomInt(6), second = RandomInt(6), third = RandomInt(6);
        SeedRandom(seed);
        VanishParticle p{TheRun()};
        p.Init(TheRun().random, 171, 49, 7);
        EXPECT_EQ(p.vx, first - 3);
        EXPECT_EQ(p.vy, second - 3);
        // The acceleration is a fiftieth of the speed and points against it, which makes the
        // particle slow down and stop after 50 moves.
        EXPECT_EQ(p.ax, -1.0 * (first - 3) * 0.02);
        EXPECT_EQ(p.ay, -1.0 * (second - 3) * 0.02);
        EXPECT_EQ(p.life, 60);
        EXPECT_EQ(RandomInt(6), third) << "Init must draw exactly two numbers";
    }
}

// The scale is a hundredth of the remaining life, from 0.60 down to 0.01. Advance steps the
// particle and returns what to draw; Render is static and works from that value alone, so the two
// are called in pairs, one Advance for each frame.
TEST_F(VanishTest, ParticleShrinksFromSixtyPercentToNothingInSixtyFrames) {
    int image = SizedImage("grp\\vanish_bl.dat", 40, 40);
    VanishParticle p{TheRun()};
    p.Init(TheRun().random, 200, 150, image);
    // Must follow Init, which gives the particle its random motion.
    p.vx = p.vy = p.ax = p.ay = 0;  // a particle that does not move only shrinks
    headless::ClearDrawLog();
    int frames = 0;
    do {
        VanishParticle::Render(TestCanvas(), p.Advance());
        ++frames;
    } while (p.life > 0);
    EXPECT_EQ(frames, 60);
    std::vector<DrawCall> calls = CallsOf("DrawImageStretched");
    ASSERT_EQ(calls.size(), 60u);
    EXPECT_EQ(calls[0].x1, 200 - 12);  // 40 x 0.60 / 2
    EXPECT_EQ(calls[0].x2, 200 + 12);
    EXPECT_EQ(calls[10].x2 - calls[10].x1, 20);  // 0.50
    EXPECT_EQ(calls[59].x1, 199);                // 0.01: 200 - 0.2
    EXPECT_EQ(calls[59].x2, 200);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_LE(calls[i].y1, 150);
        EXPECT_GE(calls[i].y2, 150);
        if (i > 0) {
            // With a fixed centre and a falling scale, the cut corners may repeat a width but not
            // widen it.
            EXPECT_LE(calls[i].x2 - calls[i].x1, calls[i - 1].x2 - calls[i - 1].x1);
        }
    }
}

TEST_F(VanishTest, ParticleStopsAfterFiftyFramesAndDriftsBack) {
    SeedRandom(5);
    VanishParticle p{TheRun()};
    // A draw of 3 gives a speed of 0 on that axis, which would show neither stopping nor drifting.
    // A new particle has no speed, so Init runs at least once.
    for (int tries = 0; tries < 50 && (p.vx == 0 || p.vy == 0); ++tries) p.Init(TheRun().random, 300, 200, 1);
    ASSERT_NE(p.vx, 0);
    const double startVx = p.vx;
    for (int i = 0; i < 50; ++i) p.Move();
    // Fifty steps of 0.02 use up the speed. They add up with rounding, hence the small tolerance.
    EXPECT_NEAR(p.vx, 0.0, 1e-12);
    const double farthest = p.x;
    // Nine more moves make 59, within the life of 60. The way out is 25.5 times the starting speed
    // and only 0.72 times is lost again, so the particle is nearer but still on the same side of
    // its start.
    for (int i = 0; i < 9; ++i) p.Move();
    EXPECT_LT(std::abs(p.x - 300), std::abs(farthest - 300));
    EXPECT_EQ(p.x > 300, startVx > 0);
}

// --- pool ---------------------------------------------------------------------

TEST(ParticlePoolTest, HandsOutARingAndTheCounterContinuesAcrossGames) {
    TestServices services;
    // The pool is kept by the run and not by a game, so its counter begins at 0 here and outlives
    // Destroy and a second Create.
    ParticlePool& pool = TheRun().Memory<ParticlePool>();
    EXPECT_EQ(pool.next, 0u) << "a fresh run starts the counter";
    pool.Create(TheRun(), 100);
    ASSERT_EQ(pool.particles.size(), 100u);
    // Next raises the counter before it uses it, so index 0 comes last in the round, on the
    // hundredth request.
    VanishParticle* first = pool.Next();
    EXPECT_EQ(first, pool.particles[1].get()) << "the first handed out is index one";
    std::vector<VanishParticle*> seen{first};
    for (int i = 2; i <= 100; ++i) seen.push_back(pool.Next());
    // Sorting brings equal pointers together, which std::unique needs in order to find any
    // repeated one.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "100 requests, 100 particles";
    EXPECT_EQ(pool.Next(), first) << "the 101st is the first again";
    pool.Destroy();
    EXPECT_EQ(pool.particles.size(), 100u);

    // The next game goes on where this one stopped.
    pool.Create(TheRun(), 100);
    EXPECT_EQ(pool.next, 101u);
    // The counter goes from 101 to 102, and 102 % 100 is index 2.
    EXPECT_EQ(pool.Next(), pool.particles[102 % 100].get());
    pool.Destroy();
}

// A particle still flying when the ring comes round is restarted in place.
TEST(ParticlePoolTest, ReusedParticleRestartsAtItsNewPlace) {
    TestServices services;
    ParticlePool& pool = TheRun().Memory<ParticlePool>();
    pool.Create(TheRun(), 100);
    VanishParticle* first = pool.Next();
    first->Init(TheRun().random, 100, 100, 1);
    for (int i = 0; i < 10; ++i) first->Move();
    // The 99 other particles complete the ring, so the next request comes back to the first, which
    // has used only 10 of its 60 frames.
    for (int i = 0; i < 99; ++i) pool.Next()->Init(TheRun().random, 50, 50, 1);
    VanishParticle* again = pool.Next();
    ASSERT_EQ(again, first);
    again->Init(TheRun().random, 300, 250, 2);
    EXPECT_EQ(again->x, 300);
    EXPECT_EQ(again->y, 250);
    EXPECT_EQ(again->life, 60);
    EXPECT_EQ(again->particleImage, 2);
    pool.Destroy();
}

}  // namespace
