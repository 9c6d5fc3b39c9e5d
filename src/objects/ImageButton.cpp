/*
 * Shows a clickable picture that changes to a second image while hovered. Setup turns names into
 * handles through the run's cache and passes them to Init, which also serves callers that already
 * hold handles. Update records place and image in shown before it calls Move, and Render draws
 * from that record alone.
 */
#include "objects/ImageButton.h"

#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "platform/Platform.h"

void ImageButton::FetchImages() {
    image = run->cache->Get(imageName.c_str(), kImage);
    if (!hoverImageName.empty())
        hoverImage = run->cache->Get(hoverImageName.c_str(), kImage);
    else
        hoverImage = image;
}

int ImageButton::Setup(int x, int y, const char* imageName, const char* hoverImageName, double scale) {
    byName = 1;
    this->imageName = imageName ? imageName : "";
    if (hoverImageName) this->hoverImageName = hoverImageName;
    FetchImages();
    // image and hoverImage are the members FetchImages has just filled; Init replaces a hoverImage
    // of 0 with image.
    return Init(x, y, image, hoverImage, scale);
}

int ImageButton::Init(int x, int y, int image, int hoverImage, double scale) {
    this->x = homeX = x;
    this->y = homeY = y;
    this->image = image;
    this->hoverImage = hoverImage != 0 ? hoverImage : image;
    this->scale = scale;
    return 1;
}

int ImageButton::Update() {
    if (byName == 1) FetchImages();
    CheckMouse();
    shown = {(int)x + GetWidth() / 2, (int)y + GetHeight() / 2, scale, hovered ? hoverImage : image};
    Move();
    return 1;
}

void ImageButton::Render(Canvas& canvas) const {
    canvas.DrawImageRotated(shown.centreX, shown.centreY, shown.scale, 0.0, shown.image, 1, 0);
}

// A button that slides or falls (or waits with a speed already set) must not
// light up or take clicks.
int ImageButton::IsInteractive() { return vx == 0 && vy == 0 ? 1 : 0; }
