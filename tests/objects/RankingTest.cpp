// Ranking rows and their zero-padded numbers on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestServices.h"
#include "ObjectsTestSupport.h"
#include "core/RunState.h"
#include "objects/Obj_Ranking.h"

using objtest::CallsOf;
using objtest::SizedImage;

namespace {

// Gives each test ten small digit images of 15 x 30, each under its own path, so that a digit cell
// is 15 wide and 30 high and the image handle in the draw log tells which digit was drawn.
class RankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i)
            TheRun().pictures.digitImagesSmall[i] = SizedImage("grp\\digit" + std::to_string(i) + ".dat", 15, 30);
        TheRun().input->mouseX = TheRun().input->mouseY = 0;
    }
    // gtest calls this before the fixture's members are destroyed, so the services still exist
    // while the handles go back to -1.
    void TearDown() override {
        for (int& d : TheRun().pictures.digitImagesSmall) d = -1;
    }

    // Which digit each DrawImageStretched call of the log shows, and where.
    struct Cell {
        int digit, x1, y1, x2, y2;
    };
    // Turns the log back into digits by comparing image handles. Stretched draws of other images
    // are left out, and the order of drawing is kept, so cells[i] is the i-th digit drawn.
    std::vector<Cell> DrawnCells() {
        std::vector<Cell> cells;
        for (const DrawCall& c : CallsOf("DrawImageStretched"))
            for (int d = 0; d < 10; ++d)
                if (c.image == TheRun().pictures.digitImagesSmall[d]) cells.push_back({d, c.x1, c.y1, c.x2, c.y2});
        return cells;
    }

    TestServices services;
};

// The digit count is a minimum width: 1000 with 3 digits stays "1000", and a width of 0 still
// prints the 7. A minus sign takes one of the places, so -5 with 3 digits gives "-05".
TEST(FormatPaddedTest, PadsWithZerosAndNeverCutsAValue) {
    struct Case {
        int value, digits;
        const char* text;
    };
    const Case cases[] = {
        {0, 8, "00000000"}, {42, 8, "00000042"}, {12, 3, "012"}, {123456789, 8, "123456789"},
        {1000, 3, "1000"},  {-5, 3, "-05"},      {7, 0, "7"},    {2147483647, 8, "2147483647"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPadded(c.value, c.digits), c.text) << c.value << " with " << c.digits;
    // The text is limited to 19 characters.
    EXPECT_EQ(FormatPadded(5, 40).size(), 19u);
}

// The value is one digit longer than the 8 asked for, so the row grows to the right: the ninth
// cell runs from 155 + 120 = 275 to 290.
TEST_F(RankingTest, NineDigitScoreDrawsAllNineCells) {
    NumberDisplay display{TheRun()};
    display.Setup(155, 180, 123456789, 8);
    headless::ClearDrawLog();
    display.Update();
    display.Render(TestCanvas());
    std::vector<Cell> cells = DrawnCells();
    ASSERT_EQ(cells.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(cells[i].digit, i + 1);
        EXPECT_EQ(cells[i].x1, 155 + 15 * i);
        EXPECT_EQ(cells[i].x2, 155 + 15 * (i + 1));
        EXPECT_EQ(cells[i].y1, 180);
        EXPECT_EQ(cells[i].y2, 210);
    }
    EXPECT_EQ(cells.back().x2, 155 + 135);
}

// -7 in three places is "-07". The sign has no digit image but still uses up the cell at 10, so
// the 0 stands at 25 and the 7 at 40.
TEST_F(RankingTest, MinusSignKeepsItsCellEmpty) {
    NumberDisplay display{TheRun()};
    display.Setup(10, 20, -7, 3);
    headless::ClearDrawLog();
    display.Update();
    display.Render(TestCanvas());
    std::vector<Cell> cells = DrawnCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].digit, 0);
    EXPECT_EQ(cells[0].x1, 25);
    EXPECT_EQ(cells[1].digit, 7);
    EXPECT_EQ(cells[1].x1, 40);
}

// After Setup each number knows its home on the row but stands at y = -50. With digits 30 high,
// the lower edge is at -20, still above the screen. The chain's home is 150 to the right of the
// score's and the level's 230.
TEST_F(RankingTest, FreshRowWaitsAboveTheScreen) {
    RankingEntry row{TheRun()};
    row.Setup(155, 220, 4200, 12, 7);
    EXPECT_EQ(row.scoreDisplay->text, "00004200");
    EXPECT_EQ(row.chainDisplay->text, "012");
    EXPECT_EQ(row.levelDisplay->text, "007");
    struct Expect {
        NumberDisplay* d;
        double homeX;
    };
    for (Expect e : {Expect{row.scoreDisplay.get(), 155}, Expect{row.chainDisplay.get(), 305},
                     Expect{row.levelDisplay.get(), 385}}) {
        EXPECT_EQ(e.d->homeX, e.homeX);
        EXPECT_EQ(e.d->x, e.homeX);
        EXPECT_EQ(e.d->homeY, 220);
        EXPECT_EQ(e.d->y, -50);
    }
    headless::ClearDrawLog();
    row.Update();
    row.Render(TestCanvas());
    for (const Cell& c : DrawnCells()) EXPECT_LT(c.y2, 0) << "a waiting number must be out of sight";
}

