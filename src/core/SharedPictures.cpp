// Images used all the time: loaded once at start-up, released at shutdown.
#include "core/SharedPictures.h"

#include <cstdio>

#include "platform/Platform.h"

namespace {

// The cell of one digit. Loading cuts the digit sheets by it and DrawNumber steps by it, so each
// size must fit its picture file.
struct DigitSize {
    int w, h;
};
constexpr DigitSize kSmallDigit = {15, 30};
constexpr DigitSize kLargeDigit = {50, 60};

// Every shared handle, for release.
template <typename F>
void ForEachSharedImage(SharedPictures& p, F f) {
    // Release reaches a handle only through this list: a new picture in LoadParts needs its place
    // here too, or it is never deleted.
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

// In the table's order, whichever parts are asked for. Failures are silent:
// a missing picture keeps -1 and draws nothing.
void SharedPictures::LoadParts(Platform& platform, bool titlePart, bool playPart) {
    // An unwanted picture's handle is left as it is, so loading the second part does not wipe the
    // first part's handles.
    const auto load = [&platform](bool wanted, int& handle, const char* path) {
        if (wanted) handle = platform.LoadImageFile(path);
    };
    load(titlePart, rankScoreImage, "grp\\rank_score.dat");
    load(titlePart, rankChainImage, "grp\\rank_rensa.dat");
    load(titlePart, rankLevelImage, "grp\\rank_level.dat");
    load(playPart, fieldFrameImage, "grp\\field_frame.dat");
    load(playPart, fieldBackImage, "grp\\field_back.dat");
    load(playPart, gaugeFrameImage, "grp\\gauge_frame.dat");
    char path[64];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(path, sizeof path, "grp\\music%02d.dat", i);
        load(titlePart, musicImages[i], path);
    }
    for (int i = 0; i < 13; ++i) {
        std::snprintf(path, sizeof path, "grp\\block%02d.dat", i);
        load(titlePart, blockImages[i], path);
    }
    load(playPart, scoreFrameImage, "grp\\score_frame.dat");
    load(playPart, playNelImage, "grp\\play_nel.dat");
    load(playPart, playNel3Image, "grp\\play_nel3.dat");
    load(playPart, playOrkaImage, "grp\\play_orka.dat");
    load(playPart, playNel2Image, "grp\\play_nel2.dat");
    load(playPart, playOrka2Image, "grp\\play_orka2.dat");
    // The digit sheets do not go through load, so the title's part has to leave here. Each sheet
    // is ten cells in one row, and a digit's value is its index in the array.
    if (!playPart) return;
    platform.LoadImageDivided("grp\\font_number.dat", 10, 10, 1, kSmallDigit.w, kSmallDigit.h, digitImagesSmall);
    platform.LoadImageDivided("grp\\font_number2.dat", 10, 10, 1, kLargeDigit.w, kLargeDigit.h, digitImagesLarge);
}

void SharedPictures::Load(Platform& platform) {
    LoadParts(platform, true, true);
    playPartLoaded = true;
}

void SharedPictures::LoadTitlePart(Platform& platform) { LoadParts(platform, true, false); }

void SharedPictures::LoadPlayPart(Platform& platform) {
    if (playPartLoaded) return;
    // Set before loading and whatever the outcome: a picture that failed is not tried again until
    // Release clears the flag.
    playPartLoaded = true;
    LoadParts(platform, false, true);
}

// Handles go back to -1, so a later draw finds no deleted picture, and either part can be loaded
// again.
void SharedPictures::Release(Platform& platform) {
    ForEachSharedImage(*this, [&platform](int& handle) {
        platform.DeleteImage(handle, 0);
        handle = -1;
    });
    playPartLoaded = false;
}

void SharedPictures::DrawNumber(Canvas& canvas, int x, int y, const char* text, int size, double scale) const {
    if (text == nullptr) return;
    // Any size other than 1 gets the small digits.
    const DigitSize cell = size == 1 ? kLargeDigit : kSmallDigit;
    const int* digits = size == 1 ? digitImagesLarge : digitImagesSmall;
    const int w = cell.w, h = cell.h;
    for (int i = 0; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') continue;  // keeps its place, draws nothing
        // Both edges are worked out from x and cut to whole pixels only when drawn, so the
        // rounding does not add up along the number. With x 0, small digits and scale 0.5, the
        // first digit spans 0 to 7 and the second 7 to 15.
        double left = x + i * w * scale;
        double right = x + i * w * scale + w * scale;
        double bottom = y + h * scale;
        canvas.DrawImageStretched(static_cast<int>(left), y, static_cast<int>(right), static_cast<int>(bottom),
                                  digits[c - '0'], 1);
    }
}
