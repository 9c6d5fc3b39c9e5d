#include "objects/FieldCell.h"

#include "platform/Platform.h"

int FieldCell::GetColor() { return color; }

int FieldCell::SetColor(int newColor) {
    color = newColor;
    return 1;
}

double FieldCell::GetSlideX() { return slideX; }

double FieldCell::GetSlideY() { return slideY; }

int FieldCell::Randomize(int colorCount, int excludedColor) {
    const int r = RandomInt(100);
    if (r <= 1) {
        color = 1;
        return 1;
    }
    int c = RandomInt(colorCount - 1);
    // The excluded colour's place goes to colour 7.
    if (c == excludedColor) c = 5;
    color = c + 2;
    return 1;
}

int FieldCell::StartSlide(int direction) {
    switch (direction) {
        case 1:
            slideX = -0.8;
            break;
        case 2:
            slideX = 0.8;
            break;
        case 3:
            slideY = 0.8;
            break;
        case 4:
            slideY = -0.8;
            break;
        default:
            break;
    }
    return 1;
}

// Steps of 0.2 from 0.8 leave a tiny residue; it is below the threshold and
// stays (the drawn offset rounds it away).
int FieldCell::StepSlide() {
    bool moved = false;
    if (slideX > 0.01) {
        slideX -= 0.2;
        moved = true;
    } else if (slideX < -0.01) {
        slideX += 0.2;
        moved = true;
    }
    if (slideY > 0.01) {
        slideY -= 0.2;
        moved = true;
    } else if (slideY < -0.01) {
        slideY += 0.2;
        moved = true;
    }
    return moved ? 0 : 1;
}

int FieldCell::IsEmpty() { return vanish >= 200 ? 1 : 0; }
