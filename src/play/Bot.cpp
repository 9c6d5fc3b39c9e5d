// The built-in player. It plays well enough to make lines, keep chains going
// and rise several levels, and on a fixed schedule also wastes turns and
// turns blocks out through the drop-out row, so a recorded game exercises
// every path of the play scene.
#include "play/Bot.h"

#include <cstring>
#include <vector>

#include "play/Board.h"
#include "play/Field.h"
#include "play/FieldGeometry.h"
#include "play/Scene_Play.h"

namespace {

struct Outcome {
    int lineCells = 0;  // a cell on two lines counts twice
    int threes = 0;     // runs of three, which a later turn may finish
};

// What the game would find after the move: the turn, the blocks turned into
// the drop-out row leaving it, then the line scan. The bot chooses only while
// the scene waits for input, when the board is at rest.
Outcome Evaluate(const Board& start, const BotMove& move) {
    Board b = start;
    b.Rotate(move.column, move.row, move.direction);
    for (int c = 0; c < b.Columns(); ++c) b.TakeBottomCell(c);
    Outcome outcome;
    outcome.threes = b.CountRuns(3);
    int gain = 0;
    int chain = 0;
    int meanColumn = 0;
    int meanRow = 0;
    std::vector<VanishRecord> lines;
    outcome.lineCells = b.FindLines(gain, chain, 1, meanColumn, meanRow, lines);
    return outcome;
}

}  // namespace

Bot::Bot(const char* name, int maxTurns) : maxTurns(maxTurns) { idle = name && std::strcmp(name, "idle") == 0 ? 1 : 0; }

int Bot::IsKnown(const char* name) {
    return name && (std::strcmp(name, "greedy") == 0 || std::strcmp(name, "idle") == 0) ? 1 : 0;
}

int Bot::LineCellsAfter(const PlayScene& scene, const BotMove& move) {
    return Evaluate(scene.field->board, move).lineCells;
}

BotMove Bot::ChooseMove(const PlayScene& scene) {
    const Board& start = scene.field->board;
    int phase = turns % 12;
    bool wasted = phase == 4 || phase == 5;   // two in a row: the next line earns no time
    bool dropOut = phase == 5 || phase == 9;  // a group that reaches into the drop-out row
    int firstDir = turns % 2 == 0 ? 1 : 2;

    BotMove best;
    int bestValue = -1;
    for (int d = 0; d < 2; ++d) {
        int dir = d == 0 ? firstDir : 3 - firstDir;
        for (int row = 0; row <= start.Rows() - 2; ++row) {
            if (dropOut && row != start.Rows() - 2) continue;
            for (int column = 0; column <= start.Columns() - 2; ++column) {
                BotMove m{column, row, dir};
                const Outcome o = Evaluate(start, m);
                int value;
                if (wasted)
                    value = o.lineCells > 0 ? -1 : 100 - o.threes;  // a plain turn that makes nothing
                else
                    value = o.lineCells * 100 + o.threes;
                if (value > bestValue) {
                    bestValue = value;
                    best = m;
                }
            }
        }
    }
    if (bestValue < 0)  // every candidate made a line: take the first plain group
        best = BotMove{turns % (start.Columns() - 1), dropOut ? start.Rows() - 2 : turns % (start.Rows() - 1), 2};
    plannedPlain = wasted ? 1 : 0;
    return best;
}

BotInput Bot::Decide(const PlayScene& scene) {
    input.buttons = 0;
    if (idle || turns >= maxTurns || !scene.field) return input;
    if (scene.Rules().state != kStateWaitInput) {
        armed = 1;
        return input;
    }
    if (armed) {
        planned = ChooseMove(scene);
        thinkFrames = 4 + (turns * 7) % 13;
        waited = 0;
        armed = 0;
        // Somewhere inside the group's 42-pixel square.
        input.mouseX = kFieldLeft + kCellSize * (planned.column + 1) + (turns * 5) % 21 - 10;
        input.mouseY = kFieldTop + kCellSize * (planned.row + 1) + (turns * 3) % 21 - 10;
    }
    if (waited == thinkFrames) {
        input.buttons = planned.direction == 1 ? 1 : 2;
        ++turns;
        rightClicks += planned.direction == 2 ? 1 : 0;
        dropOutTurns += planned.row == scene.field->Rows() - 2 ? 1 : 0;
        plainTurns += plannedPlain;
    }
    ++waited;
    return input;
}
