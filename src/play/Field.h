// The board in play: the turns and lines of its Board, and around them the
// slides, fading, gravity and the refills' random draws, one step per call.
// Keeps no clock and draws nothing.
#pragma once

#include <vector>

#include "objects/FieldCell.h"
#include "play/Board.h"

class Random;

class Field {
public:
    // Draws the refills from random, which outlives the field.
    explicit Field(Random& random) : random(random) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    int Columns() const;
    int Rows() const;

    // endingOneSeen: a player who has seen the first ending gets all six colours.
    int Init(int newColumns, int newRows, int endingOneSeen);
    // 1 when every cell had already come to rest.
    int StepSlides();
    FieldCell CellAt(int column, int row);
    // The board's turn, each block then sliding in from where it was; 0 when
    // the group is off the grid.
    int Rotate(int column, int row, int direction);
    // Starts every line found; returns the line cells (a shared cell counts twice).
    int FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                  std::vector<VanishRecord>& vanishList);
    // 1 when no cell was fading.
    int StepVanish();
    // 1 when no block moved down.
    int CollapseStep();
    // 1 when no block was falling.
    int StepFall();
    // Empties the drop-out cell of a column; the colour it held, 0 if empty.
    int TakeBottomCell(int column);
    int RefillTop();

    int colorCount = 1;
    Board board;  // the cells, drawn in place by the play scene
    int excludedColor = 0;

private:
    Random& random;
    FieldCell& At(int column, int row) { return board.At(column, row); }
};
