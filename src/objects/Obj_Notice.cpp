/*
 * Shows a short message in a stretched nine-piece frame that fades in and out. Update wraps the
 * text and sizes the frame when the text changes; repeated calls with the same text only move the
 * fade counters. Render draws from those results. Wrapping works on cp932 characters rather than
 * bytes, so a two-byte character is not split.
 */
#include "objects/Obj_Notice.h"

#include <algorithm>

#include "platform/Platform.h"

namespace {

constexpr int kNoticeTextSize = 16;  // the game's own text size
constexpr int kNoticeCell = 16;      // the frame picture is 3 x 3 cells of this
constexpr int kNoticePadX = 14;      // text to the frame's outer edge, across
constexpr int kNoticePadY = 7;       // and down
constexpr int kNoticeLineStep = 20;  // from one line's top to the next's
constexpr int kNoticeFadeIn = 6;     // the fades are the render's only; the notice lasts its frames
constexpr int kNoticeFadeOut = 10;

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

// The character starting at i: its byte length, and the two bytes (the second 0 for one byte).
struct Cp932Char {
    size_t at, size;
    unsigned code;
};

std::vector<Cp932Char> Cp932Chars(const std::string& s) {
    std::vector<Cp932Char> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // A lead byte that ends the string counts as one byte, so nothing is read past the end.
        const size_t n = IsCp932Lead(b) && i + 1 < s.size() ? 2 : 1;
        const unsigned code = n == 2 ? (b << 8) | static_cast<unsigned char>(s[i + 1]) : b;
        out.push_back({i, n, code});
        i += n;
    }
    return out;
}

// After these a line may end well: 、。，：
bool EndsClause(unsigned c) { return c == 0x8141 || c == 0x8142 || c == 0x8143 || c == 0x8146; }

// These never start a line: closing marks, the long vowel, small kana.
bool NoLineStart(unsigned c) {
    static constexpr unsigned kMarks[] = {0x8141, 0x8142, 0x8143, 0x8144, 0x8146, 0x8148, 0x8149, 0x815b,
                                          0x816a, 0x8176, 0x8178, 0x829f, 0x82a1, 0x82a3, 0x82a5, 0x82a7,
                                          0x82c1, 0x82e1, 0x82e3, 0x82e5, 0x8340, 0x8342, 0x8344, 0x8346,
                                          0x8348, 0x8362, 0x8383, 0x8385, 0x8387};
    return c < 0x80 ? c == ',' || c == '.' || c == ':' || c == ')' || c == '!' || c == '?'
                    : std::find(std::begin(kMarks), std::end(kMarks), c) != std::end(kMarks);
}

struct LineBreak {
    size_t end1, start2;
    bool good;  // at a space or after a clause
};

// Drops whole characters from the end until the rest plus the dots fits. If nothing fits, the dots
// alone are returned, even when wider than maxWidth.
std::string CutNoticeLine(Canvas& canvas, std::string line, int font, int maxWidth) {
    if (canvas.GetTextWidth(line.c_str(), font) <= maxWidth) return line;
    std::vector<Cp932Char> chars = Cp932Chars(line);
    while (!chars.empty()) {
        line.resize(chars.back().at);
        chars.pop_back();
        if (canvas.GetTextWidth((line + "...").c_str(), font) <= maxWidth) break;
    }
    return line + "...";
}

}  // namespace

