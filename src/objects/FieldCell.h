// One position of the board: the block there, its fade, its fall and its
// rotation slide. The field owns every cell and reads and writes the fields.
#pragma once

class FieldCell {
public:
    int GetColor();
    int SetColor(int newColor);
    double GetSlideX();
    double GetSlideY();
    // One draw, or two unless the first gives a blocker.
    int Randomize(int colorCount, int excludedColor);
    // 1 from the left, 2 from the right, 3 from below, 4 from above.
    int StartSlide(int direction);
    // 1 when the cell was already at rest, 0 when it moved.
    int StepSlide();
    int IsEmpty();

    int vanish = 0;           // 0 block, 1..199 fading, 200+ empty
    int fallOffset = 0;       // drawn this far above the cell, 1/512 cell
    double fallSpeed = 30.0;  // 1/512 cell per frame
    int color = 0;            // 0 none, 1 blocker, 2..7 ordinary; index into blockImages
    double slideX = 0;        // in cells
    double slideY = 0;
};
