/*
 * Moves blocks around a board through vanish and fallOffset, the two per-cell counters that the
 * steps share. FindLines sets vanish to 1, StepVanish raises it to kEmpty, and CollapseStep and
 * StepFall then bring blocks down into the emptied cells. Both end with RefillTop, so an emptied
 * top cell is filled within the same call. A step returns 1 once it found nothing to move, so a
 * caller can repeat it until the board rests.
 */
#include "play/Field.h"

#include "platform/Random.h"

namespace {

constexpr int kEmpty = Board::kEmpty;
constexpr int kCellUnits = 512;  // fallOffset units per cell
constexpr double kStartFallSpeed = 30.0;
constexpr double kFallAcceleration = 8.0;

}  // namespace

int Field::Columns() const { return board.Columns(); }

int Field::Rows() const { return board.Rows(); }

int Field::Init(int newColumns, int newRows, int endingOneSeen) {
    // No block is placed here: the first ones enter through RefillTop.
    board = Board(newColumns, newRows);
    // The draw happens either way, so the random sequence does not depend on progress.
    excludedColor = random.RandomInt(5) + 2;
    if (endingOneSeen == 0) excludedColor = 7;
    return 1;
}

int Field::StepSlides() {
    int rest = 1;
    for (int c = 0; c < board.Columns(); c++) {
        // The drop-out row is included, since a turn on the last play row leaves blocks sliding
        // there.
        for (int r = 0; r < board.Rows(); r++) {
            if (At(c, r).StepSlide() == 0) rest = 0;
        }
    }
    return rest;
}

FieldCell Field::CellAt(int column, int row) {
    if (column < 0 || row < 0 || column >= board.Columns() || row >= board.Rows()) {
        FieldCell none;
        none.vanish = kEmpty;
        return none;
    }
    return At(column, row);
}

int Field::Rotate(int column, int row, int direction) {
    if (board.Rotate(column, row, direction) == 0) return 0;
    // Each block slides in from where it was.
    if (direction == 1) {
        // The cells have already turned, so the number tells where the block now in that cell came
        // from: 1 left, 2 right, 3 below, 4 above.
        At(column, row).StartSlide(2);
        At(column + 1, row).StartSlide(3);
        At(column + 1, row + 1).StartSlide(1);
        At(column, row + 1).StartSlide(4);
    } else if (direction == 2) {
        At(column, row).StartSlide(3);
        At(column + 1, row).StartSlide(1);
        At(column + 1, row + 1).StartSlide(4);
        At(column, row + 1).StartSlide(2);
    }
    return 1;
}

int Field::FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                     std::vector<VanishRecord>& vanishList) {
    return board.FindLines(scoreGain, chain, level, meanColumn, meanRow, vanishList);
}

int Field::StepVanish() {
    const int columns = board.Columns();
    const int rows = board.Rows();
    int rest = 1;
    for (int c = 0; c < columns; c++) {
        for (int r = 0; r <= rows - 2; r++) {
            FieldCell& cell = At(c, r);
            if (cell.vanish > 0 && cell.vanish < kEmpty) {
                // A marked cell goes 1, 11, ... 191 and is capped at 200 on the twentieth call;
                // that call still returns 0.
                cell.vanish += 10;
                if (cell.vanish > kEmpty) cell.vanish = kEmpty;
                rest = 0;
            }
        }
    }
    return rest;
}

int Field::CollapseStep() {
    const int columns = board.Columns();
    const int rows = board.Rows();
    int rest = 1;
    for (int c = 0; c < columns; c++) {
        // Walking upward moves a whole stack down one row in one call; a
        // fading cell holds up everything above it.
        for (int j = rows - 2; j >= 1; j--) {
            FieldCell& here = At(c, j);
            FieldCell& above = At(c, j - 1);
            if (here.IsEmpty() && above.vanish == 0) {
                here.SetColor(above.GetColor());
                here.vanish = 0;
                here.fallOffset = kCellUnits;
                above.vanish = kEmpty;
                rest = 0;
            }
        }
    }
    // A refill does not clear rest, so 1 can come back while new blocks still have to fall.
    RefillTop();
    return rest;
}

int Field::StepFall() {
    const int columns = board.Columns();
    const int rows = board.Rows();
    int rest = 1;
    for (int c = 0; c < columns; c++) {
        // Bottom up, so a block handed to the cell below is not stepped twice in one call, and a
        // lower block has left its cell before the one above tests it.
        for (int j = rows - 2; j >= 0; j--) {
            FieldCell& cell = At(c, j);
            if (cell.fallOffset <= 0) continue;
            rest = 0;
            cell.fallOffset = static_cast<int>(cell.fallOffset - cell.fallSpeed);
            cell.fallSpeed += kFallAcceleration;
            if (cell.fallOffset >= 0) continue;
            if (j >= rows - 2 || At(c, j + 1).IsEmpty() == 0) {
                cell.fallOffset = 0;
                cell.fallSpeed = kStartFallSpeed;
            } else {
                // The speed travels with the block into the next cell object.
                FieldCell& below = At(c, j + 1);
                // The overshoot carries over: offset 48 at speed 94 gives -46, so the block enters
                // the lower cell at 466.
                below.fallOffset = cell.fallOffset + kCellUnits;
                cell.fallOffset = 0;
                below.SetColor(cell.GetColor());
                below.vanish = 0;
                below.fallSpeed = cell.fallSpeed;
                cell.vanish = kEmpty;
            }
        }
    }
    RefillTop();
    return rest;
}

int Field::TakeBottomCell(int column) { return board.TakeBottomCell(column); }

int Field::RefillTop() {
    const int columns = board.Columns();
    const int rows = board.Rows();
    if (rows <= 0) return 1;
    for (int c = 0; c < columns; c++) {
        FieldCell& cell = At(c, 0);
        if (cell.IsEmpty()) {
            // Draws happen only for empty top cells, from left to right; another order would give
            // the columns different colours from the same random sequence.
            cell.Randomize(random, colorCount, excludedColor);
            cell.vanish = 0;
            cell.fallOffset = kCellUnits;
        }
    }
    return 1;
}
