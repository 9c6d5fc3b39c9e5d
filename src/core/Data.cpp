// Images used all the time: loaded once at start-up, released at shutdown.
#include "core/Data.h"

#include <cstdio>

#include "core/SaveData.h"
#include "platform/Platform.h"

// Handles start at -1, the value ReleaseSharedImages puts back, so "not loaded" looks the same
// before loading and after release.
int rankScoreImage = -1;
int rankChainImage = -1;
int rankLevelImage = -1;
int fieldFrameImage = -1;
int fieldBackImage = -1;
int gaugeFrameImage = -1;
int musicImages[5] = {-1, -1, -1, -1, -1};
int blockImages[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int scoreFrameImage = -1;
int playNelImage = -1;
int playNel3Image = -1;
int playOrkaImage = -1;
int playNel2Image = -1;
int playOrka2Image = -1;
int digitImagesSmall[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int digitImagesLarge[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// The size in pixels of one digit cell. LoadSharedImages cuts the number sheets by it and
// DrawNumber spaces the digits by it, so both follow a change made here.
struct DigitSize {
    int w, h;
};
constexpr DigitSize kSmallDigit = {15, 30};
constexpr DigitSize kLargeDigit = {50, 60};

// Every shared handle, for release.
template <typename F>
void ForEachSharedImage(F f) {
    // Single handles are listed by hand, so a new one must be added here or it will not be
    // released. The callback gets a reference, which lets it reset the handle as well as read it.
    for (int* single :
         {&rankScoreImage, &rankChainImage, &rankLevelImage, &fieldFrameImage, &fieldBackImage, &gaugeFrameImage,
          &scoreFrameImage, &playNelImage, &playNel3Image, &playOrkaImage, &playNel2Image, &playOrka2Image})
        f(*single);
    for (int& h : musicImages) f(h);
    for (int& h : blockImages) f(h);
    for (int& h : digitImagesSmall) f(h);
    for (int& h : digitImagesLarge) f(h);
}

}  // namespace

// Creates the save data and reads it before the pictures are loaded. It is meant to run once
// before each ReleaseSharedImages: a second run in between would overwrite the pointer and the
// handles, leaving the earlier ones with no owner. The result is 1 whatever was loaded.
int LoadSharedImages() {
    theSaveData = new SaveData();
    theSaveData->Read();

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
        // The two-digit number matches the array index, from block00 to block12.
        std::snprintf(path, sizeof path, "grp\\block%02d.dat", i);
        blockImages[i] = LoadImageFile(path);
    }
    scoreFrameImage = LoadImageFile("grp\\score_frame.dat");
    playNelImage = LoadImageFile("grp\\play_nel.dat");
    playNel3Image = LoadImageFile("grp\\play_nel3.dat");
    playOrkaImage = LoadImageFile("grp\\play_orka.dat");
    playNel2Image = LoadImageFile("grp\\play_nel2.dat");
    playOrka2Image = LoadImageFile("grp\\play_orka2.dat");
    // Each sheet is one row of ten cells, and cell n must show the digit n, because DrawNumber
    // uses the digit's value as the index.
    LoadImageDivided("grp\\font_number.dat", 10, 10, 1, kSmallDigit.w, kSmallDigit.h, digitImagesSmall);
    LoadImageDivided("grp\\font_number2.dat", 10, 10, 1, kLargeDigit.w, kLargeDigit.h, digitImagesLarge);
    return 1;
}

int ReleaseSharedImages() {
    // The save data is written before it is deleted, and the null pointer keeps a second call from
    // writing or deleting it again.
    if (theSaveData) {
        theSaveData->Write();
        delete theSaveData;
        theSaveData = nullptr;
    }
    ForEachSharedImage([](int& handle) {
        DeleteImage(handle, 0);
        handle = -1;
    });
    return 1;
}

int DrawNumber(int x, int y, const char* text, int size, double scale) {
    if (text == nullptr) return 1;
    // Size 1 picks the large digits; any other value picks the small ones.
    const DigitSize cell = size == 1 ? kLargeDigit : kSmallDigit;
    const int* digits = size == 1 ? digitImagesLarge : digitImagesSmall;
    const int w = cell.w, h = cell.h;
    for (int i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') continue;  // keeps its place, draws nothing
        // The position comes from the index in the text, not from the digits drawn so far, so "1
        // 2" leaves a gap one cell wide. With large digits, x = 100 and scale 0.5, the character
        // at index 2 spans 150 to 175. Each edge is computed as a double and cut to an integer
        // only when drawn, so rounding does not add up along the number.
        double left = x + i * w * scale;
        double right = x + i * w * scale + w * scale;
        double bottom = y + h * scale;
        DrawImageStretched(static_cast<int>(left), y, static_cast<int>(right), static_cast<int>(bottom),
                           digits[c - '0'], 1);
    }
    return 1;
}
