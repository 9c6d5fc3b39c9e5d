// One whole game: the rules' state (PlayRules) and the field it is played
// on, the play screen, and the game-over show (GameOverShow).
//
// The frame and the state handlers: Scene_Play.cpp. The game over and the
// end of a game: Scene_PlayGameOver.cpp. What the screen shows:
// Scene_PlayScreen.cpp.
#pragma once

class Canvas;

#include <memory>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "objects/Obj_Vanish.h"
#include "play/Field.h"
#include "play/GameOverShow.h"
#include "play/PlayEvent.h"
#include "play/PlayRules.h"

class Sprite;
class ImageButton;
class EdgedWords;

// The pause's three buttons, in a row under its sign.
constexpr int kPauseButtonLeft = 50;
constexpr int kPauseButtonStep = 190;
constexpr int kPauseButtonTop = 350;

// What the play scene keeps from one game to the next, like the keyboard itself.
struct PlaySceneMemory {
    int rKeyWasDown = 0;
    int pKeyWasDown = 0;
    int escapeKeyWasDown = 0;
    int flashShown = 0;  // heroineA shows her bonus picture
    // Where the selection frame was last, so the tick sounds only when the
    // frame moves to another group.
    int lastSelectionX = 0;
    int lastSelectionY = 0;
};

class PlayScene : public Scene {
public:
    explicit PlayScene(RunState& run);
    ~PlayScene() override;
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    int Initialize() override;
    // Keys, pause, and the moving things of the screen.
    int Update() override;
    // The screen as the state step of this frame finds it.
    void Render(Canvas& canvas) const override;
    // The state step: the board, the gauges, the game over.
    int LateUpdate() override;
    // Every group of the field, the middle one first.
    void SteeringTargets(std::vector<SteeringTarget>& out) override;

    // 1 left click, 2 right click on a valid group, else 0.
    int GetClick(int& column, int& row) const;
    // The group under the mouse; 1 valid, 0 outside (column and row always written).
    int GetHoverGroup(int& column, int& row) const;
    int StateStart();
    int StateWaitInput();
    int StateRotating();
    int StateVanishing();
    int StateFalling();
    int StateGameOver();
    // Line cells found; scores them and starts their effects.
    int CheckVanish();
    int DropBottomRow();
    int TickGauge();
    // The result into the save, the replay kept or dropped, the upload
    // queued; at the game over, once per game.
    int KeepResult();
    // The click that leaves the show: the ending follows.
    int FinishGame();
    // The special game's finale has begun: the heroines leave.
    int SpecialFinale();
    // A game being played pauses on Escape, and ends the program on a second one.
    bool HandlesEscape() const override;
    // The game-over show takes the click that leaves it.
    bool ShowTakesClick() const;

    // The game as it runs, for the bot, the replay tool and the tests.
    const PlayRules& Rules() const { return rules; }
    // For tests that set up a position: the next step plays on from it.
    PlayRules& ArrangeRules() { return rules; }
    const GameOverShow& Show() const { return show; }
    // A replay plays on into its game-over show as the game played live (a
    // video of it) instead of going back to the title; the show is only
    // watched, its result never kept.
    void PlayOnIntoShow() { showAfterReplay = 1; }

    // Public like the sprites' fields: the tests look at the screen's parts.
    std::unique_ptr<Field> field;
    int flashFrames = 0;
    int paused = 0;
    std::vector<std::unique_ptr<Sprite>> effects;  // score popups and dropped blocks
    std::vector<VanishParticle*> particles;        // the pool owns them; may hold one twice
    std::unique_ptr<ImageButton> heroineA;
    std::unique_ptr<ImageButton> heroineB;
    std::unique_ptr<ChainCounter> chainCounter;
    int selectedImage = -1;
    int windowWasActive = 1;

    Scene* PendingScene() const { return nextScene.get(); }

private:
    void GoToTitle();
    void PlaySound(const char* name);
    void UpdateSelection();
    void UpdateEffects();
    void UpdateGameOverShow();
    void RenderPlayScreen(Canvas& canvas) const;
    void RenderBlocks(Canvas& canvas) const;
    void RenderPause(Canvas& canvas) const;
    // The level's sign and progress, and what the show tells of the game kept.
    void UpdateWords();
    void RenderLevelWords(Canvas& canvas) const;
    // The pause's buttons, made at the first pause; what they ask for.
    enum class PauseChoice { None, Resume, Title, Quit };
    PauseChoice UpdatePauseButtons();

    PlayRules rules;
    GameOverShow show;  // started at the game over
    int showAfterReplay = 0;
    PlaySceneMemory& memory;
    ParticlePool& particlePool;
    std::vector<VanishRecord> vanishList;  // reused by CheckVanish

    // What this frame shows, set by Update.
    bool pauseShown = false;
    bool stepPending = false;  // the state step runs in LateUpdate
    int backgroundImage = -1;
    int pauseImage = -1;
    std::vector<std::unique_ptr<ImageButton>> pauseButtons;  // resume, to the title, quit
    const char* pausePicture = "back_pause01.dat";
    int selectionX = 0;
    int selectionY = 0;
    bool selectionShown = false;
    bool resultSettled = false;  // kept, or a replay's, never to be kept
    unsigned int mainGaugeColor = 0;
    unsigned int subGaugeColor = 0;
    std::vector<VanishParticle::Pose> particlePoses;  // one per link of particles

    // The words over the play screen, made at the first shown frame.
    std::unique_ptr<EdgedWords> signWords;      // the level's sign
    std::unique_ptr<EdgedWords> progressWords;  // the cells to go
    int levelSeen = 1;                          // the level the sign last showed, or the first
    int levelSignFrames = 0;                    // frames the sign has shown; 0: none
    std::string levelSignText;
    int progressShown = -1;  // the count progressText says
    std::string progressText;
};
