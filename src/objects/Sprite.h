// Base of every moving, clickable picture object and of the field.
#pragma once

class Sprite {
public:
    virtual ~Sprite() = default;
    virtual int Draw();
    virtual int GetWidth();
    virtual int GetHeight();
    virtual int SetTarget(double tx, double ty);
    virtual int CheckMouse();
    virtual int IsInteractive();
    virtual int Move();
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
};
