#include "play/Field.h"

#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Platform.h"

namespace {

constexpr int kEmpty = 200;
constexpr int kCellUnits = 512;  // fallOffset units per cell
constexpr double kStartFallSpeed = 30.0;
constexpr double kFallAcceleration = 8.0;

}  // namespace

int Field::GetWidth() { return columns; }

int Field::GetHeight() { return rows; }

int Field::Init(int newColumns, int newRows) {
    columns = newColumns;
    rows = newRows;
    cells.clear();
    cells.resize(columns);
    for (int c = 0; c < columns; c++) {
        cells[c].reserve(rows);
        for (int r = 0; r < rows; r++) {
            auto cell = std::make_unique<FieldCell>();
            cell->SetColor(0);
            cell->vanish = kEmpty;
            cells[c].push_back(std::move(cell));
        }
    }
    // The draw happens either way, so the random sequence does not depend on progress.
    excludedColor = RandomInt(5) + 2;
    // A replay carries the flag it was recorded with; the save may have changed since.
    const int endingOneSeen = (theInput != nullptr && theInput->playingBack) ? theInput->PlaybackEndingOneSeen()
                              : theSaveData != nullptr                       ? theSaveData->endingOneSeen
                                                                             : 0;
    if (endingOneSeen == 0) excludedColor = 7;
    return 1;
}

int Field::StepSlides() {
    int rest = 1;
    for (int c = 0; c < columns; c++) {
        for (int r = 0; r < rows; r++) {
            if (At(c, r).StepSlide() == 0) rest = 0;
        }
    }
    return rest;
}

FieldCell Field::CellAt(int column, int row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
        FieldCell none;
        none.vanish = kEmpty;
        return none;
    }
    return At(column, row);
}

int Field::Rotate(int column, int row, int direction) {
    if (column < 0 || row < 0 || column > columns - 2 || row > rows - 2) return 0;
    auto& tl = cells[column][row];
    auto& tr = cells[column + 1][row];
    auto& bl = cells[column][row + 1];
    auto& br = cells[column + 1][row + 1];
    if (direction == 1) {
        std::unique_ptr<FieldCell> oldTl = std::move(tl);
        tl = std::move(tr);
        tr = std::move(br);
        br = std::move(bl);
        bl = std::move(oldTl);
        // Each block slides in from where it was.
        tl->StartSlide(2);
        tr->StartSlide(3);
        br->StartSlide(1);
        bl->StartSlide(4);
    } else if (direction == 2) {
        std::unique_ptr<FieldCell> oldTl = std::move(tl);
        tl = std::move(bl);
        bl = std::move(br);
        br = std::move(tr);
        tr = std::move(oldTl);
        tl->StartSlide(3);
        tr->StartSlide(1);
        br->StartSlide(4);
        bl->StartSlide(2);
    }
    return 1;
}

// Only the edges the scan moves toward are tested; the bottom edge is the
// last play row, so the drop-out row never takes part in a line.
bool Field::OutOfLine(int x, int y, int dx, int dy) const {
    return (dx > 0 && x > columns - 1) || (dy > 0 && y > rows - 2) || (dx < 0 && x < 0) || (dy < 0 && y < 0);
}

int Field::LineScore(int length, int chainNumber, int level) { return (length - 3) * 10 * chainNumber * level; }

int Field::ScanLine(int x0, int y0, int dx, int dy, int& scoreGain, int chain, int level, int& columnSum, int& rowSum,
                    std::vector<VanishRecord>& vanishList) {
    int run = 1;
    int found = 0;
    int x = x0;
    int y = y0;
    for (;;) {
        const int nx = x + dx;
        const int ny = y + dy;
        FieldCell& here = At(x, y);
        if (!OutOfLine(nx, ny, dx, dy) && here.GetColor() == At(nx, ny).GetColor() && here.IsEmpty() == 0 &&
            here.GetColor() != 1) {
            run++;
        } else {
            if (run >= 4) {
                // From the end of the run back to its start: this order fixes
                // the particle draws later.
                for (int k = 0; k < run; k++) {
                    const int cx = x - k * dx;
                    const int cy = y - k * dy;
                    FieldCell& cell = At(cx, cy);
                    cell.vanish = 1;
                    columnSum += cx;
                    rowSum += cy + 1;
                    vanishList.push_back(VanishRecord{cx, cy + 1, cell.GetColor()});
                }
                scoreGain += LineScore(run, chain + 1, level);
                found += run;
            }
            run = 1;
        }
        x = nx;
        y = ny;
        if (OutOfLine(x, y, dx, dy)) return found;
    }
}

int Field::FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                     std::vector<VanishRecord>& vanishList) {
    scoreGain = 0;
    meanColumn = 0;
    meanRow = 0;
    if (columns <= 0 || rows <= 1) return 0;
    int columnSum = 0;
    int rowSum = 0;
    int total = 0;
    auto scan = [&](int x0, int y0, int dx, int dy) {
        total += ScanLine(x0, y0, dx, dy, scoreGain, chain, level, columnSum, rowSum, vanishList);
    };
    for (int i = 0; i <= rows - 2; i++) {
        scan(0, i, 1, 0);
        scan(0, i, 1, 1);
        scan(0, i, 1, -1);
    }
    for (int j = 0; j <= columns - 1; j++) {
        scan(j, 0, 0, 1);
        if (j != 0) scan(j, 0, 1, 1);
    }
    for (int i = 1; i <= rows - 2; i++) scan(columns - 1, i, -1, 1);
    if (total > 0) {
        chain += 1;
        meanColumn = columnSum / total;
        meanRow = rowSum / total;
    }
    return total;
}

int Field::StepVanish() {
    int rest = 1;
    for (int c = 0; c < columns; c++) {
        for (int r = 0; r <= rows - 2; r++) {
            FieldCell& cell = At(c, r);
            if (cell.vanish > 0 && cell.vanish < kEmpty) {
                cell.vanish += 10;
                if (cell.vanish > kEmpty) cell.vanish = kEmpty;
                rest = 0;
            }
        }
    }
    return rest;
}

int Field::CollapseStep() {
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
    RefillTop();
    return rest;
}

int Field::StepFall() {
    int rest = 1;
    for (int c = 0; c < columns; c++) {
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

int Field::TakeBottomCell(int column) {
    if (column < 0 || column >= columns || rows <= 0) return 0;
    FieldCell& cell = At(column, rows - 1);
    if (cell.IsEmpty()) cell.SetColor(0);
    const int taken = cell.GetColor();
    cell.vanish = kEmpty;
    cell.SetColor(0);
    return taken;
}

int Field::RefillTop() {
    if (rows <= 0) return 1;
    for (int c = 0; c < columns; c++) {
        FieldCell& cell = At(c, 0);
        if (cell.IsEmpty()) {
            cell.Randomize(colorCount, excludedColor);
            cell.vanish = 0;
            cell.fallOffset = kCellUnits;
        }
    }
    return 1;
}
