// The rules' state of one game beside its board: where the state machine
// stands, the two gauges, score, chain and level, and the turns and stalls
// it was played with. A plain value that draws nothing, plays nothing and
// takes no random numbers: the play scene holds one and steps it, tools read
// it as const.
#pragma once

#include <vector>

#include "play/PlayEvent.h"

enum PlayState {
    kStateStart = 0,
    kStateWaitInput = 1,
    kStateRotating = 2,
    kStateVanishing = 3,
    kStateFalling = 4,
    kStateGameOver = 5,
};

constexpr int kGaugeFull = 10000;
// Far above any gauge a recorded game reaches (a wrapped stall from before the
// recorder's clamp adds at most 32768, once per stall), and far enough below
// INT_MAX that no step from it overflows: a file's stalls cannot run the
// gauge out of its type.
constexpr int kGaugeCeiling = 1 << 30;
// The field's colours at every level.
constexpr int kColorCount = 5;
constexpr int kCellsPerLevel = 25;  // the level rises every 25 cleared cells

// Gauge drain per tick at a level.
int MainDecay(int level);
int SubDecay(int level);

struct PlayRules {
    // Full time on the sub gauge, a third on the main one, the first level's drain.
    void Start();
    // The frame's stall drains the main gauge (and is an event of the game
    // while it runs); at level 100 the time is up at once.
    void TakeStall(int stall, int frame);
    // One tick of the gauges; true when the time has run out.
    bool TickGauges();
    // A turn of the group at (column, row): direction 1 left click, 2 right.
    void Turn(int column, int row, int direction, int frame);
    // Lines found (line cells, a shared cell twice); true when they came soon
    // enough after a turn to give the main gauge its bonus.
    bool CountLines(int found);
    // The score of lines found, held below the type's end.
    void AddScore(int gain);
    // The level the cleared cells reach; true when it rose.
    bool RaiseLevel();
    // The board came to rest with no line: the next turn is awaited.
    void AwaitTurn();

    int state = kStateStart;
    int level = 1;
    int score = 0;
    int vanishedCount = 0;
    int maxChain = 0;
    int mainGauge = 0;
    int subGauge = 0;
    int chain = 0;
    int movesSinceVanish = 0;
    int mainDecay = 0;
    int subDecay = 0;
    int specialGame = 0;  // the game after which the heroines leave
    std::vector<PlayEvent> events;
};
