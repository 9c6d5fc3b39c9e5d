// The "how to play" page over the title: the turn, a line of four, a chain,
// the two gauges and what refills each, the grey blocks, and the keys. The
// title opens it with H or F1, and by itself on the very first start.
#pragma once

class Canvas;

#include <string>
#include <vector>

#include "core/DeepPtr.h"

class RunState;

class HowToPlayPage {
public:
    explicit HowToPlayPage(RunState& run);
    ~HowToPlayPage();
    HowToPlayPage(const HowToPlayPage&) = delete;
    HowToPlayPage& operator=(const HowToPlayPage&) = delete;

    // The frame's logic while the page is open; 0 when a click (or Enter,
    // Space, Z or J through the pointer) or R closes it. H and F1 are the
    // title's.
    int Update();
    // Draws only.
    void Render(Canvas& canvas) const;

    struct Line {
        int x = 0;
        int y = 0;
        std::string text;  // cp932
    };
    // Every line of words the page shows, in the language spoken now.
    const std::vector<Line>& Lines() const { return lines; }

private:
    void MakeLines();

    DeepPtr<RunState> run;  // as const in Render
    int image = -1;
    int frames = 0;
    int rKeyHeld = 1;
    std::string language;  // the lines' language: L on the title may switch it
    std::vector<Line> lines;
};
