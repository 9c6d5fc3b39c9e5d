// The built-in player. It plays well enough to make lines, keep chains going
// and rise several levels, and on a fixed schedule also wastes turns and
// turns blocks out through the drop-out row, so a recorded game exercises
// every path of the play scene.
#include "play/Bot.h"

#include <cstring>

#include "play/Field.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kMaxColumns = 7;
constexpr int kMaxRows = 8;

struct Board {
    int columns = 0;
    int rows = 0;
    int color[kMaxColumns][kMaxRows] = {};  // 0 empty

    int At(int c, int r) const { return c < 0 || c >= columns || r < 0 || r > rows - 2 ? -1 : color[c][r]; }
};

Board ReadBoard(PlayScene& scene) {
    Board b;
    b.columns = scene.field->GetWidth();
    b.rows = scene.field->GetHeight();
    if (b.columns > kMaxColumns) b.columns = kMaxColumns;
    if (b.rows > kMaxRows) b.rows = kMaxRows;
    for (int c = 0; c < b.columns; ++c)
        for (int r = 0; r < b.rows; ++r) {
            FieldCell cell = scene.field->CellAt(c, r);
            b.color[c][r] = cell.vanish == 0 ? cell.color : 0;
        }
    return b;
}

void Turn(Board& b, const BotMove& m) {
    int& tl = b.color[m.column][m.row];
    int& tr = b.color[m.column + 1][m.row];
    int& bl = b.color[m.column][m.row + 1];
    int& br = b.color[m.column + 1][m.row + 1];
    int oldTl = tl, oldTr = tr, oldBl = bl, oldBr = br;
    if (m.direction == 1) {
        tl = oldTr;
        tr = oldBr;
        br = oldBl;
        bl = oldTl;
    } else {
        tl = oldBl;
        tr = oldTl;
        br = oldTr;
        bl = oldBr;
    }
    for (int c = 0; c < b.columns; ++c) b.color[c][b.rows - 1] = 0;  // the drop-out row empties before the scan
}

// Line cells (a cell on two lines counts twice) and runs of three, which a
// later turn may finish.
void Scan(const Board& b, int& lineCells, int& threes) {
    static const int kDirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    lineCells = 0;
    threes = 0;
    for (int c = 0; c < b.columns; ++c)
        for (int r = 0; r < b.rows - 1; ++r) {
            int color = b.color[c][r];
            if (color < 2) continue;
            for (const auto& d : kDirs) {
                if (b.At(c - d[0], r - d[1]) == color) continue;  // not the start of its run
                int run = 1;
                while (b.At(c + run * d[0], r + run * d[1]) == color) ++run;
                if (run >= 4)
                    lineCells += run;
                else if (run == 3)
                    ++threes;
            }
        }
}

}  // namespace

Bot::Bot(const char* name, int maxTurns) : maxTurns(maxTurns) { idle = name && std::strcmp(name, "idle") == 0 ? 1 : 0; }

int Bot::IsKnown(const char* name) {
    return name && (std::strcmp(name, "greedy") == 0 || std::strcmp(name, "idle") == 0) ? 1 : 0;
}

int Bot::LineCellsAfter(PlayScene& scene, const BotMove& move) {
    Board b = ReadBoard(scene);
    Turn(b, move);
    int cells = 0;
    int threes = 0;
    Scan(b, cells, threes);
    return cells;
}

BotMove Bot::ChooseMove(PlayScene& scene) {
    const Board start = ReadBoard(scene);
    int phase = turns % 12;
    bool wasted = phase == 4 || phase == 5;   // two in a row: the next line earns no time
    bool dropOut = phase == 5 || phase == 9;  // a group that reaches into the drop-out row
    int firstDir = turns % 2 == 0 ? 1 : 2;

    BotMove best;
    int bestValue = -1;
    for (int d = 0; d < 2; ++d) {
        int dir = d == 0 ? firstDir : 3 - firstDir;
        for (int row = 0; row <= start.rows - 2; ++row) {
            if (dropOut && row != start.rows - 2) continue;
            for (int column = 0; column <= start.columns - 2; ++column) {
                BotMove m{column, row, dir};
                Board b = start;
                Turn(b, m);
                int cells = 0;
                int threes = 0;
                Scan(b, cells, threes);
                int value;
                if (wasted)
                    value = cells > 0 ? -1 : 100 - threes;  // a plain turn that makes nothing
                else
                    value = cells * 100 + threes;
                if (value > bestValue) {
                    bestValue = value;
                    best = m;
                }
            }
        }
    }
    if (bestValue < 0)  // every candidate made a line: take the first plain group
        best = BotMove{turns % (start.columns - 1), dropOut ? start.rows - 2 : turns % (start.rows - 1), 2};
    plannedPlain = wasted ? 1 : 0;
    return best;
}

BotInput Bot::Decide(PlayScene& scene) {
    input.buttons = 0;
    if (idle || turns >= maxTurns || !scene.field) return input;
    if (scene.state != kStateWaitInput) {
        armed = 1;
        return input;
    }
    if (armed) {
        planned = ChooseMove(scene);
        thinkFrames = 4 + (turns * 7) % 13;
        waited = 0;
        armed = 0;
        // Somewhere inside the group's 42-pixel square.
        input.mouseX = 192 + 42 * planned.column + (turns * 5) % 21 - 10;
        input.mouseY = 112 + 42 * planned.row + (turns * 3) % 21 - 10;
    }
    if (waited == thinkFrames) {
        input.buttons = planned.direction == 1 ? 1 : 2;
        ++turns;
        rightClicks += planned.direction == 2 ? 1 : 0;
        dropOutTurns += planned.row == scene.field->GetHeight() - 2 ? 1 : 0;
        plainTurns += plannedPlain;
    }
    ++waited;
    return input;
}
