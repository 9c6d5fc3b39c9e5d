// The game-over show: the sign that drops in, the rain of blocks, the
// special game's finale, the words on the game kept and the prompt to go on.
// The play scene holds one from its start and starts it when the time is up;
// what the show asks of the game (leaving it, the heroines' finale) it
// answers from Update.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Canvas;
class Platform;
class EdgedWords;
class ImageButton;
class NextPrompt;
class RunState;

constexpr int kRainBlockCount = 1000;

class GameOverShow {
public:
    // Makes the rain's blocks, unseen until they fall.
    explicit GameOverShow(RunState& run);
    ~GameOverShow();
    GameOverShow(const GameOverShow&) = delete;
    GameOverShow& operator=(const GameOverShow&) = delete;

    // The sign drops in; the special game's show ends in its finale.
    void Start(RunState& run, int specialGame);
    bool Started() const { return sign != nullptr; }

    enum class Step { None, Leave, Finale };
    // The frame's moves, before the state step. gameLeft: a successor is named
    // already (R this frame), so no click leaves the show. Leave: the click
    // that leaves the show came; Finale: the finale has just begun, and the
    // heroines go.
    Step Update(RunState& run, bool gameLeft);
    // The state step of a frame of the show: another block of the rain.
    void Rain(RunState& run, int level);
    // The show takes the click that leaves it.
    bool TakesClick(bool gameLeft) const;

    // The game kept at the game over: its place in the ranking (1 to 6, 0
    // when it did not enter).
    void Keep(int rankingPlace);
    // The words' fonts, made with the play screen's at its first shown frame.
    void MakeWords(Platform& platform);
    // Text is formatted here, when it changes, so that Render only draws.
    void UpdateWords(RunState& run);
    void Render(Canvas& canvas) const;

    int RainCount() const { return rainCount; }
    const ImageButton& RainBlock(int i) const { return *rainBlocks[i]; }
    bool FinaleDone() const { return finaleDone != 0; }
    int FinaleFrames() const { return finaleFrames; }

private:
    void StartFinale(RunState& run);
    void RenderWords(Canvas& canvas) const;
    // The black over the finale: all at once, or faded in and out for gentler effects.
    int FinaleBlackAlpha() const;

    std::unique_ptr<ImageButton> sign;
    std::vector<std::unique_ptr<ImageButton>> rainBlocks;
    int rainCount = 0;
    int specialGame = 0;
    bool gentle = false;  // the run's gentler effects, as the show started
    int finaleDone = 0;
    int finaleFrames = 0;
    int showFrames = 0;
    bool promptShown = false;
    int promptFrames = 0;                    // frames the prompt has shown
    std::unique_ptr<NextPrompt> nextPrompt;  // made when the show first takes the click, in shown runs
    bool finishedThisFrame = false;

    bool kept = false;
    int rankingPlace = 0;
    std::unique_ptr<EdgedWords> headlineWords;  // "new record"
    std::unique_ptr<EdgedWords> lineWords;      // the place in the ranking
    std::unique_ptr<EdgedWords> smallWords;     // the board's answer
    std::string newRecordText;
    std::string placeText;
    std::string boardText;  // the board's answer, "sending", or ""
};
