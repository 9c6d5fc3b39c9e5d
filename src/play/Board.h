// The board as the rules see it: the play rows and the drop-out row below
// them, with turning a group and finding lines. A plain value that draws
// nothing and takes no random numbers, so the bot can try a move on a copy
// and see exactly what the game would find.
#pragma once

#include <vector>

#include "objects/FieldCell.h"

// One cell of a line found by FindLines. row is the cell's row + 1.
struct VanishRecord {
    int column = 0;
    int row = 0;
    int color = 0;
};

class Board {
public:
    static constexpr int kEmpty = 200;  // vanish from which a cell holds no block

    Board() = default;
    // Every cell empty and colourless; the last row is the drop-out row.
    Board(int newColumns, int newRows);

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    // The cell must be on the board.
    FieldCell& At(int column, int row) { return cells[column * rows + row]; }
    const FieldCell& At(int column, int row) const { return cells[column * rows + row]; }

    // Turns the 2x2 group whose top-left cell is (column, row), whole cells
    // moving: direction 1 counter-clockwise, 2 clockwise, anything else none.
    // A group on the last play row reaches into the drop-out row. 0 when the
    // group is off the board.
    int Rotate(int column, int row, int direction);
    // Marks every line of four or more as fading, listing each from its end
    // back to its start in scan order; returns the line cells (a shared cell
    // counts twice). The drop-out row never takes part. scoreGain is the
    // lines' score at chain number chain + 1; chain goes up by one when any
    // line was found; the means are over the listed cells (row + 1).
    int FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                  std::vector<VanishRecord>& vanishList);
    // Empties the drop-out cell of a column; the colour it held, 0 if empty.
    int TakeBottomCell(int column);
    // Runs of exactly this length that the line scan passes over (one colour,
    // no blockers, play rows only).
    int CountRuns(int length) const;

private:
    template <typename OnRun>
    void ScanRuns(OnRun& onRun) const;
    template <typename OnRun>
    void ScanLine(int x0, int y0, int dx, int dy, OnRun& onRun) const;
    bool OutOfLine(int x, int y, int dx, int dy) const;
    static int LineScore(int length, int chainNumber, int level);

    int columns = 0;
    int rows = 0;
    std::vector<FieldCell> cells;  // column by column, row 0 at the top
};
