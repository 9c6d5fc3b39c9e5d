// The one frame step of the game, for the window and every tool, test,
// benchmark and soak: the scene's frame, the pacing step, the hand-over to a
// successor, the input sample, in that order. The runner owns the scene that
// runs. A successor is made and initialised inside the frame that names it
// (Scene::HandOver: its random draws come before the rest of that frame's);
// the runner takes it over at the hand-over step, after the pacing and before
// the sample, and the scene it replaces ends there. Only the pacer (the real clock
// or a virtual one) and the input feed (the real mouse, a replay, a bot, a
// test script) differ, so a replay plays the same frames everywhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/SceneFactory.h"

class Canvas;
class HeadlessPlatform;
class Platform;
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
    // The clock of the platform the run stands on; another platform's keeps
    // its own time (a video's offscreen window).
    explicit VirtualPacer(Platform& platform);
    void WaitFrame() override;

private:
    HeadlessPlatform* clock;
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
    ~SceneRunner();  // ends the scene still running
    SceneRunner(const SceneRunner&) = delete;
    SceneRunner& operator=(const SceneRunner&) = delete;

    // The first scene of a run, made and initialised (RunState::MakeScene).
    // Its first frame runs on the input as it stands, as at program start. A
    // scene still running ends once this one is in (after it was made).
    void Start(std::unique_ptr<Scene> first);
    // A scene that was started as a frame starts it (a game started by the
    // title's code from a tool): the input is sampled at once, as the loop
    // samples it after the frame that named the scene. None: the scene
    // running ends, and nothing runs.
    void Continue(std::unique_ptr<Scene> started);

    // One frame; 0 once the scene has ended the program (or none runs).
    // Without a picture (verification, seeking, skipped video frames) the
    // frame's updates run all the same and nothing is drawn.
    int Step(bool picture = true);
    // Steps until the program ends.
    void Run();

    // The platform's events, once a frame (and while the viewer waits): true
    // when the program is asked to end (the window closed, a signal, or
    // Escape in the active window, unless the scene handles Escape itself).
    static bool PumpEvents(Platform& platform, const Scene* scene = nullptr);

    Scene* Current() const { return current.get(); }
    // The id of the scene that runs (none: nothing runs, or a scene made by hand).
    std::optional<SceneId> CurrentId() const;
    // Scenes that have taken over so far (Start, Continue, each hand-over):
    // a new count is a new scene, even of the same kind.
    long long Scenes() const { return scenes; }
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
    std::unique_ptr<Scene> current;
    long long frames = 0;
    long long scenes = 0;
};
