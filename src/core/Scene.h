// Base of every screen. A frame is Update, then (when a picture is wanted)
// Render, then LateUpdate: what changes the game happens in the two updates,
// and Render only draws what they left.
//
// The hand-over: a scene names its successor by id (HandOver), and the
// successor is made and initialised right there, inside the frame that names
// it. Initialize draws random numbers (the title's blocks, the play scene's
// field), and replays hold those draws where they have always been: before
// the rest of that frame's draws. The scene keeps the successor until the
// runner takes it over after the frame and its pacing, just before the next
// input sample (SceneRunner::Step); the runner owns the scene that runs.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/DeepPtr.h"
#include "core/SceneFactory.h"

class Canvas;
class FrameOverlay;
class RunState;
struct SteeringTarget;

class Scene {
public:
    explicit Scene(RunState& run) : run(&run) {}
    virtual ~Scene();
    virtual int Initialize() = 0;
    // The frame's logic up to its picture: input, movement, timers, random
    // draws, sounds, effects, saves, hand-over. 0 ends the program.
    virtual int Update() = 0;
    // Draws the state Update left on the canvas, and nothing else: it
    // reaches the run only as const, so it cannot play a sound, draw a
    // random number, load a picture or hand over.
    virtual void Render(Canvas& canvas) const = 0;
    // The frame's logic that its picture does not show yet (the play scene
    // draws the board its step starts from). Runs whether or not a picture
    // was drawn.
    virtual int LateUpdate() { return 1; }
    // Where keyboard and pad steering may point (PointerSteering.h); the
    // first is where its highlight starts. None: a press clicks where the
    // pointer is.
    virtual void SteeringTargets(std::vector<SteeringTarget>& out);
    // Left (step -1) or Right (+1) on the target of this index in the last
    // SteeringTargets that takes them (SteeringTarget::aside). Called as the
    // input is sampled: keep the step for the next Update.
    virtual void SteerAside(int /*target*/, int /*step*/) {}
    // Changes when the scene shows another set of targets (a page over it
    // opens or closes): steering that holds the pointer starts that set
    // where its highlight starts, as on a new scene.
    virtual long long SteeringScreen() const { return 0; }
    // The program ends instead of this frame (the window closed, a signal,
    // Escape): what the scene must keep, it keeps here. Returns 0.
    virtual int EndProgram() { return 0; }
    // True while Escape is the scene's own key rather than the end of the
    // program (a game being played asks first).
    virtual bool HandlesEscape() const { return false; }

    // One whole frame, with its picture (shown) or without (verification,
    // seeking, skipped video frames): the same updates either way. An
    // overlay goes over a shown picture last.
    int RunFrame(bool picture = true, const FrameOverlay* overlay = nullptr);

    // Names the successor that takes over after this frame, made and
    // initialised now (see the top of this file). Two in one frame (a dropped
    // replay and a click): the later wins; the earlier goes first, before the
    // later is made, so it takes what it made (the particle pool) with it.
    // False when nobody registered the id (nothing changes) or the successor
    // could not start (then none is named).
    bool HandOver(SceneId next, const SceneArgs& args = {});
    // The successor named this frame, still owned by this scene.
    Scene* GetNextScene() const { return nextScene.get(); }
    // The successor, for the runner, which owns it from now on.
    std::unique_ptr<Scene> TakeNextScene() { return std::move(nextScene); }

    // The id the scene was made for (RunState::MakeScene); none for a scene
    // made by hand.
    std::optional<SceneId> Id() const { return id; }

    RunState& Run() { return *run; }
    const RunState& Run() const { return *run; }

protected:
    DeepPtr<RunState> run;
    std::unique_ptr<Scene> nextScene;  // owned until the runner takes it

private:
    friend class RunState;  // marks what it makes with its id
    int ShowFatalError();
    std::optional<SceneId> id;
};

// The muted mark's place: the top right corner, clear of the title's block
// icons (from y 25) and all but the rounded corner of the score frame.
constexpr int kMutedMarkX = 616;
constexpr int kMutedMarkY = 1;

// Paints the 640 x 480 screen outside the rectangle (x1, y1)-(x2, y2).
void DrawFrameOutside(Canvas& canvas, int x1, int y1, int x2, int y2, unsigned int color);
