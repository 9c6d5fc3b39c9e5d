// The replay viewer of the window: while a dropped replay plays, it decides
// how many of the runner's frames run per shown frame (speed, pause, single
// step, seek) and draws its overlay over the shown frame, as the runner's
// overlay (after the scene, before the frame is shown). It never feeds the
// game: the replay's records do, so every frame runs exactly as in a straight
// run. A seek backwards starts the game again through StartGame and re-runs
// it to the target with drawing and sound effects suppressed.
#pragma once

#include <memory>
#include <string>

#include "core/Game.h"
#include "core/SceneRunner.h"

class PlayScene;

// Lets the runner's own waits through, or holds them back while the viewer
// runs several frames in one period and waits once itself.
class ViewerPacer : public Pacer {
public:
    explicit ViewerPacer(Pacer& clock) : clock(clock) {}
    void WaitFrame() override {
        if (!held) clock.WaitFrame();
    }
    void WaitPeriod() { clock.WaitFrame(); }
    bool held = false;

private:
    Pacer& clock;
};

// x1/4, x1/2, x1, x2, x4, x8, x16 (keys 1 to 7).
constexpr int kViewerSpeeds = 7;
constexpr int kViewerSpeedNormal = 2;
constexpr int kViewerSecondsPerJump = 5;
constexpr int kViewerOverlayMs = 2000;

// The viewer's keys, by PC scan code, with the names the README's table gives
// them (a test holds the two together). The speeds' digits are fixed; the
// others are the player's bindings (these are their defaults).
enum class ViewerControl { Speed, Faster, Slower, Pause, Step, Back, Ahead, Home };
struct ViewerKey {
    int scanCode;
    const char* name;
    ViewerControl control;
    int speed;  // the speed a Speed key picks
};
constexpr int kViewerKeyCount = 16;
extern const ViewerKey kViewerKeys[kViewerKeyCount];

// The progress bar, in the 640 x 480 picture.
constexpr int kViewerBarX1 = 176, kViewerBarX2 = 500, kViewerBarY1 = 455, kViewerBarY2 = 469;

class RunState;

class ReplayViewer final : public FrameOverlay {
public:
    ReplayViewer(RunState& run, SceneRunner& runner, ViewerPacer& pacer);  // the runner's overlay from now on
    ~ReplayViewer();  // takes its overlay off the runner and its suppression off the platform
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    // One shown frame: the viewer's keys and mouse, the frames they call for,
    // one frame period. Outside a replay, one ordinary runner step. 0 once
    // the program ends.
    int Frame();

    bool Active() const { return play != nullptr; }
    long long Played() const { return played; }  // play-scene frames run
    long long Length() const { return length; }  // the replay's records
    int Speed() const { return speed; }
    bool Paused() const { return paused; }
    // Whether the overlay belongs on the screen now (viewer input in the
    // last two seconds).
    bool OverlayShown() const;
    // The overlay of the frame being shown, as its update decided.
    void Render(Canvas& canvas) const override;

    // The controls; the keys and the progress bar call these.
    void SetSpeed(int index);
    void TogglePause();
    void StepOnce();  // while paused
    // Shows frame `frame` (1 .. Length()): forward by running on, backward by
    // running again from the start; beyond the end, the game plays out.
    void SeekTo(long long frame);

    static const char* SpeedName(int index);

private:
    RunState& run;
    void Follow();
    void Begin(PlayScene* scene);
    void End();
    void Touch();
    void Show(long long frame);  // SeekTo without counting as viewer input
    int ReadControls();
    void Apply(const ViewerKey& key);
    int RunStep(bool hidden, bool silent);
    int Advance();
    void Idle();
    bool Restart();

    SceneRunner& runner;
    ViewerPacer& pacer;
    PlayScene* play = nullptr;  // the replay's play scene while one runs
    long long playScene = 0;    // the runner's count of scenes when it took over
    std::string path;
    long long length = 0;
    long long played = 0;
    int speed = kViewerSpeedNormal;
    int slowCount = 0;
    bool paused = false;
    bool stepWanted = false;
    // Whether the last shown frame has the overlay: decided by the update
    // that ran the frame, as OverlayShown had it then.
    bool overlayOnFrame = false;
    bool redrawWanted = false;
    int lastInputTick = 0;
    int keysWere[kViewerKeyCount] = {};
    unsigned actionsWere[kActionCount] = {};
    int buttonsWere = 0;
    int rWas = 0;
    int mouseXWas = -1, mouseYWas = -1;
    int programEnded = 0;
};

// The window's game: the scene loop on the real clock, with the viewer.
class ViewerGame : public Game {
public:
    ViewerGame(RunState& run, SceneId first) : Game(run, first), first(first) {}
    ~ViewerGame() override;
    int Run() override;

    // For a host that owns the loop (the browser's frame callback): the
    // first scene started on the given clock, then one shown frame per call
    // (0 once the program ends). Run is Open on the real clock and Frame
    // until it ends.
    bool Open(Pacer& clock);
    int Frame();

private:
    SceneId first;
    std::unique_ptr<ViewerPacer> pacer;
    std::unique_ptr<SceneRunner> runner;
    std::unique_ptr<ReplayViewer> viewer;
};
