// The board rules on their own: turns, their bounds, the drop-out row, and
// the line scan's order, records and scores.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FieldBoard.h"
#include "play/Board.h"

namespace {

using fieldtest::MakeBoard;
using fieldtest::Text;

using fieldtest::kBlockers;

// Every 2x2 group holds four different colours, so any turn shows; no lines.
const std::vector<std::string> kMixed = {"2345623", "4562345", "6234562", "3456234",
                                         "5623456", "2345623", "4562345", "......."};

// Each pair is (column, row), while the strings are indexed row first, so {3, 5} sets rows[5][3].
// `rows` is a copy, which leaves kBlockers unchanged and lets calls be chained; a later call
// overwrites a cell set by an earlier one. Indexes go unchecked, so the cells must lie inside the
// strings.
std::vector<std::string> With(std::vector<std::string> rows, const std::vector<std::pair<int, int>>& cells,
                              char color) {
    for (auto [c, r] : cells) rows[r][c] = color;
    return rows;
}

// ---- turns -------------------------------------------------------------------

struct TurnCase {
    // Passed straight to Board::Rotate: 1 turns counter-clockwise, 2 clockwise, and the cases also
    // pass 0 and 3, which must move nothing.
    int direction;
    const char* top;  // the group's two rows afterwards; before: "23" over "45"
    const char* bottom;
};

class BoardTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(BoardTurn, WholeCellsMoveAndTheOtherWayUndoesIt) {
    const TurnCase& t = GetParam();
    auto rows = kBlockers;
    // Puts 2 and 3 in columns 2 and 3 of row 3, with 4 and 5 below them. Four different colours
    // make each cell's new place visible.
    rows[3] = "1123111";
    rows[4] = "1145111";
    Board board = MakeBoard(rows);
    // A fall state that names the block: it must travel with it.
    for (int c = 2; c <= 3; c++)
        for (int r = 3; r <= 4; r++) board.At(c, r).fallOffset = 10 * board.At(c, r).color;
    const auto before = Text(board);

    // The result is 1 for directions 0 and 3 too: it says that the group lies on the board, not
    // that a block moved.
    EXPECT_EQ(board.Rotate(2, 3, t.direction), 1);
    EXPECT_EQ(Text(board)[3].substr(2, 2), t.top);
    EXPECT_EQ(Text(board)[4].substr(2, 2), t.bottom);
    // The offset was set to ten times the colour, so it still has to match the colour now in the
    // cell. After a clockwise turn the top left cell holds colour 4 and must carry offset 40;
    // swapping colours alone would leave 20 there.
    for (int c = 2; c <= 3; c++)
        for (int r = 3; r <= 4; r++) EXPECT_EQ(board.At(c, r).fallOffset, 10 * board.At(c, r).color);
    auto outside = Text(board);
    // Puts the two old characters back into both rows of the group, so that a difference left in
    // the comparison must come from a cell outside it.
    for (int r = 3; r <= 4; r++) outside[r].replace(2, 2, before[r].substr(2, 2));
    EXPECT_EQ(outside, before) << "only the group moves";

