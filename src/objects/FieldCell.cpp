/*
 * Gives a cell a random colour and sets the starting offset of its slide, which StepSlide then
 * brings back to rest.
 */
#include "objects/FieldCell.h"

#include "platform/Random.h"

int FieldCell::Randomize(Random& random, int colorCount, int excludedColor) {
    const int r = random.RandomInt(100);
    if (r <= 1) {
        color = 1;
        return 1;
    }
    // c and excludedColor both sit 2 below the stored colour: with 3 excluded, a draw of 3 becomes
    // 5 and is stored as 7.
    int c = random.RandomInt(colorCount - 1);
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
