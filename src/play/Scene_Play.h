// One whole game as a state machine: the board, the two gauges, score, chain
// and level, the play screen and the game-over show.
//
// The frame and the state handlers: Scene_Play.cpp. The game-over show and
// the end of a game: Scene_PlayGameOver.cpp. What the screen shows:
// Scene_PlayScreen.cpp.
#pragma once

class Canvas;

#include <memory>
#include <string>
#include <vector>

#include "core/Scene.h"
#include "objects/Obj_Vanish.h"
#include "play/Field.h"
#include "play/PlayEvent.h"

class Sprite;
class ImageButton;
class NextPrompt;
class EdgedWords;

enum PlayState {
    kStateStart = 0,
    kStateWaitInput = 1,
    kStateRotating = 2,
    kStateVanishing = 3,
    kStateFalling = 4,
    kStateGameOver = 5,
};

constexpr int kRainBlockCount = 1000;
// The pause's three buttons, in a row under its sign.
constexpr int kPauseButtonLeft = 50;
constexpr int kPauseButtonStep = 190;
constexpr int kPauseButtonTop = 350;
constexpr int kGaugeFull = 10000;
// Far above any gauge a recorded game reaches (a wrapped stall from before the
// recorder's clamp adds at most 32768, once per stall), and far enough below
// INT_MAX that no step from it overflows: a file's stalls cannot run the
// gauge out of its type.
constexpr int kGaugeCeiling = 1 << 30;

// Gauge drain per tick at a level.
int MainDecay(int level);
int SubDecay(int level);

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
    int RefillSubGauge();
    static int ColorCount();
    // The result into the save, the replay kept or dropped, the upload
    // queued; at the game over, once per game.
    int KeepResult();
    // The click that leaves the show: the ending follows.
    int FinishGame();
    int SpecialFinale();
    // A game being played pauses on Escape, and ends the program on a second one.
    bool HandlesEscape() const override;
    // The game-over show takes the click that leaves it.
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
    std::vector<PlayEvent> events;
    // 1: a replay plays on into its game-over show as the game played live
    // (a video of it) instead of going back to the title; the show is only
    // watched, its result never kept.
    int showAfterReplay = 0;

    Scene* PendingScene() const { return nextScene.get(); }

private:
    void GoToTitle();
    void PlaySound(const char* name);
    void UpdateSelection();
    void UpdateEffects();
    void UpdateGameOverShow();
    void RenderPlayScreen(Canvas& canvas) const;
    void RenderBlocks(Canvas& canvas) const;
    void RenderGameOverShow(Canvas& canvas) const;
    void RenderPause(Canvas& canvas) const;
    // The level's sign and progress, and what the show tells of the game kept.
    void UpdateWords();
    void RenderLevelWords(Canvas& canvas) const;
    void RenderShowWords(Canvas& canvas) const;
    // The pause's buttons, made at the first pause; what they ask for.
    enum class PauseChoice { None, Resume, Title, Quit };
    PauseChoice UpdatePauseButtons();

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
    bool promptShown = false;
    int promptFrames = 0;                    // frames the prompt has shown
    std::unique_ptr<NextPrompt> nextPrompt;  // made when the show first takes the click, in shown runs
    bool finishedThisFrame = false;
    bool resultSettled = false;  // kept, or a replay's, never to be kept
    unsigned int mainGaugeColor = 0;
    unsigned int subGaugeColor = 0;
    std::vector<VanishParticle::Pose> particlePoses;  // one per link of particles

    // The words over the screen, made at the first shown frame.
    std::unique_ptr<EdgedWords> signWords;      // the level's sign
    std::unique_ptr<EdgedWords> headlineWords;  // "new record"
    std::unique_ptr<EdgedWords> lineWords;      // the place in the ranking
    std::unique_ptr<EdgedWords> smallWords;     // the board's answer
    std::unique_ptr<EdgedWords> progressWords;  // the cells to go
    int levelSeen = 1;                          // the level the sign last showed, or the first
    int levelSignFrames = 0;                    // frames the sign has shown; 0: none
    std::string levelSignText;
    int progressShown = -1;  // the count progressText says
    std::string progressText;
    // The game kept at the game over: its place in the ranking (1 to 6, 0
    // when it did not enter), and frames since.
    bool keptHere = false;
    int rankingPlace = 0;
    int showFrames = 0;
    std::string newRecordText;
    std::string placeText;
    std::string boardText;  // the board's answer, "sending", or ""
};
