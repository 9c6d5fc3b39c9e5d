// A built-in player for the replay tool, tests and benchmarks. It looks at
// the play scene after each frame and says where the mouse goes and which
// button is down for the next one. Deterministic: its choices depend only on
// the board and its own turn count.
#pragma once

class PlayScene;

struct BotMove {
    int column = 0;
    int row = 0;
    int direction = 1;  // 1 left click (counter-clockwise), 2 right click
};

struct BotInput {
    int mouseX = 320;
    int mouseY = 240;
    int buttons = 0;  // bit 1 left, bit 2 right
};

class Bot {
public:
    // "greedy" (the default): makes lines where it can, and on a fixed
    // schedule wastes turns and turns blocks into the drop-out row; stops
    // after maxTurns so the gauge ends the game.
    // "idle": never clicks; the gauge alone ends the game.
    explicit Bot(const char* name = "greedy", int maxTurns = 150);
    static int IsKnown(const char* name);

    // Called after every frame of the play scene.
    BotInput Decide(const PlayScene& scene);

    int TurnsMade() const { return turns; }
    // What the turns were, for tests that check the bot covers the game.
    int RightClicks() const { return rightClicks; }
    int DropOutTurns() const { return dropOutTurns; }
    int PlainTurns() const { return plainTurns; }  // chosen to make no line

    // Line cells the move would find on the resting board (blocks turned into
    // the drop-out row leave it first, as in the game).
    static int LineCellsAfter(const PlayScene& scene, const BotMove& move);

private:
    BotMove ChooseMove(const PlayScene& scene);

    int idle = 0;
    int maxTurns = 150;
    int turns = 0;
    int rightClicks = 0;
    int dropOutTurns = 0;
    int plainTurns = 0;
    int plannedPlain = 0;
    int armed = 1;  // ready to pick a move at the next WaitInput
    int waited = 0;
    int thinkFrames = 0;
    BotMove planned;
    BotInput input;
};
