// A picture that can be clicked: the title menu, heroines, block icons and
// headers, and the play scene's heroines and game-over pictures.
#pragma once

class Canvas;

#include <string>

#include "objects/Sprite.h"

class ImageButton : public Sprite {
public:
    using Sprite::Sprite;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int IsInteractive() override;
    // Images by name from the run's cache (fetched again every frame, so the cache
    // may release and reload them). A null hoverImageName keeps the stored one.
    int Setup(int x, int y, const char* imageName, const char* hoverImageName, double scale);
    // Images by handle; hoverImage 0 means "no hover picture".
    int Init(int x, int y, int image, int hoverImage, double scale);

    int byName = 0;
    std::string imageName;
    std::string hoverImageName;
    int hoverImage = -1;
    double scale = 1.0;

private:
    void FetchImages();

    // Where and how the last Update showed the button (nothing before the first).
    struct Shown {
        int centreX = 0;
        int centreY = 0;
        double scale = 1.0;
        int image = -1;
    } shown;
};
