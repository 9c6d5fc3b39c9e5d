// What the play scene shows: the play screen and the pause screen, as the
// frame's Update left them and before its state step.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/RunState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Vanish.h"
#include "objects/Obj_Words.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "play/FieldGeometry.h"
#include "play/PlayWords.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kGaugeBottom = 401;
constexpr int kGaugeHeight = 273;
constexpr int kLevelSignFrames = 40;       // about a second
constexpr size_t kGentleParticleStep = 6;  // one of a block's six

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
    canvas.SetSamplingMode(0);
    if (pauseShown)
        RenderPause(canvas);
    else
        RenderPlayScreen(canvas);
}

void PlayScene::RenderPlayScreen(Canvas& canvas) const {
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, backgroundImage, 0);
    canvas.DrawImage(50, 114, run->pictures.gaugeFrameImage, 1);

    int hMain = rules.mainGauge * kGaugeHeight / kGaugeFull;
    int hSub = rules.subGauge * kGaugeHeight / kGaugeFull;
    canvas.DrawRectangle(63, kGaugeBottom, 75, kGaugeBottom - hMain, mainGaugeColor, 1);
    canvas.DrawRectangle(90, kGaugeBottom, 97, kGaugeBottom - hSub, subGaugeColor, 1);

    canvas.DrawImage(480, 20, run->pictures.scoreFrameImage, 1);
    canvas.DrawImage(500, 42, run->pictures.rankLevelImage, 1);
    char text[16];
    FormatNumber(text, rules.level, 1);
    run->pictures.DrawNumber(canvas, 570, 30, text, 0, 1.0);
    FormatNumber(text, rules.score, 8);
    run->pictures.DrawNumber(canvas, 500, 100, text, 0, 1.0);

    chainCounter->Render(canvas);
    heroineA->Render(canvas);
    heroineB->Render(canvas);

    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(136, 56, run->pictures.fieldBackImage, 1);
    RenderBlocks(canvas);
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(136, 56, run->pictures.fieldFrameImage, 1);

    if (selectionShown) canvas.DrawImage(selectionX, selectionY, selectedImage, 1);
    for (const auto& s : effects) s->Render(canvas);
    // Gentler effects show one particle in kGentleParticleStep: they all fly
    // (and drew their directions) all the same.
    const size_t step = run->flags.gentleEffects ? kGentleParticleStep : 1;
    for (size_t i = 0; i < particlePoses.size(); i += step) VanishParticle::Render(canvas, particlePoses[i]);
    RenderLevelWords(canvas);
    if (show.Started()) show.Render(canvas);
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
                canvas.SetBlendMode(1, alpha);
                lastAlpha = alpha;
            }
            int left = kFieldLeft + kCellSize * column;
            int top = kFieldTop + kCellSize * row;
            int fall = c.fallOffset * kCellSize / 512;
            // Without a slide the sums are whole numbers: no doubles needed.
            int x = c.slideX == 0 ? left : (int)(left + 42.0 * c.slideX);
            int y = c.slideY == 0 ? top - fall : (int)(top + 42.0 * c.slideY - fall);
            canvas.DrawImage(x, y, image, 1);
        }
    }
}

void PlayScene::RenderPause(Canvas& canvas) const {
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, pauseImage, 0);
    for (const auto& button : pauseButtons) button->Render(canvas);
}

// Text is formatted here, when it changes, so that Render only draws.
void PlayScene::UpdateWords() {
    // In this order: fonts are handles, numbered as they are made.
    if (!signWords) {
        signWords = std::make_unique<EdgedWords>(*run->platform, 44, 4, true);
        show.MakeWords(*run->platform);
        progressWords = std::make_unique<EdgedWords>(*run->platform, 11, 1, true);
    }
    if (levelSignFrames > 0) ++levelSignFrames;
    if (levelSignFrames > kLevelSignFrames) levelSignFrames = 0;
    // A seek's far frames start no sign: it would be over by the frame shown.
    const int level = rules.level;
    if (level > levelSeen && !run->flags.farFromShown) {
        // TRANSLATORS: the sign over the field as the level rises; fits in 100 pixels as measured (drawn at 44)
        levelSignText = playwords::Formatted(run->platform->GameLanguage().Tr("レベル %d"), level);
        levelSignFrames = 1;
    }
    levelSeen = level;

    const int toGo = std::max(0, level * kCellsPerLevel - rules.vanishedCount);
    if (toGo != progressShown) {
        progressShown = toGo;
        // TRANSLATORS: beside the level on the play screen: cleared cells still needed for the next level; fits in 90 pixels as measured (drawn at 11, over the level's label)
        progressText = playwords::Formatted(run->platform->GameLanguage().Tr("あと%d"), toGo);
    }

    show.UpdateWords(*run);
}

void PlayScene::RenderLevelWords(Canvas& canvas) const {
    using namespace playwords;
    if (progressText.empty()) return;
    // Over the level's label: the level's digits leave no room beside them.
    progressWords->DrawCentred(canvas, 532, 29, progressText.c_str(), kWordsColor, kWordsEdge, 255);
    if (levelSignFrames > 0)
        signWords->DrawCentred(canvas, kFieldLeft + kCellSize * 7 / 2, kFieldTop + kCellSize * 3 - 22,
                               levelSignText.c_str(), kGoldColor, kGoldEdge,
                               WordsAlpha(levelSignFrames - 1, kLevelSignFrames));
}
