// The pictures every scene uses, loaded once at start-up and released at the
// end; a missing one keeps -1 and draws nothing.
#pragma once

class Canvas;
class Platform;

struct SharedPictures {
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

    // Loaded (in the updates) and released on the run's platform.
    void Load(Platform& platform);
    // Load in two steps, for a host that shows the title before the rest is
    // in. The title's part: the ranking's headers, the music and block pictures.
    void LoadTitlePart(Platform& platform);
    // The play scene's: field, gauges, heroines, digits (most of the pixels);
    // once, however often it is called, and not after Load.
    void LoadPlayPart(Platform& platform);
    void Release(Platform& platform);
    // The digits of text in the small (size 0) or large (size 1) digit
    // pictures, scaled; any other character keeps its place and draws nothing.
    void DrawNumber(Canvas& canvas, int x, int y, const char* text, int size, double scale) const;

private:
    void LoadParts(Platform& platform, bool titlePart, bool playPart);
    bool playPartLoaded = false;
};
