// The puzzle board: turning groups, finding lines, fading, gravity and
// refills, one step per call. Keeps no clock and draws nothing.
#pragma once

#include <memory>
#include <vector>

#include "objects/FieldCell.h"
#include "objects/Sprite.h"

// One cell of a line found by FindLines. row is the cell's row + 1.
struct VanishRecord {
    int column = 0;
    int row = 0;
    int color = 0;
};

class Field : public Sprite {
public:
    Field() = default;
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    ~Field() override = default;  // the cells go with the grid

    // Grid size as counts, not pixels.
    int GetWidth() override;
    int GetHeight() override;

    virtual int Init(int newColumns, int newRows);
    // 1 when every cell had already come to rest.
    virtual int StepSlides();
    virtual FieldCell CellAt(int column, int row);
    // dir 1 counter-clockwise, 2 clockwise; 0 when the group is off the grid.
    virtual int Rotate(int column, int row, int direction);
    // Starts every line found; returns the line cells (a shared cell counts twice).
    virtual int FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                          std::vector<VanishRecord>& vanishList);
    // 1 when no cell was fading.
    virtual int StepVanish();
    // 1 when no block moved down.
    virtual int CollapseStep();
    // 1 when no block was falling.
    virtual int StepFall();
    // Empties the drop-out cell of a column; the colour it held, 0 if empty.
    virtual int TakeBottomCell(int column);
    virtual int RefillTop();

    int colorCount = 1;
    int columns = 0;
    int rows = 0;
    std::vector<std::vector<std::unique_ptr<FieldCell>>> cells;  // [column][row], row 0 at the top
    int excludedColor = 0;

private:
    FieldCell& At(int column, int row) { return *cells[column][row]; }
    int ScanLine(int x0, int y0, int dx, int dy, int& scoreGain, int chain, int level, int& columnSum, int& rowSum,
                 std::vector<VanishRecord>& vanishList);
    bool OutOfLine(int x, int y, int dx, int dy) const;
    static int LineScore(int length, int chainNumber, int level);
};
