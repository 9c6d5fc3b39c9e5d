// Base of every moving, clickable picture object and of the field.
#pragma once

#include "core/DeepPtr.h"

class Canvas;
class RunState;

// Update is the frame's logic (mouse test, what the frame shows, movement);
// Render draws what the last Update chose to show, never moving anything, so
// a frame's picture is the object as it stood before it moved.
class Sprite {
public:
    // The run's input, pictures and cache; it outlives the sprite.
    explicit Sprite(RunState& run) : run(&run) {}
    virtual ~Sprite() = default;
    virtual int Update();
    virtual void Render(Canvas& canvas) const;
    // The picture's size, asked of the platform: in the updates.
    virtual int GetWidth();
    virtual int GetHeight();
    int SetTarget(double tx, double ty);
    int CheckMouse();
    virtual int IsInteractive();
    int Move();
    // Move's counting without the motion, for a frame nobody will see.
    void Age() {
        delay--;
        if (lifeFrozen == 0) life--;
    }
    virtual int OnClick();

    double homeX = 0;
    double homeY = 0;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double ax = 0;
    double ay = 0;
    int delay = 0;
    int life = 100;
    int lifeFrozen = 0;
    int hovered = 0;
    int pressed = 0;
    int image = -1;
    int seeking = 0;
    double targetX = 0;
    double targetY = 0;
    int arrivedX = 1;
    int arrivedY = 1;

protected:
    DeepPtr<RunState> run;  // const in const members
};
