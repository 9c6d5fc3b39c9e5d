// One whole game as a state machine: the board, the two gauges, score, chain
// and level, the play screen and the game-over show.
//
// Logic and state handlers: Scene_Play.cpp. Screen, pause screen and the
// game-over show: Scene_PlayScreen.cpp. Settings and FinishGame: PlaySettings.cpp.
#pragma once

#include <vector>

#include "core/Scene.h"
#include "play/Field.h"

class Sprite;
class ImageButton;
class ChainCounter;
class VanishParticle;

enum PlayState {
    kStateStart = 0,
    kStateWaitInput = 1,
    kStateRotating = 2,
    kStateVanishing = 3,
    kStateFalling = 4,
    kStateGameOver = 5,
};

constexpr int kRainBlockCount = 1000;
constexpr int kGaugeFull = 10000;

// Gauge drain per tick at a level.
int MainDecay(int level);
int SubDecay(int level);

class PlayScene : public Scene {
public:
    PlayScene();
    ~PlayScene() override;
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    int Initialize() override;
    int Update() override;
    int Draw() override;
    // Every group of the field, the middle one first.
    void SteeringTargets(std::vector<SteeringTarget>& out) override;

    virtual int DrawPause();
    // 1 left click, 2 right click on a valid group, else 0.
    virtual int GetClick(int& column, int& row);
    // The group under the mouse; 1 valid, 0 outside (column and row always written).
    virtual int GetHoverGroup(int& column, int& row);
    virtual int StateStart();
    virtual int StateWaitInput();
    virtual int StateRotating();
    virtual int StateVanishing();
    virtual int StateFalling();
    virtual int StateGameOver();
    // Line cells found; scores them and starts their effects.
    virtual int CheckVanish();
    virtual int DropBottomRow();
    virtual int TickGauge();
    virtual int RefillSubGauge();
    virtual int ColorCount();
    virtual int FinishGame();
    virtual int SpecialFinale();
    // The frame's answer when the player ends the program (Escape, the close
    // button, a signal): 0, with a finished game's result kept first.
    int EndProgram();
    // The game-over show takes the click that keeps the result.
    bool ShowTakesClick() const;

    // Public like the sprites' fields: the bot, the replay tool and the tests
    // read the game as it runs.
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
    Field* field = nullptr;
    int flashFrames = 0;
    int paused = 0;
    int specialGame = 0;
    int finaleDone = 0;
    int finaleFrames = 0;
    std::vector<Sprite*> effects;            // owned: score popups and dropped blocks
    std::vector<VanishParticle*> particles;  // the pool owns them; may hold one twice
    std::vector<ImageButton*> rainBlocks;    // owned, kRainBlockCount of them
    int rainCount = 0;
    ImageButton* heroineA = nullptr;
    ImageButton* heroineB = nullptr;
    ImageButton* gameOverSign = nullptr;
    ChainCounter* chainCounter = nullptr;
    int selectedImage = -1;
    int windowWasActive = 1;
    // 1: a replay plays on into its game-over show as the game played live
    // (a video of it) instead of going back to the title; the show is only
    // watched, its result never kept.
    int showAfterReplay = 0;

    Scene* PendingScene() const { return nextScene; }

private:
    void GoToTitle();
    void DrawBlocks();
    void DrawSelection();
    void DrawEffects();
    void DrawGameOverShow();
    void PlaySound(const char* name);

    std::vector<VanishRecord> vanishList;  // reused by CheckVanish
};

// Process-wide memory of the play scene, kept from one game to the next.
// Tests put it back to the state of a fresh program run.
void ResetPlaySceneMemory();
