// Base of every screen: the frame template the scene loop runs every 25 ms.
#pragma once

#include <vector>

struct SteeringTarget;

class Scene {
public:
    virtual ~Scene();
    virtual int Initialize() = 0;
    virtual int RunFrame();
    virtual int DrawCursor();
    virtual int ShowFatalError();
    virtual int Update() = 0;
    virtual Scene* GetNextScene();
    virtual int Draw() = 0;
    // Where keyboard and pad steering may point (PointerSteering.h); the
    // first is where its highlight starts. None: a press clicks where the
    // pointer is.
    virtual void SteeringTargets(std::vector<SteeringTarget>& out);

    // Names the successor that takes over after this frame. Two in one frame
    // (a dropped replay and a click): the later wins, the earlier is deleted.
    void HandOver(Scene* next);
    // The successor, handed to the runner, which owns it from now on.
    Scene* TakeNextScene();

protected:
    Scene* nextScene = nullptr;  // owned until the runner takes it
};

// Paints the 640 x 480 screen outside the rectangle (x1, y1)-(x2, y2).
int DrawFrameOutside(int x1, int y1, int x2, int y2, unsigned int color);
