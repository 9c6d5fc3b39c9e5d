// A notice over the title (the board's answer, a refused replay, a save that
// could not be kept): the game's own framed label, centred at the top of the
// screen, above the ranking, the menu and the heroines' faces. A text too wide
// for one line goes onto two rather than being shrunk.
#pragma once

class Canvas;
class Platform;

#include <string>
#include <vector>

class TitleNotice {
public:
    // Loads its frame and makes its font on platform (once it is up), which
    // it outlives.
    explicit TitleNotice(Platform& platform);
    ~TitleNotice();
    TitleNotice(const TitleNotice&) = delete;
    TitleNotice& operator=(const TitleNotice&) = delete;

    // The text to show (cp932) and the frames it has left, this one
    // included; lays the text out again only when it changes.
    void Update(const std::string& cp932Text, int framesLeft);
    void Hide();
    // Draws only.
    void Render(Canvas& canvas) const;
    bool Shown() const { return !lines.empty(); }

    // The frame's outer edges, x2/y2 exclusive, while shown.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<std::string> lines;  // one or two, cp932

    static constexpr int kTop = 4;
    static constexpr int kMaxTextWidth = 596;  // the frame then spans x 8 to 632 at most

private:
    int Alpha() const;

    Platform& platform;
    int font = -1;
    int cells[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::string text;
    int framesShown = 0;
    int framesLeft = 0;
};

// Splits a cp932 text into the fewest lines, at most two, that are each at
// most maxWidth wide in font: at a space or after a comma or colon where that
// fits, otherwise between two Japanese characters (never before a closing
// mark). A second line still too wide ends in "...".
std::vector<std::string> WrapNoticeText(Canvas& canvas, const std::string& cp932, int font, int maxWidth);
