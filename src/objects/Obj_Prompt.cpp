#include "objects/Obj_Prompt.h"

#include "platform/Language.h"
#include "platform/Platform.h"

namespace {
constexpr int kSize = 16;       // the game's own text size (the catalogue checks the width at it)
constexpr int kEdge = 2;        // the pictures' words have a stroke of 2 to 6 pixels
constexpr int kRight = 632;     // right edge of the words
constexpr int kTop = 452;       // the top of the words; the edge reaches 2 pixels further
constexpr int kFadeFrames = 8;  // fades in over a fifth of a second
constexpr int kBreath = 64;     // a slow breath of 1.6 s, never below kLowest
constexpr int kLowest = 200;
}  // namespace

NextPrompt::NextPrompt(Platform& platform) : platform(platform) {
    font = platform.CreateFontToHandle(nullptr, kSize, 7, 0, -1, kEdge, 0, -1, -1);  // bold
    // TRANSLATORS: bottom right of the game-over show and of the endings, drawn with a dark edge;
    // fits in 200 pixels
    text = platform.GameLanguage().Tr("クリックで次へ");
}

NextPrompt::~NextPrompt() { platform.DeleteFont(font); }

int NextPrompt::AlphaAt(int frame, bool steady) {
    if (frame < 0) return 0;
    const int t = steady ? 0 : frame % kBreath;
    const int fromTop = t < kBreath / 2 ? t : kBreath - t;  // 0 .. kBreath / 2
    int alpha = 255 - fromTop * (255 - kLowest) * 2 / kBreath;
    if (frame < kFadeFrames) alpha = alpha * (frame + 1) / (kFadeFrames + 1);
    return alpha;
}

void NextPrompt::Render(Canvas& canvas, int frame, bool steady) const {
    const int width = canvas.GetTextWidth(text.c_str(), font);
    canvas.SetBlendMode(1, AlphaAt(frame, steady));
    canvas.DrawTextWithFont(kRight - width, kTop, text.c_str(), MakeColor(255, 243, 214), font, MakeColor(58, 30, 8));
    canvas.SetBlendMode(0, 255);
}
