// Base of every screen. A frame is Update, then (when a picture is wanted)
// Render, then LateUpdate: what changes the game happens in the two updates,
// and Render only draws what they left.
#pragma once

#include <vector>

#include "core/DeepPtr.h"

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

    // Names the successor that takes over after this frame. Two in one frame
    // (a dropped replay and a click): the later wins, the earlier is deleted.
    void HandOver(Scene* next);
    // The successor named this frame, still owned by this scene.
    Scene* GetNextScene() const { return nextScene; }
    // The successor, handed to the runner, which owns it from now on.
    Scene* TakeNextScene();

    RunState& Run() { return *run; }
    const RunState& Run() const { return *run; }

protected:
    DeepPtr<RunState> run;
    Scene* nextScene = nullptr;  // owned until the runner takes it

private:
    int ShowFatalError() const;
};

// The muted mark's place: the top right corner, clear of the title's block
// icons (from y 25) and all but the rounded corner of the score frame.
constexpr int kMutedMarkX = 616;
constexpr int kMutedMarkY = 1;

// Paints the 640 x 480 screen outside the rectangle (x1, y1)-(x2, y2).
void DrawFrameOutside(Canvas& canvas, int x1, int y1, int x2, int y2, unsigned int color);
