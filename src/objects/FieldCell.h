// One position of the board: the block there, its fade, its fall and its
// rotation slide. The field owns every cell and reads and writes the fields.
#pragma once

class Random;

class FieldCell {
public:
    // The rules ask these every frame for every cell: defined here, so they inline.
    int GetColor() const { return color; }
    int SetColor(int newColor) {
        color = newColor;
        return 1;
    }
    double GetSlideX() const { return slideX; }
    double GetSlideY() const { return slideY; }
    // One draw from random, or two unless the first gives a blocker.
    int Randomize(Random& random, int colorCount, int excludedColor);
    // 1 from the left, 2 from the right, 3 from below, 4 from above.
    int StartSlide(int direction);
    // 1 when the cell was already at rest, 0 when it moved. Steps of 0.2
    // from 0.8 leave a tiny residue; it is below the threshold and stays (the
    // drawn offset rounds it away).
    int StepSlide() {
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
    int IsEmpty() const { return vanish >= 200 ? 1 : 0; }

    int vanish = 0;           // 0 block, 1..199 fading, 200+ empty
    int fallOffset = 0;       // drawn this far above the cell, 1/512 cell
    double fallSpeed = 30.0;  // 1/512 cell per frame
    int color = 0;            // 0 none, 1 blocker, 2..7 ordinary; index into blockImages
    double slideX = 0;        // in cells
    double slideY = 0;
};
