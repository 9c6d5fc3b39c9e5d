// Images used all the time: loaded once at start-up, released at shutdown.
#include "core/SharedPictures.h"

#include <cstdio>

#include "platform/Platform.h"

namespace {

struct DigitSize {
    int w, h;
};
constexpr DigitSize kSmallDigit = {15, 30};
constexpr DigitSize kLargeDigit = {50, 60};

// Every shared handle, for release.
template <typename F>
void ForEachSharedImage(SharedPictures& p, F f) {
    for (int* single : {&p.rankScoreImage, &p.rankChainImage, &p.rankLevelImage, &p.fieldFrameImage, &p.fieldBackImage,
                        &p.gaugeFrameImage, &p.scoreFrameImage, &p.playNelImage, &p.playNel3Image, &p.playOrkaImage,
                        &p.playNel2Image, &p.playOrka2Image})
        f(*single);
    for (int& h : p.musicImages) f(h);
    for (int& h : p.blockImages) f(h);
    for (int& h : p.digitImagesSmall) f(h);
    for (int& h : p.digitImagesLarge) f(h);
}

}  // namespace

void SharedPictures::Load() {
    // Failures are silent: a missing picture keeps -1 and draws nothing.
    rankScoreImage = LoadImageFile("grp\\rank_score.dat");
    rankChainImage = LoadImageFile("grp\\rank_rensa.dat");
    rankLevelImage = LoadImageFile("grp\\rank_level.dat");
    fieldFrameImage = LoadImageFile("grp\\field_frame.dat");
    fieldBackImage = LoadImageFile("grp\\field_back.dat");
    gaugeFrameImage = LoadImageFile("grp\\gauge_frame.dat");
    char path[64];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(path, sizeof path, "grp\\music%02d.dat", i);
        musicImages[i] = LoadImageFile(path);
    }
    for (int i = 0; i < 13; ++i) {
        std::snprintf(path, sizeof path, "grp\\block%02d.dat", i);
        blockImages[i] = LoadImageFile(path);
    }
    scoreFrameImage = LoadImageFile("grp\\score_frame.dat");
    playNelImage = LoadImageFile("grp\\play_nel.dat");
    playNel3Image = LoadImageFile("grp\\play_nel3.dat");
    playOrkaImage = LoadImageFile("grp\\play_orka.dat");
    playNel2Image = LoadImageFile("grp\\play_nel2.dat");
    playOrka2Image = LoadImageFile("grp\\play_orka2.dat");
    LoadImageDivided("grp\\font_number.dat", 10, 10, 1, kSmallDigit.w, kSmallDigit.h, digitImagesSmall);
    LoadImageDivided("grp\\font_number2.dat", 10, 10, 1, kLargeDigit.w, kLargeDigit.h, digitImagesLarge);
}

void SharedPictures::Release() {
    ForEachSharedImage(*this, [](int& handle) {
        DeleteImage(handle, 0);
        handle = -1;
    });
}

void SharedPictures::DrawNumber(int x, int y, const char* text, int size, double scale) const {
    if (text == nullptr) return;
    const DigitSize cell = size == 1 ? kLargeDigit : kSmallDigit;
    const int* digits = size == 1 ? digitImagesLarge : digitImagesSmall;
    const int w = cell.w, h = cell.h;
    for (int i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') continue;  // keeps its place, draws nothing
        double left = x + i * w * scale;
        double right = x + i * w * scale + w * scale;
        double bottom = y + h * scale;
        DrawImageStretched(static_cast<int>(left), y, static_cast<int>(right), static_cast<int>(bottom),
                           digits[c - '0'], 1);
    }
}
