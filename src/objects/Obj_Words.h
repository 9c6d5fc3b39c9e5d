// Words drawn in the game's own font with a dark edge, as the words of its
// pictures are, for what changes from game to game (a place, a level, a
// board's answer) and so cannot be a picture of the data build.
#pragma once

class Canvas;
class Platform;

class EdgedWords {
public:
    // Makes its font on platform (once it is up), which it outlives. The
    // emboldened face fills some glyphs of the Latin faces (w) at larger
    // sizes: bold only where the words are known.
    EdgedWords(Platform& platform, int size, int edge, bool bold);
    ~EdgedWords();
    EdgedWords(const EdgedWords&) = delete;
    EdgedWords& operator=(const EdgedWords&) = delete;

    // cp932 text centred on x, its top at y, in alpha (0 to 255). Draws only.
    void DrawCentred(Canvas& canvas, int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                     int alpha) const;
    // The same with its right edge at x.
    void DrawRight(Canvas& canvas, int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                   int alpha) const;

private:
    void Draw(Canvas& canvas, int left, int y, const char* text, unsigned int color, unsigned int edgeColor,
              int alpha) const;
    Platform& platform;
    int font = -1;
};
