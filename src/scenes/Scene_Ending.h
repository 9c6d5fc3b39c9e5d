// The ending picture chosen from the score and progress, then an epilogue or the title.
#pragma once

class Canvas;

#include <memory>
#include <string>

#include "core/Scene.h"

class NextPrompt;

class EndingScene : public Scene {
public:
    explicit EndingScene(RunState& run);
    ~EndingScene() override;
    EndingScene(const EndingScene&) = delete;
    EndingScene& operator=(const EndingScene&) = delete;

    int Initialize() override;
    int Update() override;
    void Render(Canvas& canvas) const override;
    // Picks kind, picture and music for the final score; the play scene calls it instead of Initialize.
    int ChooseEnding(int score);

    // Public like the play scene's fields: tests read the choice.
    int endingPicture = -1;
    const char* endingPictureName = nullptr;  // held in the cache while the scene lives
    int endingKind = 0;                       // 0 the best .. 4
    int frameCount = 0;
    int firstEndingOne = 0;  // the first ending of kind 1 ever: no click, a fixed wait
    int finalScore = 0;
    int scoreFont = -1;
    // The scene takes the click: "クリックで次へ" shows (never during the
    // fixed wait of the first ending of kind 1).
    bool promptShown = false;
    int promptFrames = 0;

    std::string scoreLabel;  // cp932, before the score
    std::string boardText;   // the board's answer to the game, or "sending", or ""

private:
    std::unique_ptr<NextPrompt> prompt;  // made with the score's font
};

// Picture file of an ending kind for the progress flags.
const char* EndingPictureOf(int kind, int specialGamePlayed, int endingOneSeen);
// Epilogue script after an ending, or null for none.
const char* EpilogueOf(int gamesPlayed, int firstEndingOne);
// "bgm\<tune>.mp3", or ".mid" for the midi tunes.
std::string EndingMusicPath(const char* tune, int midi);
