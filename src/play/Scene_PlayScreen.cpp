// What the play scene shows: the play screen and the pause screen, as the
// frame's Update left them and before its state step.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Vanish.h"
#include "objects/Obj_Words.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "play/FieldGeometry.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kGaugeBottom = 401;
constexpr int kGaugeHeight = 273;
constexpr int kCellsPerLevel = 25;    // the level rises every 25 cleared cells
constexpr int kLevelSignFrames = 40;  // about a second
constexpr int kShowWordsFrom = 50;    // the game-over sign has landed by then
constexpr int kWordsFade = 8;
// Colours through the platform at each use: a table of them made at start-up
// would be writable data.
unsigned int WordsColor() { return MakeColor(255, 243, 214); }
unsigned int WordsEdge() { return MakeColor(58, 30, 8); }
unsigned int GoldColor() { return MakeColor(255, 214, 96); }
unsigned int GoldEdge() { return MakeColor(106, 20, 40); }

// In over kWordsFade frames, and out over as many before `frames` ends (0: never).
int WordsAlpha(int frame, int frames) {
    int alpha = frame < kWordsFade ? 255 * (frame + 1) / (kWordsFade + 1) : 255;
    if (frames > 0 && frames - frame <= kWordsFade) alpha = std::min(alpha, 255 * (frames - frame) / (kWordsFade + 1));
    return alpha;
}

std::string Formatted(const std::string& format, int value) {
    char line[128];
    std::snprintf(line, sizeof line, format.c_str(), value);
    return line;
}

// "%0*d" without printf's cost, for the two numbers drawn every frame.
void FormatNumber(char* out, int value, int width) {
    if (value < 0) {
        std::snprintf(out, 16, "%0*d", width, value);
        return;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    int i = 0;
    for (int pad = width - n; pad > 0; --pad) out[i++] = '0';
    while (n > 0) out[i++] = digits[--n];
    out[i] = '\0';
}

}  // namespace

void PlayScene::Render(Canvas& canvas) const {
    SetSamplingMode(0);
    if (pauseShown)
        RenderPause(canvas);
    else
        RenderPlayScreen(canvas);
}

void PlayScene::RenderPlayScreen(Canvas& canvas) const {
    SetBlendMode(0, 255);
    DrawImage(0, 0, backgroundImage, 0);
    DrawImage(50, 114, run->pictures.gaugeFrameImage, 1);

    int hMain = mainGauge * kGaugeHeight / kGaugeFull;
    int hSub = subGauge * kGaugeHeight / kGaugeFull;
    DrawRectangle(63, kGaugeBottom, 75, kGaugeBottom - hMain, mainGaugeColor, 1);
    DrawRectangle(90, kGaugeBottom, 97, kGaugeBottom - hSub, subGaugeColor, 1);

    DrawImage(480, 20, run->pictures.scoreFrameImage, 1);
    DrawImage(500, 42, run->pictures.rankLevelImage, 1);
    char text[16];
    FormatNumber(text, level, 1);
    run->pictures.DrawNumber(canvas, 570, 30, text, 0, 1.0);
    FormatNumber(text, score, 8);
    run->pictures.DrawNumber(canvas, 500, 100, text, 0, 1.0);

    chainCounter->Render(canvas);
    heroineA->Render(canvas);
    heroineB->Render(canvas);

    SetBlendMode(0, 255);
    DrawImage(136, 56, run->pictures.fieldBackImage, 1);
    RenderBlocks(canvas);
    SetBlendMode(0, 255);
    DrawImage(136, 56, run->pictures.fieldFrameImage, 1);

    if (selectionShown) DrawImage(selectionX, selectionY, selectedImage, 1);
    for (const Sprite* s : effects) s->Render(canvas);
    for (const VanishParticle::Pose& pose : particlePoses) VanishParticle::Render(canvas, pose);
    RenderLevelWords(canvas);
    if (gameOverSign) RenderGameOverShow(canvas);
}

// Reads the cells in place rather than through CellAt's copies: this runs
// 56 times a frame.
void PlayScene::RenderBlocks(Canvas& canvas) const {
    int columns = field->Columns();
    int rows = field->Rows();
    int lastAlpha = -1;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const FieldCell& c = field->board.At(column, row);
            int image = run->pictures.blockImages[c.color];
            if (image == -1) continue;  // a picture never loaded draws nothing
            int alpha = 255 - c.vanish * 255 / 200;
            if (alpha != lastAlpha) {  // a repeat would set the same blend state
                SetBlendMode(1, alpha);
                lastAlpha = alpha;
            }
            int left = kFieldLeft + kCellSize * column;
            int top = kFieldTop + kCellSize * row;
            int fall = c.fallOffset * kCellSize / 512;
            // Without a slide the sums are whole numbers: no doubles needed.
            int x = c.slideX == 0 ? left : (int)(left + 42.0 * c.slideX);
            int y = c.slideY == 0 ? top - fall : (int)(top + 42.0 * c.slideY - fall);
            DrawImage(x, y, image, 1);
        }
    }
}

