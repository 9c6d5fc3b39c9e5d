// The title's ranking table: one row per ranked game, each showing its score,
// longest chain and level as zero-padded numbers that drop in and fall away.
#pragma once

class Canvas;

#include <memory>
#include <string>

#include "objects/Sprite.h"

// A whole number drawn with the small digits, zero-padded to a digit count.
class NumberDisplay : public Sprite {
public:
    using Sprite::Sprite;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int IsInteractive() override;
    int Setup(int x, int y, int value, int digits);

    int value = 0;
    std::string text;  // at most 19 characters

private:
    int shownX = 0;
    int shownY = 0;
    bool shown = false;
};

class RankingEntry : public Sprite {
public:
    using Sprite::Sprite;
    ~RankingEntry() override;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int IsInteractive() override;
    int Setup(int x, int y, int score, int chain, int level);
    // The three numbers fall in from above the screen onto their places.
    int DropIn();
    // The three numbers fall off the bottom after delay frames.
    int FallAway(int delay);

    int score = 0;
    int chain = 0;
    int level = 0;
    std::unique_ptr<NumberDisplay> scoreDisplay;  // 8 digits at the row
    std::unique_ptr<NumberDisplay> chainDisplay;  // 3 digits, 150 px right
    std::unique_ptr<NumberDisplay> levelDisplay;  // 3 digits, 230 px right

private:
    NumberDisplay* Display(int i) const;
};

// value printed with at least digits places, zero-padded (the sign counts as a place).
std::string FormatPadded(int value, int digits);
