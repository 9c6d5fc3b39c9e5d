/*
 * Steps through silence and four tracks, and swings the picture while a track is chosen. Init and
 * OnClick set index and image together and then call PlayMusic, so picture and sound follow the
 * same choice. Update advances the swing and stores a snapshot, which Render draws.
 */
#include "objects/MusicSelector.h"

#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Platform.h"

namespace {

constexpr int kPlayLoop = 3;  // background playback, repeats until stopped

const char* const kMp3Files[kMusicChoices] = {
    nullptr, "bgm\\tam-n11.mp3", "bgm\\tampi01.mp3", "bgm\\tamsp02.mp3", "bgm\\tamhe06.mp3",
};
const char* const kMidiFiles[kMusicChoices] = {
    nullptr, "bgm\\tam-n11.mid", "bgm\\tampi01.mid", "bgm\\tamsp02.mid", "bgm\\tamhe06.mid",
};

// The choice comes from the save file, which anyone can edit: a value out of
// range would index past the five pictures, so it falls back to the default.
int ValidChoice(int index) { return index >= 0 && index < kMusicChoices ? index : 1; }

}  // namespace

const char* MusicFileOfChoice(int index, int midi) {
    if (index < 1 || index >= kMusicChoices) return nullptr;
    return midi ? kMidiFiles[index] : kMp3Files[index];
}

int MusicSelector::Init(int x, int y, const int* images, int index) {
    index = ValidChoice(index);
    this->x = homeX = x;
    this->y = homeY = y;
    this->images = images;
    image = images[index];
    this->index = index;
    PlayMusic();
    ay = 1.0;
    return 1;
}

int MusicSelector::Update() {
    CheckMouse();
    Move();
    // Hovering only draws the picture upright; the swing below still advances, so it reappears at
    // its current angle.
    if (hovered == 0 && index != 0)
        shown = {(int)x + GetWidth() / 2, (int)y + GetHeight() / 2, 1, angle, image};
    else
        shown = {(int)x, (int)y, 0, 0.0, image};

    if (index != 0 && seeking == 0) {
        // The pull back grows with the angle. From angle 0.12 and speed 0.01 the first step gives
        // speed 0.00976 and angle 0.12976.
        swingSpeed = swingSpeed - angle * 0.002;
        angle = angle + swingSpeed;
    } else {
        swingSpeed = kSwingStartSpeed;
        angle = kSwingStartAngle;
    }
    return 1;
}

void MusicSelector::Render(Canvas& canvas) const {
    if (shown.swinging)
        canvas.DrawImageRotated(shown.x, shown.y, 1.0, shown.angle, shown.image, 1, 0);
    else
        canvas.DrawImage(shown.x, shown.y, shown.image, 1);
}

int MusicSelector::OnClick() {
    if (seeking == 1) return 1;  // still falling or bouncing into place
    // Choice 4 wraps to silence, as does an index out of range, which keeps the read of images
    // within its five handles.
    index = index >= 0 && index < kMusicChoices - 1 ? index + 1 : 0;
    image = images[index];
    run->saveData->musicIndex = index;
    PlayMusic();
    return 1;
}

int MusicSelector::PlayMusic() {
    Audio& audio = *run->platform;
    if (audio.IsMusicPlaying() == 1) audio.StopMusicFile();
    if (const char* file = MusicFileOfChoice(index, run->flags.useMidi)) audio.PlayMusicFile(file, kPlayLoop);
    return 1;
}