void PlayScene::RenderPause(Canvas& canvas) const {
    SetBlendMode(0, 255);
    DrawImage(0, 0, pauseImage, 0);
    for (const auto& button : pauseButtons) button->Render(canvas);
}

// Text is formatted here, when it changes, so that Render only draws.
void PlayScene::UpdateWords() {
    if (!signWords) {
        signWords = std::make_unique<EdgedWords>(*run->platform, 44, 4, true);
        headlineWords = std::make_unique<EdgedWords>(*run->platform, 30, 3, false);
        lineWords = std::make_unique<EdgedWords>(*run->platform, 22, 3, false);
        smallWords = std::make_unique<EdgedWords>(*run->platform, 14, 2, false);
        progressWords = std::make_unique<EdgedWords>(*run->platform, 11, 1, true);
    }
    if (levelSignFrames > 0) ++levelSignFrames;
    if (levelSignFrames > kLevelSignFrames) levelSignFrames = 0;
    // A seek's far frames start no sign: it would be over by the frame shown.
    if (level > levelSeen && !run->flags.farFromShown) {
        // TRANSLATORS: the sign over the field as the level rises; fits in 100 pixels as measured (drawn at 44)
        levelSignText = Formatted(Tr("レベル %d"), level);
        levelSignFrames = 1;
    }
    levelSeen = level;

    const int toGo = std::max(0, level * kCellsPerLevel - vanishedCount);
    if (toGo != progressShown) {
        progressShown = toGo;
        // TRANSLATORS: beside the level on the play screen: cleared cells still needed for the next level; fits in 90 pixels as measured (drawn at 11, over the level's label)
        progressText = Formatted(Tr("あと%d"), toGo);
    }

    if (!keptHere) return;
    placeText.clear();
    newRecordText.clear();
    // TRANSLATORS: on the game-over show when the score takes the first place in the ranking; fits in 210 pixels as measured (drawn at 30)
    if (rankingPlace == 1) newRecordText = Tr("新記録！");
    // TRANSLATORS: on the game-over show, the place the game takes in the ranking (1 to 6); fits in 290 pixels as measured (drawn at 22)
    if (rankingPlace > 0) placeText = Formatted(Tr("ランキング %d位"), rankingPlace);
    const BoardAnswer& answer = run->Memory<BoardAnswer>();
    // TRANSLATORS: on the game-over show and the ending, while the score board has not answered yet; fits in 450 pixels as measured (drawn at 14)
    boardText = answer.state == BoardAnswer::Sending    ? Tr("スコアボードに送っています…")
                : answer.state == BoardAnswer::Answered ? answer.line
                                                        : std::string();
}

void PlayScene::RenderLevelWords(Canvas& canvas) const {
    if (progressText.empty()) return;
    // Over the level's label: the level's digits leave no room beside them.
    progressWords->DrawCentred(canvas, 532, 29, progressText.c_str(), WordsColor(), WordsEdge(), 255);
    if (levelSignFrames > 0)
        signWords->DrawCentred(canvas, kFieldLeft + kCellSize * 7 / 2, kFieldTop + kCellSize * 3 - 22,
                               levelSignText.c_str(), GoldColor(), GoldEdge(),
                               WordsAlpha(levelSignFrames - 1, kLevelSignFrames));
}

void PlayScene::RenderShowWords(Canvas& canvas) const {
    if (!keptHere || !lineWords || showFrames < kShowWordsFrom || finaleDone) return;
    const int alpha = WordsAlpha(showFrames - kShowWordsFrom, 0);
    // A shade under the words, so that they read over the rain.
    const int bottom =
        304 + (newRecordText.empty() ? 0 : 38) + (placeText.empty() ? 0 : 30) + (boardText.empty() ? 0 : 22);
    if (bottom > 304) {
        SetBlendMode(1, alpha * 3 / 5);
        DrawRectangle(120, 298, 520, bottom + 4, MakeColor(32, 8, 20), 1);
        SetBlendMode(0, 255);
    }
    int y = 304;
    if (!newRecordText.empty()) {
        headlineWords->DrawCentred(canvas, 320, y, newRecordText.c_str(), GoldColor(), GoldEdge(), alpha);
        y += 38;
    }
    if (!placeText.empty()) {
        lineWords->DrawCentred(canvas, 320, y, placeText.c_str(), WordsColor(), WordsEdge(), alpha);
        y += 30;
    }
    if (!boardText.empty())
        smallWords->DrawCentred(canvas, 320, y, boardText.c_str(), WordsColor(), WordsEdge(), alpha);
}
