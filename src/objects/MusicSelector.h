// The title's music switch: shows the current choice (silence or one of four
// tracks), swings like a pendulum while a track plays, and moves on to the
// next choice on each click.
#pragma once

class Canvas;

#include "objects/Sprite.h"

constexpr int kMusicChoices = 5;

class MusicSelector : public Sprite {
public:
    using Sprite::Sprite;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int OnClick() override;
    // images: kMusicChoices handles, indexed by choice, valid while the selector lives.
    int Init(int x, int y, const int* images, int index);
    // Stops whatever plays and starts the track of the current choice.
    int PlayMusic();

    int index = 1;                // 0 silence, 1..4 a track
    const int* images = nullptr;  // not owned
    double angle = 0.12;          // radians

    double swingSpeed = kSwingStartSpeed;  // angular speed of the swing
    static constexpr double kSwingStartAngle = 0.12;
    static constexpr double kSwingStartSpeed = 0.01;

private:
    struct Shown {
        int x = 0;
        int y = 0;
        int swinging = 0;  // turned about its centre by angle
        double angle = 0;
        int image = -1;
    } shown;
};

// Game path of the music of a choice (mp3, or mid when midi is set); null for silence.
const char* MusicFileOfChoice(int index, int midi);