    if (t.direction == 1 || t.direction == 2) {
        // 3 - direction swaps 1 and 2, which gives the opposite turn.
        board.Rotate(2, 3, 3 - t.direction);
        EXPECT_EQ(Text(board), before);
        // Four quarter turns the same way must come back to the start. The board is already back
        // at `before` here, because the opposite turn was checked first.
        for (int i = 0; i < 4; i++) board.Rotate(2, 3, t.direction);
        EXPECT_EQ(Text(board), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, BoardTurn,
                         ::testing::Values(TurnCase{1, "35", "24"},  // counter-clockwise
                                           TurnCase{2, "42", "53"},  // clockwise
                                           TurnCase{0, "23", "45"},  // no direction: nothing moves
                                           TurnCase{3, "23", "45"}));

struct GroupCase {
    // Column and row name the group's top left cell; the group also covers the next column and the
    // next row.
    int column, row, result;
};

class BoardTurnBounds : public ::testing::TestWithParam<GroupCase> {};

TEST_P(BoardTurnBounds, OnlyGroupsWithAllFourCellsOnTheBoard) {
    const GroupCase& g = GetParam();
    for (int direction : {1, 2}) {
        // A new board for each direction, so the first turn can't affect the second.
        Board board = MakeBoard(kMixed);
        EXPECT_EQ(board.Rotate(g.column, g.row, direction), g.result);
        // Ties the return value to the effect: a refused turn must leave the board as it was, and
        // an accepted one must change it.
        EXPECT_EQ(Text(board) == kMixed, g.result == 0) << "direction " << direction;
    }
}

// With seven columns and eight rows, the top left cell may be in columns 0 to 5 and rows 0 to 6.
// Row 6 is accepted because its lower half is the drop-out row 7; row 7 would need a row 8.
INSTANTIATE_TEST_SUITE_P(Groups, BoardTurnBounds,
                         ::testing::Values(GroupCase{6, 0, 0}, GroupCase{-1, 0, 0}, GroupCase{0, -1, 0},
                                           GroupCase{0, 7, 0}, GroupCase{6, 7, 0}, GroupCase{5, 6, 1},
                                           GroupCase{0, 0, 1}, GroupCase{5, 0, 1}, GroupCase{0, 6, 1}));

// A group on the last play row swaps blocks with the drop-out row; the
// blocks turned down leave through TakeBottomCell.
TEST(BoardDropOutRow, TurnedBlocksLeaveAndTheEmptyCellsComeUp) {
    // The 2 and 3 sit in columns 5 and 6 of the last play row, above two empty cells. Clockwise
    // sends the 3 down in column 6, counter-clockwise the 2 down in column 5.
    auto start = kBlockers;
    start[6] = "1111123";
    Board cw = MakeBoard(start);
    EXPECT_EQ(cw.Rotate(5, 6, 2), 1);
    EXPECT_EQ(Text(cw)[6], "11111.2");
    EXPECT_EQ(Text(cw)[7], "......3");
    Board ccw = MakeBoard(start);
    EXPECT_EQ(ccw.Rotate(5, 6, 1), 1);
    EXPECT_EQ(Text(ccw)[6], "111113.");
    EXPECT_EQ(Text(ccw)[7], ".....2.");

    std::vector<int> taken;
    // Runs one column past each edge, where the result must be 0. As c starts at -1, the 3 taken
    // from column 6 is at index 7 of the list.
    for (int c = -1; c <= 7; c++) taken.push_back(cw.TakeBottomCell(c));
    EXPECT_EQ(taken, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(Text(cw)[7], ".......");
    EXPECT_EQ(cw.At(6, 7).color, 0);
}

struct TakeCase {
    int vanish, color, result;
};

class BoardTake : public ::testing::TestWithParam<TakeCase> {};

TEST_P(BoardTake, EmptiesTheDropOutCell) {
    const TakeCase& t = GetParam();
    Board board = MakeBoard(kBlockers);
    // A reference into the board, so the checks after TakeBottomCell read the emptied cell itself.
    FieldCell& cell = board.At(2, 7);
    cell.vanish = t.vanish;
    cell.SetColor(t.color);
    EXPECT_EQ(board.TakeBottomCell(2), t.result);
    EXPECT_EQ(cell.vanish, 200);
    EXPECT_EQ(cell.color, 0);
}

// With vanish at 200 the cell gives 0 even if it still has colour 5; at 0 or 50 it gives its
// colour. Both kinds must end at vanish 200 and colour 0.
INSTANTIATE_TEST_SUITE_P(Cells, BoardTake,
                         ::testing::Values(TakeCase{200, 0, 0}, TakeCase{200, 5, 0}, TakeCase{0, 4, 4},
                                           TakeCase{0, 1, 1}, TakeCase{50, 3, 3}));

// ---- lines -------------------------------------------------------------------

struct Found {
    // gain and the means start at -1, a value that none of the tests expect, so a result that was
    // not filled in can't pass for a real one.
    int cells = 0, gain = -1, chain = 0, meanColumn = -1, meanRow = -1;
    std::vector<std::vector<int>> records;  // {column, row + 1, colour} in list order
};

// `chain` goes in as the count so far and comes back in Found::chain, one higher if a line was
// found. The board is taken by reference because the scan marks the line cells on it, which
// callers check afterwards.
Found FindLines(Board& board, int chain, int level) {
    Found f;
    f.chain = chain;
    std::vector<VanishRecord> list;
    f.cells = board.FindLines(f.gain, f.chain, level, f.meanColumn, f.meanRow, list);
    for (const VanishRecord& v : list) f.records.push_back({v.column, v.row, v.color});
    return f;
}

// One line in each direction. The rows pass takes, for each row, the line
// across, then down-right, then up-right from its left end; then come the
// columns, then the down-left diagonals from the right edge. Each line is
// listed from its end back to its start.
TEST(BoardLines, ScanOrderAndRecordsAcrossEveryDirection) {
    // The five lines use different colours and share no cell, so the scan must count exactly 5 * 4
    // = 20 cells.
    auto rows = With(kBlockers, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, '4');  // down-right from row 0
    rows = With(rows, {{3, 5}, {4, 5}, {5, 5}, {6, 5}}, '2');            // across row 5
    rows = With(rows, {{0, 5}, {1, 4}, {2, 3}, {3, 2}}, '3');            // up-right from row 5
    rows = With(rows, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, '6');            // down column 0
    rows = With(rows, {{6, 1}, {5, 2}, {4, 3}, {3, 4}}, '5');            // down-left from (6, 1)
    Board board = MakeBoard(rows);
    const Found f = FindLines(board, 2, 3);
    EXPECT_EQ(f.cells, 20);
    const std::vector<std::vector<int>> expected = {
        {3, 4, 4}, {2, 3, 4}, {1, 2, 4}, {0, 1, 4}, {6, 6, 2}, {5, 6, 2}, {4, 6, 2}, {3, 6, 2}, {3, 3, 3}, {2, 4, 3},
        {1, 5, 3}, {0, 6, 3}, {0, 5, 6}, {0, 4, 6}, {0, 3, 6}, {0, 2, 6}, {3, 5, 5}, {4, 4, 5}, {5, 3, 5}, {6, 2, 5}};
    EXPECT_EQ(f.records, expected);
    // The chain is raised from 2 to 3 before scoring, so the gain is 450.
    EXPECT_EQ(f.gain, 5 * 10 * 3 * 3);  // five lines of four at chain 3, level 3
    EXPECT_EQ(f.chain, 3);
    // Means are whole-number divisions over the records: the columns add up to 48, giving 2, and
    // the rows, counted from 1, to 80, giving 4.
    EXPECT_EQ(f.meanColumn, 48 / 20);
    EXPECT_EQ(f.meanRow, 80 / 20);
    // The line cells fade; nothing else changes.
    auto fading = rows;
    // Records count rows from 1, so one is taken off to index the text. Text shows a fading cell
    // as '*'.
    for (const auto& r : expected) fading[r[1] - 1][r[0]] = '*';
    EXPECT_EQ(Text(board), fading);
}

TEST(BoardLines, CrossingLinesShareACellAndCountItTwice) {
    // Seven cells in all: a run across row 2 and a run down column 4 meet at (4, 2), which is
    // listed once for each line.
    Board board = MakeBoard(With(kBlockers, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}}, '3'));
    const Found f = FindLines(board, 0, 1);
    EXPECT_EQ(f.cells, 8);
    EXPECT_EQ(f.gain, 20);
    EXPECT_EQ(f.chain, 1);
    const std::vector<std::vector<int>> expected = {{4, 3, 3}, {3, 3, 3}, {2, 3, 3}, {1, 3, 3},
                                                    {4, 6, 3}, {4, 5, 3}, {4, 4, 3}, {4, 3, 3}};
    EXPECT_EQ(f.records, expected);
    // The shared cell weighs twice: columns add up to 10 + 16 = 26 and rows to 12 + 18 = 30, both
    // giving 3 after division by the 8 records.
    EXPECT_EQ(f.meanColumn, 26 / 8);
    EXPECT_EQ(f.meanRow, 30 / 8);
}

// `chain` is the value before the scan. The expected gains follow 10 * (length - 3) * (chain + 1)
// * level: length 5 with chain 2 at level 3 gives 20 * 3 * 3 = 180.
struct ScoreCase {
    int length, chain, level, gain;
};

class BoardScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(BoardScore, OneRunIsOneLine) {
    const ScoreCase& s = GetParam();
    std::vector<std::pair<int, int>> cells;
    // The run starts at column 0, so a length of 7 fills the row. Row 3 is recorded as 4, which is
    // also the mean row.
    for (int i = 0; i < s.length; i++) cells.push_back({i, 3});
    Board board = MakeBoard(With(kBlockers, cells, '5'));
    const Found f = FindLines(board, s.chain, s.level);
    EXPECT_EQ(f.cells, s.length);
    EXPECT_EQ(f.gain, s.gain);
    EXPECT_EQ(f.chain, s.chain + 1);
    EXPECT_EQ(static_cast<int>(f.records.size()), s.length);
    EXPECT_EQ(f.meanRow, 4);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BoardScore,
                         ::testing::Values(ScoreCase{4, 0, 1, 10}, ScoreCase{5, 2, 3, 180}, ScoreCase{6, 1, 2, 120},
                                           ScoreCase{7, 0, 1, 40}));

struct ShapeCase {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    std::vector<std::pair<int, int>> records;  // (column, row + 1) in list order
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw contents.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BoardShapes : public ::testing::TestWithParam<ShapeCase> {};

// The listing order tells which scan found the line.
TEST_P(BoardShapes, EveryDirectionIsScannedOnce) {
    const ShapeCase& s = GetParam();
    Board board = MakeBoard(With(kBlockers, s.cells, '6'));
    const Found f = FindLines(board, 0, 1);
    // A line picked up by two scans would be counted twice and give 8.
    EXPECT_EQ(f.cells, 4);
    std::vector<std::pair<int, int>> got;
    for (const auto& r : f.records) got.push_back({r[0], r[1]});
    EXPECT_EQ(got, s.records);
    EXPECT_EQ(f.gain, 10);
}

// The names become part of the test names, so they must be unique and use just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Directions, BoardShapes,
    ::testing::Values(
        ShapeCase{"vertical", {{6, 3}, {6, 4}, {6, 5}, {6, 6}}, {{6, 7}, {6, 6}, {6, 5}, {6, 4}}},
        ShapeCase{"downRightFromLeft", {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {{4, 6}, {3, 5}, {2, 4}, {1, 3}}},
        ShapeCase{"downRightFromTop", {{2, 0}, {3, 1}, {4, 2}, {5, 3}}, {{5, 4}, {4, 3}, {3, 2}, {2, 1}}},
        ShapeCase{"upRight", {{0, 6}, {1, 5}, {2, 4}, {3, 3}}, {{3, 4}, {2, 5}, {1, 6}, {0, 7}}},
        ShapeCase{"upRightToTop", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}, {{3, 1}, {2, 2}, {1, 3}, {0, 4}}},
        ShapeCase{"downLeftFromRight", {{6, 1}, {5, 2}, {4, 3}, {3, 4}}, {{3, 5}, {4, 4}, {5, 3}, {6, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RunCase {
    const char* name;
    std::vector<std::string> board;
    // The number of cells in lines, not of lines; 0 also means that the chain must stay at 2.
    int found;
    int threes;  // CountRuns(3) on the same board
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class BoardRuns : public ::testing::TestWithParam<RunCase> {};

// What splits a run, for lines and for the runs of three the bot counts alike.
TEST_P(BoardRuns, BlockersEmptyCellsAndTheDropOutRowSplitRuns) {
    const RunCase& c = GetParam();
    Board board = MakeBoard(c.board);
    // Counted before FindLines, which marks line cells as fading, so the threes are read from the
    // board as it was built.
    EXPECT_EQ(board.CountRuns(3), c.threes);
    const Found f = FindLines(board, 2, 1);
    EXPECT_EQ(f.cells, c.found);
    EXPECT_EQ(f.chain, c.found > 0 ? 3 : 2);
    for (int col = 0; col < 7; col++) EXPECT_NE(board.At(col, 7).vanish, 1);
    for (const auto& r : f.records) EXPECT_NE(r[2], 1);
}

// In columnIntoDropOutRow four 4s stand in column 0, but the lowest is in row 7, so they make a
// three and no line. In blockerSplitsARun the pair left of the blocker is too short and the four
// to its right is a line, so there are no threes.
INSTANTIATE_TEST_SUITE_P(
    Boards, BoardRuns,
    ::testing::Values(RunCase{"allBlockers",
                              {"1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111"},
                              0,
                              0},
                      RunCase{"dropOutRow",
                              {"1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "1111111", "4444444"},
                              0,
                              0},
                      RunCase{"columnIntoDropOutRow",
                              {"1111111", "1111111", "1111111", "1111111", "4111111", "4111111", "4111111", "4......"},
                              0,
                              1},
                      RunCase{"blockerSplitsARun",
                              {"1111111", "1111111", "1111111", "3313333", "1111111", "1111111", "1111111", "......."},
                              4,
                              0},
                      RunCase{"emptyCellsMakeNoRun",
                              {"1111111", "1111111", "1111111", "....111", "1111111", "1111111", "1111111", "......."},
                              0,
                              0},
                      RunCase{"emptyColourZeroSplitsARun",
                              {"1111111", "1111111", "1111111", "333.333", "1111111", "1111111", "1111111", "......."},
                              0,
                              2},
                      // Three across, three down and three on both diagonals; the run of
                      // four counts as a line, not as a three.
                      RunCase{"threesInEveryDirection",
                              {"2221111", "1111173", "4111713", "1417113", "1141111", "5155551", "1511111", "......."},
                              4,
                              4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
