// What the play scene shows: the play screen and the pause screen, as the
// frame's Update left them and before its state step.
#include <cstdio>

#include "core/RunState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Vanish.h"
#include "platform/Platform.h"
#include "play/FieldGeometry.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kGaugeBottom = 401;
constexpr int kGaugeHeight = 273;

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

void PlayScene::Render() const {
    SetSamplingMode(0);
    if (pauseShown)
        RenderPause();
    else
        RenderPlayScreen();
}

void PlayScene::RenderPlayScreen() const {
    SetBlendMode(0, 255);
    DrawImage(0, 0, backgroundImage, 0);
    DrawImage(50, 114, run.pictures.gaugeFrameImage, 1);

    int hMain = mainGauge * kGaugeHeight / kGaugeFull;
    int hSub = subGauge * kGaugeHeight / kGaugeFull;
    DrawRectangle(63, kGaugeBottom, 75, kGaugeBottom - hMain, mainGaugeColor, 1);
    DrawRectangle(90, kGaugeBottom, 97, kGaugeBottom - hSub, subGaugeColor, 1);

    DrawImage(480, 20, run.pictures.scoreFrameImage, 1);
    DrawImage(500, 42, run.pictures.rankLevelImage, 1);
    char text[16];
    FormatNumber(text, level, 1);
    run.pictures.DrawNumber(570, 30, text, 0, 1.0);
    FormatNumber(text, score, 8);
    run.pictures.DrawNumber(500, 100, text, 0, 1.0);

    chainCounter->Render();
    heroineA->Render();
    heroineB->Render();

    SetBlendMode(0, 255);
    DrawImage(136, 56, run.pictures.fieldBackImage, 1);
    RenderBlocks();
    SetBlendMode(0, 255);
    DrawImage(136, 56, run.pictures.fieldFrameImage, 1);

    if (selectionShown) DrawImage(selectionX, selectionY, selectedImage, 1);
    for (const Sprite* s : effects) s->Render();
    for (const VanishParticle::Pose& pose : particlePoses) VanishParticle::Render(pose);
    if (gameOverSign) RenderGameOverShow();
}

// Reads the cells in place rather than through CellAt's copies: this runs
// 56 times a frame.
void PlayScene::RenderBlocks() const {
    int columns = field->Columns();
    int rows = field->Rows();
    int lastAlpha = -1;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const FieldCell& c = field->board.At(column, row);
            int image = run.pictures.blockImages[c.color];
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

void PlayScene::RenderPause() const {
    SetBlendMode(0, 255);
    DrawImage(0, 0, pauseImage, 0);
    for (const auto& button : pauseButtons) button->Render();
}