// Replays depend on the draws: height then delay, for score, chain, level.
TEST_F(RankingTest, DropInDrawsHeightThenDelayPerNumberInOrder) {
    // Makes the expected values by calling RandomInt with the same limits and in the same order as
    // DropIn. The seventh value, next, is kept to show at the end how many draws DropIn used.
    SeedRandom(2024);
    std::vector<int> draws;
    for (int i = 0; i < 3; ++i) {
        draws.push_back(RandomInt(100));
        draws.push_back(RandomInt(6));
    }
    int next = RandomInt(1000);

    // Seeding again restarts the same sequence. Building the row and Setup come after it, so a
    // random draw added to either would shift the values and fail this test.
    SeedRandom(2024);
    RankingEntry row{TheRun()};
    row.Setup(155, 180, 1, 2, 3);
    row.DropIn();
    NumberDisplay* displays[] = {row.scoreDisplay.get(), row.chainDisplay.get(), row.levelDisplay.get()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The draws lie in pairs: number i uses draws[2 * i] for its height and draws[2 * i + 1]
        // for its delay, so the level, i = 2, takes the fifth and sixth.
        EXPECT_EQ(displays[i]->y, -20 - draws[2 * i]);
        EXPECT_EQ(displays[i]->delay, draws[2 * i + 1]);
        EXPECT_EQ(displays[i]->ay, 1.5);
        EXPECT_EQ(displays[i]->seeking, 1);
        EXPECT_EQ(displays[i]->targetY, 180);
    }
    EXPECT_EQ(RandomInt(1000), next) << "DropIn must draw exactly six numbers";
}

// Follows the numbers through a whole life on the screen: drop, rest on the row, fall away.
// Heights and delays are random here, so the test waits for rest instead of counting on a fixed
// frame; the limit of 500 ends the loop if a number never lands.
TEST_F(RankingTest, DroppedNumbersLandOnTheRowAndThenFallAway) {
    RankingEntry row{TheRun()};
    row.Setup(155, 180, 98765, 4, 11);
    row.DropIn();
    NumberDisplay* displays[] = {row.scoreDisplay.get(), row.chainDisplay.get(), row.levelDisplay.get()};
    int frames = 0;
    auto allAtRest = [&] {
        for (NumberDisplay* d : displays)
            if (!d->IsInteractive()) return false;
        return true;
    };
    while (!allAtRest() && frames < 500) {
        row.Update();
        row.Render(TestCanvas());
        ++frames;
    }
    ASSERT_LT(frames, 500);
    for (NumberDisplay* d : displays) EXPECT_EQ(d->y, 180);
    // Cleared so that the log holds a single frame at rest. Its 14 cells come as score 0 to 7,
    // chain 8 to 10 and level 11 to 13.
    headless::ClearDrawLog();
    row.Update();
    row.Render(TestCanvas());
    std::vector<Cell> cells = DrawnCells();
    ASSERT_EQ(cells.size(), 8u + 3u + 3u);
    EXPECT_EQ(cells[3].digit, 9);  // "00098765"
    EXPECT_EQ(cells[3].x1, 155 + 45);
    EXPECT_EQ(cells[8].x1, 305);   // chain "004" starts 150 px right
    EXPECT_EQ(cells[11].x1, 385);  // level "011" starts 230 px right
    for (const Cell& c : cells) EXPECT_EQ(c.y1, 180);

    // FallAway(0): moving on the next frame, gaining 1.5 per frame from rest.
    row.FallAway(0);
    for (NumberDisplay* d : displays) EXPECT_FALSE(d->IsInteractive());
    row.Update();
    row.Render(TestCanvas());
    // The position moves by the old speed before the speed grows. The first frame therefore leaves
    // y at 180 with a speed of 1.5, and the second moves it by that 1.5.
    for (NumberDisplay* d : displays) {
        EXPECT_EQ(d->y, 180);
        EXPECT_EQ(d->vy, 1.5);
    }
    row.Update();
    row.Render(TestCanvas());
    for (NumberDisplay* d : displays) {
        EXPECT_EQ(d->y, 181.5);
        EXPECT_EQ(d->vy, 3.0);
    }
}

TEST_F(RankingTest, FallAwayWaitsItsDelay) {
    RankingEntry row{TheRun()};
    row.Setup(155, 180, 1, 1, 1);
    // Puts the numbers on the row by hand, since Setup leaves them at -50 and the drop is not the
    // subject here.
    for (NumberDisplay* d : {row.scoreDisplay.get(), row.chainDisplay.get(), row.levelDisplay.get()}) d->y = d->homeY;
    row.FallAway(4);
    // The delay is counted down before it is tested: 4 becomes 3, 2 and 1 on the waiting frames,
    // and the fourth frame, which reaches 0, already gains speed.
    for (int frame = 1; frame <= 3; ++frame) {
        row.Update();
        row.Render(TestCanvas());
        EXPECT_EQ(row.levelDisplay->vy, 0) << "frame " << frame;
    }
    row.Update();
    row.Render(TestCanvas());
    EXPECT_EQ(row.levelDisplay->vy, 1.5);
}

// DropIn does not reset the speed: a number still falling is put back above
// the screen and keeps falling at its speed.
TEST_F(RankingTest, DropInWhileFallingKeepsTheSpeed) {
    RankingEntry row{TheRun()};
    row.Setup(155, 180, 1, 1, 1);
    row.DropIn();
    // Twelve frames are enough to start falling but not to land. Even from the lowest start, -20,
    // and without a delay, the way is 1.5 x 12 x 11 / 2 = 99, which ends at 79, well above the row
    // at 180.
    for (int i = 0; i < 12; ++i) {
        row.Update();
        row.Render(TestCanvas());
    }
    double speed = row.scoreDisplay->vy;
    ASSERT_GT(speed, 0);
    row.DropIn();
    EXPECT_EQ(row.scoreDisplay->vy, speed);
    EXPECT_LE(row.scoreDisplay->y, -20);
    EXPECT_GE(row.scoreDisplay->y, -120);
}

}  // namespace
