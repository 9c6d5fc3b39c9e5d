// Keyboard and gamepad play as mouse play: before each live input sample, the
// steering actions of the platform (arrows, turns, confirm) become a pointer
// over one of the scene's targets and a click there. The game, and so the
// replay, sees only a mouse: its rules and the replay format stay as they are.
#pragma once

#include <vector>

#include "platform/Platform.h"

class Scene;

// A place steering can point at: a rectangle of the 640 x 480 screen, pointed
// at its centre.
struct SteeringTarget {
    int x = 0, y = 0, w = 0, h = 0;
    // Left and Right change what is pointed at (a slider, a choice) instead of
    // leading away from it: the scene is told (Scene::SteerAside).
    bool aside = false;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

class PointerSteering {
public:
    // Turns the actions since the last call into the pointer and a tap, on
    // the scene's run's platform. sceneNumber is the runner's count of scenes
    // (SceneRunner::Scenes): a new number is a new screen. Off while a replay
    // plays (its records are the input): actions are dropped.
    void Steer(Scene& scene, long long sceneNumber);

    // The target a direction leads to from (x, y): the nearest whose centre
    // lies that way, straight ahead counting more than sideways; -1 for none
    // (an edge: the pointer stays).
    static int TargetToward(const std::vector<SteeringTarget>& targets, int x, int y, NavAction direction);

private:
    void Apply(Scene& scene, Input& input, NavAction action);
    static void PlaceOn(Input& input, const SteeringTarget& target);

    std::vector<NavAction> pending;       // waiting for the next sample, behind a tap
    std::vector<SteeringTarget> targets;  // the scene's, this sample
    long long lastScene = -1;             // the number of the scene steered last
    long long lastScreen = 0;             // its SteeringScreen then
    bool tapped = false;                  // the last sample had a tap: the button must read up in between
    bool replaying = false;
};
