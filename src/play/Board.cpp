#include "play/Board.h"

#include <cstddef>

Board::Board(int newColumns, int newRows) : columns(newColumns), rows(newRows) {
    FieldCell empty;
    empty.SetColor(0);
    empty.vanish = kEmpty;
    cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), empty);
}

int Board::Rotate(int column, int row, int direction) {
    if (column < 0 || row < 0 || column > columns - 2 || row > rows - 2) return 0;
    FieldCell& tl = At(column, row);
    FieldCell& tr = At(column + 1, row);
    FieldCell& bl = At(column, row + 1);
    FieldCell& br = At(column + 1, row + 1);
    const FieldCell oldTl = tl;
    if (direction == 1) {
        tl = tr;
        tr = br;
        br = bl;
        bl = oldTl;
    } else if (direction == 2) {
        tl = bl;
        bl = br;
        br = tr;
        tr = oldTl;
    }
    return 1;
}

int Board::TakeBottomCell(int column) {
    if (column < 0 || column >= columns || rows <= 0) return 0;
    FieldCell& cell = At(column, rows - 1);
    const int taken = cell.vanish >= kEmpty ? 0 : cell.color;
    cell.vanish = kEmpty;
    cell.SetColor(0);
    return taken;
}

// Only the edges the scan moves toward are tested; the bottom edge is the
// last play row, so the drop-out row never takes part in a line.
bool Board::OutOfLine(int x, int y, int dx, int dy) const {
    return (dx > 0 && x > columns - 1) || (dy > 0 && y > rows - 2) || (dx < 0 && x < 0) || (dy < 0 && y < 0);
}

int Board::LineScore(int length, int chainNumber, int level) { return (length - 3) * 10 * chainNumber * level; }

// Calls onRun(endX, endY, dx, dy, length) for every run along the line, in
// order. Only the cell a run continues from must hold a block.
template <typename OnRun>
void Board::ScanLine(int x0, int y0, int dx, int dy, OnRun& onRun) const {
    int run = 1;
    int x = x0;
    int y = y0;
    for (;;) {
        const int nx = x + dx;
        const int ny = y + dy;
        const FieldCell& here = At(x, y);
        if (!OutOfLine(nx, ny, dx, dy) && here.color == At(nx, ny).color && here.vanish < kEmpty && here.color != 1) {
            run++;
        } else {
            onRun(x, y, dx, dy, run);
            run = 1;
        }
        x = nx;
        y = ny;
        if (OutOfLine(x, y, dx, dy)) return;
    }
}

// Every row, column and diagonal of the play rows once, in an order that the
// score records and the particle draws depend on.
template <typename OnRun>
void Board::ScanRuns(OnRun& onRun) const {
    if (columns <= 0 || rows <= 1) return;
    for (int i = 0; i <= rows - 2; i++) {
        ScanLine(0, i, 1, 0, onRun);
        ScanLine(0, i, 1, 1, onRun);
        ScanLine(0, i, 1, -1, onRun);
    }
    for (int j = 0; j <= columns - 1; j++) {
        ScanLine(j, 0, 0, 1, onRun);
        if (j != 0) ScanLine(j, 0, 1, 1, onRun);
    }
    for (int i = 1; i <= rows - 2; i++) ScanLine(columns - 1, i, -1, 1, onRun);
}

int Board::FindLines(int& scoreGain, int& chain, int level, int& meanColumn, int& meanRow,
                     std::vector<VanishRecord>& vanishList) {
    scoreGain = 0;
    meanColumn = 0;
    meanRow = 0;
    int columnSum = 0;
    int rowSum = 0;
    int total = 0;
    // A fading cell still holds its block, so marking a line while the scan
    // goes on changes nothing the later lines see.
    auto onRun = [&](int x, int y, int dx, int dy, int run) {
        if (run < 4) return;
        // From the end of the run back to its start: this order fixes the
        // particle draws later.
        for (int k = 0; k < run; k++) {
            const int cx = x - k * dx;
            const int cy = y - k * dy;
            FieldCell& cell = At(cx, cy);
            cell.vanish = 1;
            columnSum += cx;
            rowSum += cy + 1;
            vanishList.push_back(VanishRecord{cx, cy + 1, cell.color});
        }
        scoreGain += LineScore(run, chain + 1, level);
        total += run;
    };
    ScanRuns(onRun);
    if (total > 0) {
        chain += 1;
        meanColumn = columnSum / total;
        meanRow = rowSum / total;
    }
    return total;
}

int Board::CountRuns(int length) const {
    int count = 0;
    auto onRun = [&](int, int, int, int, int run) { count += run == length ? 1 : 0; };
    ScanRuns(onRun);
    return count;
}
