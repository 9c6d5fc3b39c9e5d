// The prompt of a scene that waits for a click to go on ("クリックで次へ": the
// game-over show, the ending), drawn in the bottom right corner over
// everything the scene shows: light words with a dark edge, as the words of
// the game's pictures are, so it reads on any background (white blocks, a
// black screen, an ending picture).
#pragma once

class Canvas;
class Platform;

#include <string>

class NextPrompt {
public:
    // Makes its font on platform (once it is up), which it outlives.
    explicit NextPrompt(Platform& platform);
    ~NextPrompt();
    NextPrompt(const NextPrompt&) = delete;
    NextPrompt& operator=(const NextPrompt&) = delete;

    // frame: frames since the prompt appeared; it fades in, then breathes
    // gently (steady: it stays, for gentler effects). Draws only.
    void Render(Canvas& canvas, int frame, bool steady = false) const;
    // The prompt's alpha at a frame.
    static int AlphaAt(int frame, bool steady = false);

    Platform& platform;
    int font = -1;
    std::string text;  // cp932, in the language of the moment it was made
};
