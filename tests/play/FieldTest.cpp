/*
 * Checks the play field one operation at a time, on small hand-written boards: set-up, refills,
 * turns, fading, gravity and falling. A test lays out a board as text or writes to field.board
 * directly, calls a step, then reads the cells back through CellAt. The random generator is shared
 * by the field and the checks, so a test that predicts or counts draws reseeds just before the
 * calls it measures. CollapseStep, StepFall, StepVanish and StepSlides answer alike: 0 while there
 * was something to move, 1 once there was not.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FieldBoard.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "play/Field.h"
#include "play/Scene_Play.h"
#include "support/TestServices.h"

namespace {

using fieldtest::DrewExactly;
using fieldtest::SetBoard;
using fieldtest::Text;

using fieldtest::kBlockers;

// Gives each test a field of seven columns and eight rows, row 7 being the drop-out row. Init in
// SetUp already takes a number from the generator, so draw counts start from a later SeedRandom.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        field.Init(7, 8, 0);
        field.colorCount = 5;
    }
    // A blocker board with the given cells set to a colour.
    void Place(std::vector<std::string> board, const std::vector<std::pair<int, int>>& cells, char color) {
        // The pairs are column first, the text is indexed row first. The board parameter is a
        // copy, so painting cells here leaves the shared kBlockers as it was.
        for (auto [c, r] : cells) board[r][c] = color;
        SetBoard(field, board);
    }
    // The colour Randomize gives after the draws, replayed by hand.
    static int ExpectedColour(int colorCount, int excluded, int& draws) {
        // Colour 1 costs one draw, any other colour two, and the caller's count grows by that
        // much. The excluded value is compared with the index before 2 is added: with colorCount 5
        // and excluded 2, index 2 becomes 5, so colour 7 appears where colour 4 would have.
        draws++;
        if (RandomInt(100) <= 1) return 1;
        draws++;
        int c = RandomInt(colorCount - 1);
        if (c == excluded) c = 5;
        return c + 2;
    }

    // Must stay above field: members are built in declaration order, and the initializer of field
    // already calls TheRun().
    TestServices services;
    Field field{TheRun().random};
};

// ---- set-up and refills ----------------------------------------------------

TEST_F(FieldTest, InitBuildsAnEmptyGridAndRefillFillsRowZeroOnly) {
    // Seeded after the fixture's own Init, so the count below covers only the second field: one
    // draw in its Init, then one or two for each refilled column.
    SeedRandom(77);
    Field f{TheRun().random};
    EXPECT_EQ(f.Columns(), 0);
    f.Init(7, 8, 0);
    EXPECT_EQ(f.Columns(), 7);
    EXPECT_EQ(f.Rows(), 8);
    EXPECT_EQ(f.excludedColor, 7);
    for (int c = 0; c < 7; c++) {
        for (int r = 0; r < 8; r++) {
            EXPECT_EQ(f.CellAt(c, r).vanish, 200);
            EXPECT_EQ(f.CellAt(c, r).color, 0);
        }
    }
    f.colorCount = 5;
    f.RefillTop();
    int draws = 1;  // Init
    for (int c = 0; c < 7; c++) {
        const FieldCell top = f.CellAt(c, 0);
        EXPECT_EQ(top.vanish, 0);
        EXPECT_EQ(top.fallOffset, 512);
        // With colorCount 5 the index stops at 4, which is colour 6, and an excluded value of 7
        // matches no index, so the substitute colour 7 cannot turn up.
        EXPECT_NE(top.color, 7);
        draws += top.color == 1 ? 1 : 2;
        for (int r = 1; r < 8; r++) EXPECT_EQ(f.CellAt(c, r).vanish, 200);
    }
    EXPECT_TRUE(DrewExactly(77, draws));
}

// The colour left out is drawn either way, so the random sequence does not
// depend on progress; before the first ending it is always the seventh.
TEST(FieldInit, ExcludedColourFollowsTheFlagAndAlwaysDraws) {
    TestServices services;
    for (int flag : {0, 1}) {
        for (int seed = 1; seed <= 20; seed++) {
            SeedRandom(seed);
            // Looks ahead at the number Init is going to draw; seeding again puts the generator
            // back so that Init meets the same one.
            const int drawn = RandomInt(5) + 2;
            SeedRandom(seed);
            Field f{TheRun().random};
            f.Init(7, 8, flag);
            EXPECT_EQ(f.excludedColor, flag ? drawn : 7) << flag;
            EXPECT_TRUE(DrewExactly(seed, 1));
        }
    }
}

// The flag recorded in a replay decides, not the player's save file today.
TEST(FieldInitReplay, PlaybackTakesTheFlagFromTheReplayHeader) {
    TestServices services;
    // The game is recorded with the flag at 1 and the save is set to 0 before playback, so a field
    // that read the save would exclude 7 instead of the drawn colour.
    TheRun().saveData->endingOneSeen = 1;
    headless::SetTime(1000);
    TheRun().input->StartRecording(TheRun().saveData->endingOneSeen);
    for (int f = 0; f < 5; f++) {
        headless::AdvanceTime(25);
        TheRun().input->Update();
    }
    TheRun().input->StopRecording();
    TheRun().input->SaveReplay(1, 1, 1);
    std::string replay;
    for (const auto& e : std::filesystem::directory_iterator(services.Dir() / "Replay"))
        if (e.path().extension() == ".rpy") replay = e.path().string();
    ASSERT_FALSE(replay.empty());

    TheRun().saveData->endingOneSeen = 0;
    TheRun().input->Reset();
    ASSERT_EQ(TheRun().input->OpenReplay(replay.c_str()), 1);
    ASSERT_EQ(TheRun().input->playingBack, 1);
    const uint8_t* header = TheRun().input->PlaybackHeader();
    // The four seed bytes are stored lowest first.
    const int seed = header[5] | header[6] << 8 | header[7] << 16 | header[8] << 24;
    // The play scene sets its field up as the replay's game did.
    PlayScene scene{TheRun()};
    // Runs while the replay is still open, since the flag has to come from its header; the replay
    // is closed only afterwards.
    scene.Initialize();
    const Field& f = *scene.field;
    TheRun().input->CloseReplay();
    SeedRandom(seed);
    const int drawn = RandomInt(5) + 2;
    ASSERT_NE(drawn, 7) << "this seed cannot tell the two flags apart";
    EXPECT_EQ(f.excludedColor, drawn);
}

// An excluded value and the full set of colours that refills may then produce. Values 2 to 4
// remove colours 4 to 6 and let 7 in; from 5 upwards no index matches at colorCount 5, so the set
// stays 1 to 6.
struct RefillCase {
    int excludedColor;
    std::set<int> colors;
};

class FieldRefill : public FieldTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(FieldRefill, ColourTable) {
    field.excludedColor = GetParam().excludedColor;
    std::set<int> seen;
    // Colour 1 needs a first draw of 0 or 1 out of a hundred or so, hence 2100 refills to be sure
    // of meeting every colour in the table.
    for (int round = 0; round < 300; round++) {
        // A refill touches only empty top cells, so the blocks of the previous round have to be
        // emptied first.
        for (int c = 0; c < 7; c++) field.board.At(c, 0).vanish = 200;
        field.RefillTop();
        for (int c = 0; c < 7; c++) seen.insert(field.CellAt(c, 0).color);
    }
    EXPECT_EQ(seen, GetParam().colors);
}

INSTANTIATE_TEST_SUITE_P(FiveColours, FieldRefill,
                         ::testing::Values(RefillCase{2, {1, 2, 3, 7, 5, 6}}, RefillCase{3, {1, 2, 3, 4, 7, 6}},
                                           RefillCase{4, {1, 2, 3, 4, 5, 7}}, RefillCase{5, {1, 2, 3, 4, 5, 6}},
                                           RefillCase{6, {1, 2, 3, 4, 5, 6}}, RefillCase{7, {1, 2, 3, 4, 5, 6}}));

TEST_F(FieldTest, RefillDrawsForEmptyTopCellsInColumnOrder) {
    auto board = kBlockers;
    board[0] = "1.1..1.";
    board[1] = ".......";  // empty below row 0 does not matter to a refill
    SetBoard(field, board);
    field.excludedColor = 3;
    for (int seed = 1; seed <= 30; seed++) {
        // The refill for the previous seed filled these four cells; without emptying them again
        // the next one would draw nothing.
        for (int c : {1, 3, 4, 6}) field.board.At(c, 0).vanish = 200;
        SeedRandom(seed);
        int draws = 0;
        std::vector<int> expected;
        // Replays four refills in a row from the same seed. The order matters, because a colour 1
        // takes one draw fewer and shifts the numbers for the columns after it.
        for (int i = 0; i < 4; i++) expected.push_back(ExpectedColour(5, 3, draws));
        SeedRandom(seed);
        field.RefillTop();
        const std::vector<int> got = {field.CellAt(1, 0).color, field.CellAt(3, 0).color, field.CellAt(4, 0).color,
                                      field.CellAt(6, 0).color};
        EXPECT_EQ(got, expected) << seed;
        EXPECT_TRUE(DrewExactly(seed, draws)) << seed;
        EXPECT_EQ(field.CellAt(0, 0).fallOffset, 0);
        EXPECT_EQ(field.CellAt(1, 0).fallOffset, 512);
    }
}

// ---- turns (the moves themselves are the board's) ---------------------------

struct SlideCase {
    // 1 turns counter-clockwise and 2 clockwise; 3 stands for a value that turns nothing.
    int direction;
    double slides[4][2];  // (slideX, slideY) at TL, TR, BL, BR afterwards
};

class FieldRotate : public FieldTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(FieldRotate, EachBlockSlidesInFromWhereItWas) {
    const SlideCase& c = GetParam();
    SetBoard(field, kBlockers);
    // The result is 1 for direction 3 as well: it tells that the group lies on the grid, not that
    // blocks moved.
    EXPECT_EQ(field.Rotate(2, 3, c.direction), 1);
    const FieldCell* now[4] = {&field.board.At(2, 3), &field.board.At(3, 3), &field.board.At(2, 4),
                               &field.board.At(3, 4)};
    // A slide is the offset back to the old place, positive to the right and downwards. For
    // direction 1 the block now at top left came from the right, so it starts at slideX 0.8.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(now[i]->slideX, c.slides[i][0]) << i;
        EXPECT_EQ(now[i]->slideY, c.slides[i][1]) << i;
    }
    int sliding = 0;
    // Counts over the whole grid, so a slide left on a cell outside the group would show.
    for (int col = 0; col < 7; col++)
        for (int r = 0; r < 8; r++) sliding += field.CellAt(col, r).slideX != 0 || field.CellAt(col, r).slideY != 0;
    EXPECT_EQ(sliding, c.direction == 1 || c.direction == 2 ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, FieldRotate,
                         ::testing::Values(
                             // counter-clockwise: TL <- TR, TR <- BR, BR <- BL, BL <- TL
                             SlideCase{1, {{0.8, 0}, {0, 0.8}, {0, -0.8}, {-0.8, 0}}},
                             // clockwise: TL <- BL, TR <- TL, BR <- TR, BL <- BR
                             SlideCase{2, {{0, 0.8}, {-0.8, 0}, {0.8, 0}, {0, -0.8}}},
                             SlideCase{3, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}));

TEST_F(FieldTest, ATurnOffTheGridStartsNoSlide) {
    SetBoard(field, kBlockers);
    // A group is named by its top left cell and needs a neighbour to the right and one below, so
    // column 6 and row 7 are already too far.
    for (auto [column, row] : {std::pair{6, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 7}}) {
        EXPECT_EQ(field.Rotate(column, row, 1), 0);
        EXPECT_EQ(field.StepSlides(), 1) << column << "," << row;
    }
}

// ---- fading, gravity, falling ------------------------------------------------

TEST_F(FieldTest, FadingTakesTwentyCalls) {
    Place(kBlockers, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, '2');
    field.board.At(0, 7).vanish = 5;  // the drop-out row is never stepped
    field.board.At(6, 6).vanish = 195;
    int gain = 0, chain = 0, mc = 0, mr = 0;
    std::vector<VanishRecord> list;
    // Starts the fade of the four 2s by setting their vanish to 1, which is why the values below
    // are 1 plus 10 per call.
    field.FindLines(gain, chain, 1, mc, mr, list);
    for (int call = 1; call <= 19; call++) {
        EXPECT_EQ(field.StepVanish(), 0);
        EXPECT_EQ(field.CellAt(0, 0).vanish, 1 + 10 * call);
        EXPECT_EQ(field.CellAt(3, 0).IsEmpty(), 0);
    }
    EXPECT_EQ(field.CellAt(6, 6).vanish, 200);  // capped on the first call
    // The twentieth call takes 191 to the cap of 200 but still returns 0, because it had cells to
    // fade. Only the next call, finding none, returns 1.
    EXPECT_EQ(field.StepVanish(), 0);
    for (int c = 0; c < 4; c++) EXPECT_EQ(field.CellAt(c, 0).vanish, 200);
    EXPECT_EQ(field.StepVanish(), 1);
    EXPECT_EQ(field.CellAt(0, 7).vanish, 5);
}

TEST_F(FieldTest, CollapseMovesAWholeStackOneRow) {
    // Only column 0 has a hole, at row 3. The empty drop-out row under the full columns does not
    // count as one, so a single refill is drawn.
    SetBoard(field, {"2111111", "3111111", "4111111", ".111111", "1111111", "1111111", "1111111", "......."});
    field.excludedColor = 7;
    SeedRandom(5);
    int draws = 0;
    const int refill = ExpectedColour(5, 7, draws);
    SeedRandom(5);
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Text(field)[0][0], '0' + refill);
    EXPECT_EQ(Text(field)[1][0], '2');
    EXPECT_EQ(Text(field)[2][0], '3');
    EXPECT_EQ(Text(field)[3][0], '4');
    for (int r = 0; r <= 3; r++) EXPECT_EQ(field.CellAt(0, r).fallOffset, 512) << r;
    EXPECT_EQ(field.CellAt(0, 4).fallOffset, 0);
    EXPECT_TRUE(DrewExactly(5, draws));
    // Falling blocks do not count as movement for gravity.
    EXPECT_EQ(field.CollapseStep(), 1);
}

TEST_F(FieldTest, FadingCellHoldsUpTheStackAbove) {
    SetBoard(field, {"2111111", "3111111", "4111111", ".111111", "1111111", "1111111", "1111111", "......."});
    // The 4 directly above the hole is now fading. It neither falls nor lets the 2 and 3 over it
    // fall, although the hole is still there.
    field.board.At(0, 2).vanish = 50;
    EXPECT_EQ(field.CollapseStep(), 1);
    EXPECT_EQ(Text(field)[0].substr(0, 1) + Text(field)[1][0] + Text(field)[2][0] + Text(field)[3][0], "23*.");
}

TEST_F(FieldTest, TwoHolesTakeTwoSteps) {
    SetBoard(field, {"2111111", "3111111", ".111111", ".111111", "1111111", "1111111", "1111111", "......."});
    // A step moves the stack down one row however deep the gap is: 3 goes from row 1 to row 2 and
    // leaves row 3 empty for the second step.
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Text(field)[1][0], '2');
    EXPECT_EQ(Text(field)[2][0], '3');
    EXPECT_EQ(Text(field)[3][0], '.');
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Text(field)[3][0], '3');
    EXPECT_EQ(Text(field)[2][0], '2');
    EXPECT_EQ(field.CollapseStep(), 1);
}

TEST_F(FieldTest, BlockOneRowAboveLandsOnTheNinthCall) {
    SetBoard(field, kBlockers);
    field.board.At(3, 6).fallOffset = 512;
    // The speed starts at 30 and grows by 8 a call: 512 - 30 = 482, 482 - 38 = 444, and so on to
    // 48. The ninth move of 94 would pass zero, so the block lands at 0 and its speed goes back to
    // 30.
    const std::vector<int> offsets = {482, 444, 398, 344, 282, 212, 134, 48};
    for (int expected : offsets) {
        EXPECT_EQ(field.StepFall(), 0);
        EXPECT_EQ(field.CellAt(3, 6).fallOffset, expected);
    }
    EXPECT_EQ(field.StepFall(), 0);
    EXPECT_EQ(field.CellAt(3, 6).fallOffset, 0);
    EXPECT_EQ(field.CellAt(3, 6).fallSpeed, 30.0);
    EXPECT_EQ(field.StepFall(), 1);
}

TEST_F(FieldTest, BlockFallsThroughSeveralRowsAndLands) {
    SetBoard(field, {".111111", ".111111", ".111111", ".111111", ".111111", ".111111", ".111111", "......."});
    FieldCell& top = field.board.At(0, 0);
    top.vanish = 0;
    top.SetColor(3);
    top.fallOffset = 512;
    field.excludedColor = 7;
    SeedRandom(9);
    int call = 0;
    // Both conditions are needed, as an empty cell also has a fallOffset of 0.
    while (field.CellAt(0, 6).vanish != 0 || field.CellAt(0, 6).fallOffset != 0) {
        ASSERT_EQ(field.StepFall(), 0);
        call++;
        ASSERT_LT(call, 100);
        if (call == 9) {
            // It passed into row 1 and took its speed along; the refill in
            // row 0 starts at the speed the cell object kept.
            EXPECT_EQ(field.CellAt(0, 1).fallOffset, 466);
            // The ninth move overshoots by 46, which carries over into the next row: 512 - 46 =
            // 466.
            EXPECT_EQ(field.CellAt(0, 1).fallSpeed, 102.0);
            EXPECT_EQ(field.CellAt(0, 0).fallOffset, 512);
            EXPECT_EQ(field.CellAt(0, 0).fallSpeed, 102.0);
        }
    }
    // Landing in row 6 takes seven times 512, or 3584. The moves add up to 3380 after 26 calls and
    // 3618 after 27.
    EXPECT_EQ(call, 27);
    EXPECT_EQ(field.CellAt(0, 6).color, 3);
    EXPECT_EQ(field.CellAt(0, 6).fallSpeed, 30.0);
    // Let the column fill up, then count the refills' draws.
    int guard = 0;
    // CollapseStep runs only when StepFall reports nothing falling, and the column is settled once
    // both return 1. The guard ends the loop if that never happens.
    while (!(field.StepFall() == 1 && field.CollapseStep() == 1) && guard++ < 1000) {
    }
    int draws = 0;
    for (int r = 0; r <= 6; r++) {
        const FieldCell cell = field.CellAt(0, r);
        EXPECT_EQ(cell.vanish, 0) << r;
        EXPECT_EQ(cell.fallOffset, 0) << r;
        // The block in row 6 was placed by hand, so only the six above it came from refills.
        // Nothing vanished meanwhile, so their colours still give the exact number of draws.
        if (r < 6) draws += cell.color == 1 ? 1 : 2;
    }
    EXPECT_EQ(field.CellAt(0, 7).vanish, 200);
    EXPECT_TRUE(DrewExactly(9, draws));
}

TEST_F(FieldTest, CellAtIsACopy) {
    SetBoard(field, kBlockers);
    FieldCell copy = field.CellAt(1, 1);
    copy.SetColor(6);
    copy.vanish = 200;
    EXPECT_EQ(field.CellAt(1, 1).color, 1);
    EXPECT_EQ(field.CellAt(1, 1).vanish, 0);
    // Outside the grid: an empty cell rather than a crash.
    EXPECT_EQ(field.CellAt(7, 0).vanish, 200);
    EXPECT_EQ(field.CellAt(0, -1).color, 0);
}

TEST_F(FieldTest, SlidesStepEveryRowTogether) {
    SetBoard(field, kBlockers);
    // Two turns at opposite corners, the first reaching into the drop-out row. Both slides run
    // down in the same four calls; stepping them one after the other would put off the first 1.
    field.Rotate(5, 6, 1);
    field.Rotate(0, 0, 2);
    std::vector<int> results;
    for (int i = 0; i < 6; i++) results.push_back(field.StepSlides());
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

}  // namespace