// Tries in turn: the best pair of lines that both fit, the last break whose first line fits with
// the rest shortened, and a cut inside an unbroken run.
std::vector<std::string> WrapNoticeText(Canvas& canvas, const std::string& cp932, int font, int maxWidth) {
    if (cp932.empty()) return {};
    if (canvas.GetTextWidth(cp932.c_str(), font) <= maxWidth) return {cp932};
    const std::vector<Cp932Char> chars = Cp932Chars(cp932);
    std::vector<LineBreak> breaks;
    for (size_t k = 1; k < chars.size(); ++k) {
        const Cp932Char& prev = chars[k - 1];
        const Cp932Char& next = chars[k];
        if (prev.code == ' ' && next.code != ' ') {
            // The spaces at the break belong to neither line: "ab  cd" gives end1 2 and start2 4.
            // Comparing bytes is enough, because 0x20 is never the second byte of a cp932
            // character.
            size_t end = prev.at;
            while (end > 0 && cp932[end - 1] == ' ') --end;
            if (end > 0) breaks.push_back({end, next.at, true});
        } else if (next.code == ' ' || NoLineStart(next.code)) {
            continue;
        } else if (EndsClause(prev.code) || next.code == 0x8169) {  // or before （
            breaks.push_back({next.at, next.at, true});
        } else if ((prev.size == 2 || next.size == 2) && prev.code != 0x8169) {
            // One side must be a two-byte character, so a plain ASCII word is not broken here.
            breaks.push_back({next.at, next.at, false});
        }
    }
    // The most even pair of lines that both fit, a good break before any other.
    const LineBreak* best = nullptr;
    int bestWidth = 0;
    const LineBreak* longestFirst = nullptr;
    for (const LineBreak& b : breaks) {
        const int w1 = canvas.GetTextWidth(cp932.substr(0, b.end1).c_str(), font);
        if (w1 > maxWidth) continue;
        // Breaks are in text order, so the last one kept here leaves the least text for a
        // shortened second line.
        longestFirst = &b;
        const int w2 = canvas.GetTextWidth(cp932.substr(b.start2).c_str(), font);
        if (w2 > maxWidth) continue;
        const int wider = std::max(w1, w2);
        // Widths 300 and 500 at a good break beat 400 and 400 at another; between two of the same
        // kind, 420 and 380 beat 300 and 500.
        if (!best || (b.good && !best->good) || (b.good == best->good && wider < bestWidth)) {
            best = &b;
            bestWidth = wider;
        }
    }
    if (best) return {cp932.substr(0, best->end1), cp932.substr(best->start2)};
    LineBreak cut{0, 0, false};
    if (longestFirst) {
        cut = *longestFirst;
    } else {
        // One long word: cut it where it fills the line.
        for (const Cp932Char& c : chars) {
            // The cut moves to each later character's start while the text before it fits. If it
            // stays at 0, the whole text is shortened as one line.
            if (c.at > 0 && canvas.GetTextWidth(cp932.substr(0, c.at).c_str(), font) > maxWidth) break;
            cut = {c.at, c.at, false};
        }
        if (cut.end1 == 0) return {CutNoticeLine(canvas, cp932, font, maxWidth)};
    }
    return {cp932.substr(0, cut.end1), CutNoticeLine(canvas, cp932.substr(cut.start2), font, maxWidth)};
}

TitleNotice::TitleNotice(Platform& platform) : platform(platform) {
    font = platform.CreateFontToHandle(nullptr, kNoticeTextSize, 2, 0, -1, -1, 0, -1, -1);
    if (platform.LoadImageDivided("grp\\notice_frame.dat", 9, 3, 3, kNoticeCell, kNoticeCell, cells) != 0)
        std::fill_n(cells, 9, -1);
}

TitleNotice::~TitleNotice() {
    platform.DeleteFont(font);
    for (int cell : cells) platform.DeleteImage(cell, 0);
}

void TitleNotice::Update(const std::string& cp932Text, int frames) {
    if (cp932Text.empty() || frames <= 0) {
        Hide();
        return;
    }
    framesLeft = frames;
    if (cp932Text == text && !lines.empty()) {
        ++framesShown;
        return;
    }
    text = cp932Text;
    framesShown = 0;
    lines = WrapNoticeText(platform, text, font, kMaxTextWidth);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, platform.GetTextWidth(line.c_str(), font));
    const int width = std::max(widest + 2 * kNoticePadX, 3 * kNoticeCell);
    left = (640 - width) / 2;
    right = left + width;
    top = kTop;
    // One line makes the frame 34 high, leaving 2 pixels between the 16-pixel corners; two lines
    // make it 54 and leave 22.
    bottom = top + 2 * kNoticePadY + kNoticeLineStep * static_cast<int>(lines.size());
}

void TitleNotice::Hide() {
    lines.clear();
    text.clear();
    framesShown = framesLeft = 0;
}

// The lower ramp wins, so a notice with few frames left does not jump to full strength. The first
// frame gives 255 / 6 = 42 and the sixth 255; on the last frame the fade-out gives 25.
int TitleNotice::Alpha() const {
    const int in = std::min(framesShown + 1, kNoticeFadeIn) * 255 / kNoticeFadeIn;
    const int out = std::min(framesLeft, kNoticeFadeOut) * 255 / kNoticeFadeOut;
    return std::min(in, out);
}

void TitleNotice::Render(Canvas& canvas) const {
    if (lines.empty()) return;
    canvas.SetBlendMode(1, Alpha());
    // Corners as they are; the edges stretched along their length, the middle both ways.
    const int xs[4] = {left, left + kNoticeCell, right - kNoticeCell, right};
    const int ys[4] = {top, top + kNoticeCell, bottom - kNoticeCell, bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            canvas.DrawImageStretched(xs[col], ys[row], xs[col + 1], ys[row + 1], cells[row * 3 + col], 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int width = canvas.GetTextWidth(lines[i].c_str(), font);
        canvas.DrawTextWithFont((left + right - width) / 2, top + kNoticePadY + kNoticeLineStep * static_cast<int>(i),
                                lines[i].c_str(), MakeColor(74, 36, 16), font, 0);
    }
    canvas.SetBlendMode(0, 255);
}
