// The one frame step of the game, for the window and every tool, test,
// benchmark and soak: the scene's frame, the pacing step, the hand-over to a
// successor, the input sample, in that order. Only the pacer (the real clock
// or a virtual one) and the input feed (the real mouse, a replay, a bot, a
// test script) differ, so a replay plays the same frames everywhere.
#pragma once

#include <functional>

class Canvas;
class PointerSteering;
class Scene;

constexpr int kFramePeriodMs = 25;

class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void WaitFrame() = 0;
};

// The headless backend's clock moved on by one frame period: no waiting.
class VirtualPacer : public Pacer {
public:
    void WaitFrame() override;
};

// Puts the next frame's input into the platform just before it is sampled
// (the bot's or a script's mouse and keys). The real mouse and a replay need
// none: the platform and the replay file are read by the sample itself.
using InputFeed = std::function<void(Scene& current)>;

// Drawn over each shown frame after the scene, just before it is shown (a
// replay viewer's bar). It only draws, and gives back the blend state it
// found: the next frame draws on from it.
class FrameOverlay {
public:
    virtual void Render(Canvas& canvas) const = 0;

protected:
    ~FrameOverlay() = default;
};

class SceneRunner {
public:
    explicit SceneRunner(Pacer& pacer, InputFeed feed = {});
    ~SceneRunner();  // deletes the scene still running
    SceneRunner(const SceneRunner&) = delete;
    SceneRunner& operator=(const SceneRunner&) = delete;

    // The first scene of a run, initialised here; its first frame runs on the
    // input as it stands, as at program start.
    void Start(Scene* first);
    // A scene that was started as a frame starts it (a game started by the
    // title's code from a tool): the input is sampled at once, as the loop
    // samples it after the frame that named the scene.
    void Continue(Scene* started);

    // One frame; 0 once the scene has ended the program (or none runs).
    // Without a picture (verification, seeking, skipped video frames) the
    // frame's updates run all the same and nothing is drawn.
    int Step(bool picture = true);
    // Steps until the program ends.
    void Run();

    // The platform's events, once a frame (and while the viewer waits): true
    // when the program is asked to end (the window closed, a signal, or
    // Escape in the active window, unless the scene handles Escape itself).
    static bool PumpEvents(const Scene* scene = nullptr);

    Scene* Current() const { return current; }
    long long Frames() const { return frames; }  // steps completed

    // Sees the scene right after its frame, before a successor takes over.
    std::function<void(Scene& scene, int result)> afterFrame;
    // Keyboard and pad steering for live play, after the feed and before the
    // sample; none for the tools, which have no player.
    PointerSteering* steering = nullptr;
    const FrameOverlay* overlay = nullptr;

private:
    void Sample();

    Pacer& pacer;
    InputFeed feed;
    Scene* current = nullptr;
    long long frames = 0;
};
