// The title's music switch: shows the current choice (silence or one of four
// tracks), swings like a pendulum while a track plays, and moves on to the
// next choice on each click.
#pragma once

#include "objects/Sprite.h"

constexpr int kMusicChoices = 5;

class MusicSelector : public Sprite {
public:
    int Draw() override;
    int OnClick() override;
    // images: kMusicChoices handles, indexed by choice, valid while the selector lives.
    virtual int Init(int x, int y, const int* images, int index);
    // Stops whatever plays and starts the track of the current choice.
    virtual int PlayMusic();

    int index = 1;                // 0 silence, 1..4 a track
    const int* images = nullptr;  // not owned
    double angle = 0.12;          // radians

    // Angular speed of the swing, shared by every selector.
    static double swingSpeed;
    static constexpr double kSwingStartAngle = 0.12;
    static constexpr double kSwingStartSpeed = 0.01;
};

// Game path of the music of a choice (mp3, or mid when midi is set); null for silence.
const char* MusicFileOfChoice(int index, int midi);
