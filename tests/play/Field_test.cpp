/*
 * Checks the play field, a 7 by 8 grid of cell objects, one operation at a time: set-up, refill,
 * group rotation, line search, fading, gravity, falling and the emptying of the bottom row. Boards
 * are written as strings, one per row with '.' for an empty cell, put into the field and read back
 * the same way. Random draws are part of the checked behaviour: a test seeds the shared generator,
 * works out what should be drawn, seeds it again with the same number and then runs the field. The
 * step functions share one convention: they return 0 while something still moved and 1 once
 * nothing did.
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
#include "platform/Platform.h"
#include "play/Field.h"
#include "support/TestServices.h"

namespace {

using fieldtest::Board;
using fieldtest::DrewExactly;
using fieldtest::SetBoard;

// Blockers never make lines, so they fill a board around the lines under test.
const std::vector<std::string> kBlockers = {"1111111", "1111111", "1111111", "1111111",
                                            "1111111", "1111111", "1111111", "......."};

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Init itself takes one random draw, so a test that counts draws has to seed after this
        // point.
        field.Init(7, 8);
        field.colorCount = 5;
    }
    // A blocker board with the given cells set to a colour.
    void Place(std::vector<std::string> board, const std::vector<std::pair<int, int>>& cells, char color) {
        // Board strings are indexed row first, while field.cells is indexed column first, and the
        // pairs in cells are (column, row). The board is taken by value, so passing kBlockers
        // leaves the constant as it is.
        for (auto [c, r] : cells) board[r][c] = color;
        SetBoard(field, board);
    }
    // The cell objects, column by column.
    std::vector<FieldCell*> Objects() {
        // The pointers serve as identities: on a board of equal blockers only they can show that a
        // cell moved.
        std::vector<FieldCell*> out;
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 8; r++) out.push_back(field.cells[c][r].get());
        return out;
    }
    // The colour Randomize gives after the draws, replayed by hand.
    static int ExpectedColour(int colorCount, int excluded, int& draws) {
        // The first draw picks colour 1 when it is 0 or 1, and then no second draw happens. The
        // second draw gives an index from 0 to colorCount - 1, and the colour is the index plus 2.
        // The excluded number is compared with the index, not with the colour: with excluded 3,
        // index 3 becomes 5 and the result is colour 7 where it would have been 5.
        draws++;
        if (RandomInt(100) <= 1) return 1;
        draws++;
        int c = RandomInt(colorCount - 1);
        if (c == excluded) c = 5;
        return c + 2;
    }

    // Declared before field, so the services are constructed first and destroyed last.
    TestServices services;
    Field field;
};

// ---- set-up and refills ----------------------------------------------------

TEST_F(FieldTest, InitBuildsAnEmptyGridAndRefillFillsRowZeroOnly) {
    // Seeding comes before Init so that its single draw is included in the count checked at the
    // end.
    SeedRandom(77);
    Field f;
    EXPECT_EQ(f.GetWidth(), 0);
    f.Init(7, 8);
    EXPECT_EQ(f.GetWidth(), 7);
    EXPECT_EQ(f.GetHeight(), 8);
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
        EXPECT_NE(top.color, 7);
        // A cell of colour 1 was settled by the first draw, and every other colour needed a second
        // one.
        draws += top.color == 1 ? 1 : 2;
        for (int r = 1; r < 8; r++) EXPECT_EQ(f.CellAt(c, r).vanish, 200);
    }
    EXPECT_TRUE(DrewExactly(77, draws));
}

// drawDecides tells whether Init should keep the colour it drew or put 7 in its place.
struct InitCase {
    int saveFlag;
    int playingBack;  // the replay header here says 0
    bool drawDecides;
};

// Has no ready Field, because the flags must be set before Init reads them.
class FieldInit : public ::testing::TestWithParam<InitCase> {
protected:
    TestServices services;
};

TEST_P(FieldInit, ExcludedColourFollowsTheFlagAndAlwaysDraws) {
    const InitCase& c = GetParam();
    theSaveData->endingOneSeen = c.saveFlag;
    theInput->playingBack = c.playingBack;
    for (int seed = 1; seed <= 20; seed++) {
        SeedRandom(seed);
        // The draw is taken in advance and the seed set again, so Init meets the same number. The
        // result lies between 2 and 7.
        const int drawn = RandomInt(5) + 2;
        SeedRandom(seed);
        Field f;
        f.Init(7, 8);
        EXPECT_EQ(f.excludedColor, c.drawDecides ? drawn : 7);
        // One draw is used up even when the result is dropped, so the random sequence after Init
        // does not depend on the flag.
        EXPECT_TRUE(DrewExactly(seed, 1));
    }
    theInput->playingBack = 0;
}

INSTANTIATE_TEST_SUITE_P(Flags, FieldInit,
                         ::testing::Values(InitCase{0, 0, false}, InitCase{1, 0, true},
                                           // a replay recorded before the first ending keeps its colours
                                           InitCase{1, 1, false}));

// The flag recorded in a replay decides, not the player's save file today.
TEST(FieldInitReplay, PlaybackTakesTheFlagFromTheReplayHeader) {
    TestServices services;
    theSaveData->endingOneSeen = 1;
    headless::SetTime(1000);
    theInput->StartRecording();
    for (int f = 0; f < 5; f++) {
        headless::AdvanceTime(25);
        theInput->Update();
    }
    theInput->StopRecording();
    theInput->SaveReplay(1, 1, 1);
    std::string replay;
    // The replay is found by its extension, so the test does not depend on how SaveReplay names
    // the file.
    for (const auto& e : std::filesystem::directory_iterator(services.Dir() / "Replay"))
        if (e.path().extension() == ".rpy") replay = e.path().string();
    ASSERT_FALSE(replay.empty());

    // The save now says 0 while the replay was recorded under 1, so a drawn colour can only come
    // from the replay's flag.
    theSaveData->endingOneSeen = 0;
    theInput->Reset();
    ASSERT_EQ(theInput->OpenReplay(replay.c_str()), 1);
    ASSERT_EQ(theInput->playingBack, 1);
    const uint8_t* header = theInput->PlaybackHeader();
    // The seed is stored in bytes 5 to 8, lowest byte first, so a 1 in header[6] adds 256. It is
    // copied out before CloseReplay. Init above it in time uses no seed of its own: the comparison
    // holds only if opening the replay has set the generator to this one.
    const int seed = header[5] | header[6] << 8 | header[7] << 16 | header[8] << 24;
    Field f;
    f.Init(7, 8);
    theInput->CloseReplay();
    SeedRandom(seed);
    const int drawn = RandomInt(5) + 2;
    // A drawn 7 equals the value Init uses when the flag is off, and the final check would then
    // pass either way.
    ASSERT_NE(drawn, 7) << "this seed cannot tell the two flags apart";
    EXPECT_EQ(f.excludedColor, drawn);
}

struct RefillCase {
    int excludedColor;
    std::set<int> colors;
};

class FieldRefill : public FieldTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(FieldRefill, ColourTable) {
    field.excludedColor = GetParam().excludedColor;
    std::set<int> seen;
    // 300 rounds of 7 cells make 2100 refills. Colour 1 comes up for only 2 of the 101 possible
    // first draws, about 41 times in all, so far fewer rounds could miss it.
    for (int round = 0; round < 300; round++) {
        for (int c = 0; c < 7; c++) field.cells[c][0]->vanish = 200;
        field.RefillTop();
        for (int c = 0; c < 7; c++) seen.insert(field.CellAt(c, 0).color);
    }
    EXPECT_EQ(seen, GetParam().colors);
}

// With 2 excluded, index 2 is replaced, so colour 4 is missing and 7 appears. Indices run from 0
// to 4 here, so 5, 6 and 7 never match and the set stays 1 to 6.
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
        // The previous seed's refill filled these four holes, so they are emptied again. Setting
        // vanish to 200 is enough to make a cell count as empty.
        for (int c : {1, 3, 4, 6}) field.cells[c][0]->vanish = 200;
        SeedRandom(seed);
        int draws = 0;
        std::vector<int> expected;
        for (int i = 0; i < 4; i++) expected.push_back(ExpectedColour(5, 3, draws));
        SeedRandom(seed);
        field.RefillTop();
        const std::vector<int> got = {field.CellAt(1, 0).color, field.CellAt(3, 0).color, field.CellAt(4, 0).color,
                                      field.CellAt(6, 0).color};
        EXPECT_EQ(got, expected) << seed;
        EXPECT_TRUE(DrewExactly(seed, draws)) << seed;
        // Column 0 was occupied and keeps its offset, while a refilled cell starts at 512, one
        // full row above its place.
        EXPECT_EQ(field.CellAt(0, 0).fallOffset, 0);
        EXPECT_EQ(field.CellAt(1, 0).fallOffset, 512);
    }
}

// ---- rotation --------------------------------------------------------------

struct RotateCase {
    // 1 turns counter-clockwise and 2 clockwise. With 3 every cell stays where it is and nothing
    // slides, yet Rotate still returns 1.
    int direction;
    // Where each old cell goes, as {TL, TR, BL, BR} indices of the old group.
    int tl, tr, bl, br;
    // The slide points from the new place back to the old one: positive X means the cell comes
    // from the right, positive Y from below. In a counter-clockwise turn TL receives the old TR,
    // so it starts at (0.8, 0).
    double slides[4][2];  // (slideX, slideY) at TL, TR, BL, BR afterwards
};

class FieldRotate : public FieldTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(FieldRotate, CellObjectsMoveAndSlideFromTheirOldPlace) {
    const RotateCase& c = GetParam();
    SetBoard(field, kBlockers);
    const int col = 2, row = 3;
    FieldCell* old[4] = {field.cells[col][row].get(), field.cells[col + 1][row].get(), field.cells[col][row + 1].get(),
                         field.cells[col + 1][row + 1].get()};
    EXPECT_EQ(field.Rotate(col, row, c.direction), 1);
    FieldCell* now[4] = {field.cells[col][row].get(), field.cells[col + 1][row].get(), field.cells[col][row + 1].get(),
                         field.cells[col + 1][row + 1].get()};
    EXPECT_EQ(now[0], old[c.tl]);
    EXPECT_EQ(now[1], old[c.tr]);
    EXPECT_EQ(now[2], old[c.bl]);
    EXPECT_EQ(now[3], old[c.br]);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(now[i]->GetSlideX(), c.slides[i][0]) << i;
        EXPECT_EQ(now[i]->GetSlideY(), c.slides[i][1]) << i;
    }
}

// The values 0 to 3 must match the order in which the rotation test fills old and now.
enum { TL, TR, BL, BR };
INSTANTIATE_TEST_SUITE_P(Directions, FieldRotate,
                         ::testing::Values(
                             // counter-clockwise: TL <- TR, TR <- BR, BR <- BL, BL <- TL
                             RotateCase{1, TR, BR, TL, BL, {{0.8, 0}, {0, 0.8}, {0, -0.8}, {-0.8, 0}}},
                             // clockwise: TL <- BL, TR <- TL, BR <- TR, BL <- BR
                             RotateCase{2, BL, TL, BR, TR, {{0, 0.8}, {-0.8, 0}, {0.8, 0}, {0, -0.8}}},
                             RotateCase{3, TL, TR, BL, BR, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}));

TEST_F(FieldTest, TurnsUndoEachOther) {
    const std::vector<FieldCell*> before = Objects();
    auto now = [&] { return Objects(); };
    // The grid is still empty here, and the turns are made without stepping the slides in between.
    // Rotate exchanges the cell objects all the same.
    field.Rotate(4, 2, 2);
    EXPECT_NE(now(), before);
    field.Rotate(4, 2, 1);
    EXPECT_EQ(now(), before);
    field.Rotate(0, 6, 1);
    field.Rotate(0, 6, 2);
    EXPECT_EQ(now(), before);
    // Four quarter turns in one direction bring each object back to its start.
    for (int i = 0; i < 4; i++) field.Rotate(5, 0, 1);
    EXPECT_EQ(now(), before);
}

struct GroupCase {
    // Column and row name the group's top left cell. The group also needs column + 1 and row + 1,
    // so (5, 6) is the last valid one, while (6, 0) would reach column 7 and (0, 7) row 8.
    int column, row, result;
};

class FieldRotateBounds : public FieldTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(FieldRotateBounds, OnlyGroupsInsideTheGrid) {
    SetBoard(field, kBlockers);
    const auto before = Objects();
    const GroupCase& c = GetParam();
    EXPECT_EQ(field.Rotate(c.column, c.row, 1), c.result);
    // Works in both directions: a refused turn must leave all objects in place, and an accepted
    // one must move some.
    EXPECT_EQ(Objects() == before, c.result == 0);
    if (c.result == 0) {
        EXPECT_EQ(field.StepSlides(), 1) << "no slide started";
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, FieldRotateBounds,
                         ::testing::Values(GroupCase{6, 0, 0}, GroupCase{-1, 0, 0}, GroupCase{0, -1, 0},
                                           GroupCase{0, 7, 0}, GroupCase{5, 6, 1}, GroupCase{0, 0, 1}));

TEST_F(FieldTest, ClockwiseTurnOverTheDropOutRow) {
    auto board = kBlockers;
    // The group is 2 and 3 above two empty cells. Clockwise, 2 moves right, 3 moves down into row
    // 7, and the two empty cells end up on the left.
    board[6] = "1111123";
    SetBoard(field, board);
    EXPECT_EQ(field.Rotate(5, 6, 2), 1);
    EXPECT_EQ(Board(field)[6], "11111.2");  // TL gets the empty drop-out cell
    EXPECT_EQ(Board(field)[7], "......3");
}

// ---- lines -------------------------------------------------------------------

TEST_F(FieldTest, CrossingLinesShareACell) {
    // Row 2 columns 1..4 and column 4 rows 2..5.
    Place(kBlockers, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}, '3');
    // The odd starting values show that gain and the means are overwritten. chain is also an
    // input: it is raised by one per search that finds something, not per line.
    int gain = -1, chain = 0, meanColumn = -1, meanRow = -1;
    std::vector<VanishRecord> list;
    EXPECT_EQ(field.FindLines(gain, chain, 1, meanColumn, meanRow, list), 8);
    EXPECT_EQ(gain, 20);  // two lines of 4
    EXPECT_EQ(chain, 1);
    // The row scan comes first; each run is listed from its end back to its start.
    const std::vector<std::vector<int>> expected = {{4, 3, 3}, {3, 3, 3}, {2, 3, 3}, {1, 3, 3},
                                                    {4, 6, 3}, {4, 5, 3}, {4, 4, 3}, {4, 3, 3}};
    std::vector<std::vector<int>> got;
    for (const VanishRecord& v : list) got.push_back({v.column, v.row, v.color});
    EXPECT_EQ(got, expected);
    // The shared cell is counted in both lines. The columns add up to 4+3+2+1 and four times 4,
    // which is 26; the recorded rows to four times 3 and 6+5+4+3, which is 30. Integer division
    // makes both means 3.
    EXPECT_EQ(meanColumn, 26 / 8);
    EXPECT_EQ(meanRow, 30 / 8);
    int fading = 0;
    for (int c = 0; c < 7; c++)
        for (int r = 0; r < 8; r++) fading += field.CellAt(c, r).vanish == 1;
    // Eight records but seven cells, since the crossing cell can start fading only once.
    EXPECT_EQ(fading, 7);
}

// The gains fit 10 * (length - 3) * (chain + 1) * level. For length 5, chain 2 and level 3 that is
// 20 * 3 * 3 = 180.
struct ScoreCase {
    int length, chain, level, gain;
};

class FieldScore : public FieldTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(FieldScore, OneRunIsOneLine) {
    const ScoreCase& c = GetParam();
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < c.length; i++) cells.push_back({i, 3});
    Place(kBlockers, cells, '5');
    int gain = 0, chain = c.chain, meanColumn = 0, meanRow = 0;
    std::vector<VanishRecord> list;
    EXPECT_EQ(field.FindLines(gain, chain, c.level, meanColumn, meanRow, list), c.length);
    EXPECT_EQ(gain, c.gain);
    EXPECT_EQ(chain, c.chain + 1);
    EXPECT_EQ(static_cast<int>(list.size()), c.length);
    // Records hold the row plus one, so a run in row 3 has a mean of 4.
    EXPECT_EQ(meanRow, 4);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FieldScore,
                         ::testing::Values(ScoreCase{4, 0, 1, 10}, ScoreCase{5, 2, 3, 180}, ScoreCase{6, 1, 2, 120},
                                           ScoreCase{7, 0, 1, 40}));

struct ShapeCase {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::vector<std::pair<int, int>> records;  // (column, row + 1) in list order
};

// GoogleTest finds this function by overload and uses it to print the parameter, which would
// otherwise show up as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class FieldShapes : public FieldTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(FieldShapes, EveryDirectionIsScannedOnce) {
    const ShapeCase& c = GetParam();
    Place(kBlockers, c.cells, '6');
    int gain = 0, chain = 0, meanColumn = 0, meanRow = 0;
    std::vector<VanishRecord> list;
    // Exactly 4 means that no other scan reports the same run again.
    EXPECT_EQ(field.FindLines(gain, chain, 1, meanColumn, meanRow, list), 4);
    std::vector<std::pair<int, int>> got;
    for (const VanishRecord& v : list) got.push_back({v.column, v.row});
    EXPECT_EQ(got, c.records);
    EXPECT_EQ(gain, 10);
}

// Lists begin at the end of a scan. The upRight cases list their top cell first, so they are
// scanned upwards from the left. The downLeftFromRight diagonal would meet column 0 only in the
// drop-out row, and it is scanned downwards from the right edge, so its lowest cell comes first.
INSTANTIATE_TEST_SUITE_P(
    Directions, FieldShapes,
    ::testing::Values(
        ShapeCase{"vertical", {{6, 3}, {6, 4}, {6, 5}, {6, 6}}, {{6, 7}, {6, 6}, {6, 5}, {6, 4}}},
        ShapeCase{"downRightFromLeft", {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {{4, 6}, {3, 5}, {2, 4}, {1, 3}}},
        ShapeCase{"downRightFromTop", {{2, 0}, {3, 1}, {4, 2}, {5, 3}}, {{5, 4}, {4, 3}, {3, 2}, {2, 1}}},
        ShapeCase{"upRight", {{0, 6}, {1, 5}, {2, 4}, {3, 3}}, {{3, 4}, {2, 5}, {1, 6}, {0, 7}}},
        ShapeCase{"upRightToTop", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}, {{3, 1}, {2, 2}, {1, 3}, {0, 4}}},
        ShapeCase{"downLeftFromRight", {{6, 1}, {5, 2}, {4, 3}, {3, 4}}, {{3, 5}, {4, 4}, {5, 3}, {6, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoLineCase {
    const char* name;
    std::vector<std::string> board;
    int found;
};

void PrintTo(const NoLineCase& c, std::ostream* os) { *os << c.name; }

class FieldNoLine : public FieldTest, public ::testing::WithParamInterface<NoLineCase> {};

TEST_P(FieldNoLine, BlockersAndTheDropOutRowNeverVanish) {
    const NoLineCase& c = GetParam();
    SetBoard(field, c.board);
    // chain starts at 2 so that the test can tell an untouched chain from one reset to 0.
    int gain = 0, chain = 2, meanColumn = 0, meanRow = 0;
    std::vector<VanishRecord> list;
    EXPECT_EQ(field.FindLines(gain, chain, 1, meanColumn, meanRow, list), c.found);
    EXPECT_EQ(static_cast<int>(list.size()), c.found);
    EXPECT_EQ(chain, c.found > 0 ? 3 : 2);
    for (int col = 0; col < 7; col++) {
        const FieldCell cell = field.CellAt(col, 7);
        EXPECT_NE(cell.vanish, 1);
    }
    for (const VanishRecord& v : list) EXPECT_NE(v.color, 1);
}

// In columnIntoDropOutRow only three of the four 4s lie above row 7, one too few for a line.
// 3313333 yields just the run of four on the right, and 333.333 leaves two runs of three.
INSTANTIATE_TEST_SUITE_P(
    Boards, FieldNoLine,
    ::testing::Values(
        NoLineCase{
            "allBlockers", {"1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111"}, 0},
        NoLineCase{
            "dropOutRow", {"1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "4444444"}, 0},
        NoLineCase{"columnIntoDropOutRow",
                   {"1111111", "1111111", "1111111", "1111111", "4111111", "4111111", "4111111", "4......"},
                   0},
        NoLineCase{"blockerSplitsARun",
                   {"1111111", "1111111", "1111111", "3313333", "1111111", "1111111", "1111111", "......."},
                   4},
        NoLineCase{"emptyColourZeroSplitsARun",
                   {"1111111", "1111111", "1111111", "333.333", "1111111", "1111111", "1111111", "......."},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fading, gravity, falling ------------------------------------------------

TEST_F(FieldTest, FadingTakesTwentyCalls) {
    Place(kBlockers, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, '2');
    field.cells[0][7]->vanish = 5;  // the drop-out row is never stepped
    field.cells[6][6]->vanish = 195;
    int gain = 0, chain = 0, mc = 0, mr = 0;
    std::vector<VanishRecord> list;
    field.FindLines(gain, chain, 1, mc, mr, list);
    for (int call = 1; call <= 19; call++) {
        EXPECT_EQ(field.StepVanish(), 0);
        // Fading starts at 1 and gains 10 per call, so it stands at 191 after call 19.
        EXPECT_EQ(field.CellAt(0, 0).vanish, 1 + 10 * call);
        EXPECT_EQ(field.CellAt(3, 0).IsEmpty(), 0);
    }
    EXPECT_EQ(field.CellAt(6, 6).vanish, 200);  // capped on the first call
    // The twentieth call takes 191 to 201, capped at 200. It still returns 0 because it changed
    // something; only the next call finds nothing left to fade.
    EXPECT_EQ(field.StepVanish(), 0);
    for (int c = 0; c < 4; c++) EXPECT_EQ(field.CellAt(c, 0).vanish, 200);
    EXPECT_EQ(field.StepVanish(), 1);
    EXPECT_EQ(field.CellAt(0, 7).vanish, 5);
}

TEST_F(FieldTest, CollapseMovesAWholeStackOneRow) {
    SetBoard(field, {"2111111", "3111111", "4111111", ".111111", "1111111", "1111111", "1111111", "......."});
    field.excludedColor = 7;
    SeedRandom(5);
    int draws = 0;
    // Works out the refill colour in advance; the same seed is then set again for CollapseStep.
    const int refill = ExpectedColour(5, 7, draws);
    SeedRandom(5);
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Board(field)[0][0], '0' + refill);
    EXPECT_EQ(Board(field)[1][0], '2');
    EXPECT_EQ(Board(field)[2][0], '3');
    EXPECT_EQ(Board(field)[3][0], '4');
    // Each cell moved into a new row gets offset 512, so it is still drawn from its old place and
    // falls from there. The refilled cell in row 0 gets the same offset.
    for (int r = 0; r <= 3; r++) EXPECT_EQ(field.CellAt(0, r).fallOffset, 512) << r;
    EXPECT_EQ(field.CellAt(0, 4).fallOffset, 0);
    EXPECT_TRUE(DrewExactly(5, draws));
    // Falling blocks do not count as movement for gravity.
    EXPECT_EQ(field.CollapseStep(), 1);
}

TEST_F(FieldTest, FadingCellHoldsUpTheStackAbove) {
    SetBoard(field, {"2111111", "3111111", "4111111", ".111111", "1111111", "1111111", "1111111", "......."});
    // At 50 the cell is neither solid nor empty: it does not drop into the hole below, and the
    // cells above cannot enter its place. The board shows it as '*'.
    field.cells[0][2]->vanish = 50;
    EXPECT_EQ(field.CollapseStep(), 1);
    // substr makes the first operand a string, so the single characters after it are appended and
    // not added up as numbers.
    EXPECT_EQ(Board(field)[0].substr(0, 1) + Board(field)[1][0] + Board(field)[2][0] + Board(field)[3][0], "23*.");
}

TEST_F(FieldTest, TwoHolesTakeTwoSteps) {
    SetBoard(field, {"2111111", "3111111", ".111111", ".111111", "1111111", "1111111", "1111111", "......."});
    // One step moves a cell by one row at most: 3 goes from row 1 to 2 and 2 from row 0 to 1,
    // which leaves the lower hole open for the second step.
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Board(field)[1][0], '2');
    EXPECT_EQ(Board(field)[2][0], '3');
    EXPECT_EQ(Board(field)[3][0], '.');
    EXPECT_EQ(field.CollapseStep(), 0);
    EXPECT_EQ(Board(field)[3][0], '3');
    EXPECT_EQ(Board(field)[2][0], '2');
    EXPECT_EQ(field.CollapseStep(), 1);
}

TEST_F(FieldTest, BlockOneRowAboveLandsOnTheNinthCall) {
    SetBoard(field, kBlockers);
    field.cells[3][6]->fallOffset = 512;
    // The speed starts at 30 and grows by 8 per call: 512 - 30 = 482, 482 - 38 = 444, and so on
    // down to 48. The ninth call would move 94, more than the 48 left, so the block lands at 0 and
    // its speed returns to 30.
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
    FieldCell& top = *field.cells[0][0];
    top.vanish = 0;
    top.SetColor(3);
    top.fallOffset = 512;
    field.excludedColor = 7;
    SeedRandom(9);
    int call = 0;
    // The block is followed by position, since it passes from cell to cell. It has landed when row
    // 6 is solid with no offset left.
    while (field.CellAt(0, 6).vanish != 0 || field.CellAt(0, 6).fallOffset != 0) {
        ASSERT_EQ(field.StepFall(), 0);
        call++;
        ASSERT_LT(call, 100);
        if (call == 9) {
            // It passed into row 1 and took its speed along; the refill in
            // row 0 starts at the speed the cell object kept.
            EXPECT_EQ(field.CellAt(0, 1).fallOffset, 466);
            // The ninth call overshoots by 94 - 48 = 46, so the offset in the next row is 512 - 46
            // = 466, and the speed has grown to 94 + 8 = 102.
            EXPECT_EQ(field.CellAt(0, 1).fallSpeed, 102.0);
            EXPECT_EQ(field.CellAt(0, 0).fallOffset, 512);
            EXPECT_EQ(field.CellAt(0, 0).fallSpeed, 102.0);
        }
    }
    // From row 0 at offset 512 to rest in row 6 is 7 * 512 = 3584. The speeds of 26 calls add up
    // to 3380 and those of 27 to 3618, so the block lands on call 27.
    EXPECT_EQ(call, 27);
    EXPECT_EQ(field.CellAt(0, 6).color, 3);
    EXPECT_EQ(field.CellAt(0, 6).fallSpeed, 30.0);
    // Let the column fill up, then count the refills' draws.
    int guard = 0;
    // CollapseStep runs only when StepFall reports that nothing is falling, and both must return 1
    // to end the loop. The guard keeps a column that never settles from hanging the test.
    while (!(field.StepFall() == 1 && field.CollapseStep() == 1) && guard++ < 1000) {
    }
    int draws = 0;
    for (int r = 0; r <= 6; r++) {
        const FieldCell cell = field.CellAt(0, r);
        EXPECT_EQ(cell.vanish, 0) << r;
        EXPECT_EQ(cell.fallOffset, 0) << r;
        // Row 6 holds the block placed by hand, which cost no draw, so only the six refills above
        // it count.
        if (r < 6) draws += cell.color == 1 ? 1 : 2;
    }
    EXPECT_EQ(field.CellAt(0, 7).vanish, 200);
    EXPECT_TRUE(DrewExactly(9, draws));
}

// An empty cell gives 0 whatever colour it still carries, as with colour 5 here, while a cell
// still fading at 50 gives its colour.
struct TakeCase {
    int vanish, color, result;
};

class FieldTake : public FieldTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(FieldTake, EmptiesTheDropOutCell) {
    const TakeCase& c = GetParam();
    FieldCell& cell = *field.cells[2][7];
    cell.vanish = c.vanish;
    cell.SetColor(c.color);
    EXPECT_EQ(field.TakeBottomCell(2), c.result);
    EXPECT_EQ(cell.vanish, 200);
    EXPECT_EQ(cell.GetColor(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cells, FieldTake,
                         ::testing::Values(TakeCase{200, 0, 0}, TakeCase{200, 5, 0}, TakeCase{0, 4, 4},
                                           TakeCase{0, 1, 1}, TakeCase{50, 3, 3}));

TEST_F(FieldTest, CellAtIsACopy) {
    SetBoard(field, kBlockers);
    // The copy is changed in both fields, and the cell in the grid must show neither change.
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
    field.Rotate(5, 6, 1);
    field.Rotate(0, 0, 2);
    std::vector<int> results;
    for (int i = 0; i < 6; i++) results.push_back(field.StepSlides());
    // The two groups lie in different rows, yet both finish after the same four calls. Slides
    // stepped one after the other would give more zeros.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

}  // namespace
