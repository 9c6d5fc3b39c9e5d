// What the play scene shows: the play screen, the pause screen and the
// game-over show with its rain of blocks and the special game's finale.
#include <cstdio>

#include "core/Data.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Vanish.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "play/FieldGeometry.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

// Where the selection frame was last drawn, so the tick sounds only when the
// frame moves to another group. Kept for the whole run.
int lastSelectionX = 0;
int lastSelectionY = 0;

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

void ResetSelectionMemory() {
    lastSelectionX = 0;
    lastSelectionY = 0;
}

int PlayScene::Draw() {
    SetBlendMode(0, 255);
    DrawImage(0, 0, theCache->Get(theSaveData->endingOneSeen == 0 ? "back00.dat" : "back01.dat", kImage), 0);
    DrawImage(50, 114, gaugeFrameImage, 1);

    int hMain = mainGauge * kGaugeHeight / kGaugeFull;
    int hSub = subGauge * kGaugeHeight / kGaugeFull;
    DrawRectangle(63, kGaugeBottom, 75, kGaugeBottom - hMain, MainGaugeColor(), 1);
    DrawRectangle(90, kGaugeBottom, 97, kGaugeBottom - hSub, SubGaugeColor(), 1);

    DrawImage(480, 20, scoreFrameImage, 1);
    DrawImage(500, 42, rankLevelImage, 1);
    char text[16];
    FormatNumber(text, level, 1);
    DrawNumber(570, 30, text, 0, 1.0);
    FormatNumber(text, score, 8);
    DrawNumber(500, 100, text, 0, 1.0);

    chainCounter->ShowChain(chain);
    heroineA->Draw();
    heroineB->Draw();

    SetBlendMode(0, 255);
    DrawImage(136, 56, fieldBackImage, 1);
    DrawBlocks();
    SetBlendMode(0, 255);
    DrawImage(136, 56, fieldFrameImage, 1);

    DrawSelection();
    DrawEffects();
    if (gameOverSign) DrawGameOverShow();
    return 1;
}

// Reads the cells in place rather than through CellAt's copies: this runs
// 56 times a frame, and the replay tool lives on its speed.
void PlayScene::DrawBlocks() {
    int columns = field->GetWidth();
    int rows = field->GetHeight();
    int lastAlpha = -1;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const FieldCell& c = field->board.At(column, row);
            int image = blockImages[c.color];
            if (image == -1) continue;  // a picture never loaded draws nothing (the replay tool loads none)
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

void PlayScene::DrawSelection() {
    int column = 0;
    int row = 0;
    int hover = GetHoverGroup(column, row);
    if (mainGauge <= 0) return;  // no frame once the time is up
    int px = 147 + kCellSize * column;
    int py = 67 + kCellSize * row;
    if (hover == 1) {
        DrawImage(px, py, selectedImage, 1);
        if (px != lastSelectionX || py != lastSelectionY) PlaySound("swit020.wav");
    }
    lastSelectionX = px;
    lastSelectionY = py;
}

void PlayScene::DrawEffects() {
    size_t kept = 0;
    for (size_t i = 0; i < effects.size(); ++i) {
        Sprite* s = effects[i];
        s->Draw();
        if (s->life <= 0)
            delete s;
        else
            effects[kept++] = s;
    }
    effects.resize(kept);

    // A particle linked twice is drawn (and moved) twice; each link goes on its own.
    kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        VanishParticle* p = particles[i];
        p->Draw();
        if (p->life > 0) particles[kept++] = p;
    }
    particles.resize(kept);
}

void PlayScene::DrawGameOverShow() {
    if (specialGame) gameOverSign->Draw();
    for (int i = 0; i < rainCount; ++i) rainBlocks[i]->Draw();
    if (!specialGame) gameOverSign->Draw();

    if (150 < finaleFrames && finaleFrames < 300) DrawRectangle(0, 0, 640, 480, MakeColor(0, 0, 0), 1);

    if (!specialGame || finaleFrames > 500) {
        if (ShowTakesClick()) {
            // TRANSLATORS: bottom right of the game-over show; fits in 118 pixels
            const std::string sign = Tr("クリックで次へ");
            DrawPlainText(520, 452, sign.c_str(), MakeColor(255, 255, 255), MakeColor(0, 0, 0));
        }
        if (theInput->leftPressed && ShowTakesClick()) FinishGame();
    } else if (rainCount > 700) {
        SpecialFinale();
    }
}

// Once a successor is named (R this frame) the game is already left.
bool PlayScene::ShowTakesClick() const {
    return (!specialGame || finaleFrames > 500) && rainCount > 30 && nextScene == nullptr;
}

int PlayScene::DrawPause() {
    SetBlendMode(0, 255);
    const char* name = theSaveData->specialGamePlayed == 1 && theSaveData->endingOneSeen == 0 ? "back_pause02.dat"
                                                                                              : "back_pause01.dat";
    DrawImage(0, 0, theCache->Get(name, kImage), 0);
    return 1;
}

int PlayScene::StateGameOver() {
    if (finaleDone) {
        ++finaleFrames;
        return 1;
    }

    int picture = -1;
    if (specialGame) {
        picture = RandomInt(2) + 8;
    } else {
        int b = RandomInt(300);
        if (b < rainCount)
            picture = -1;
        else if (rainCount == 300 && theSaveData->endingOneSeen == 0)
            picture = RandomInt(2) + 8;
        else if (level >= 100)
            picture = 7;
        else
            picture = RandomInt(ColorCount() - 1) + 2;
    }
    if (picture < 0 || rainCount >= kRainBlockCount) return 1;

    ImageButton* block = rainBlocks[rainCount];
    int y0 = RandomInt(100) - 200;
    int x0 = RandomInt(640);
    block->Init(x0, y0, blockImages[picture], blockImages[picture], 1.0);
    block->ay = 0.8;
    block->SetTarget(block->x, RandomInt(640));
    block->lifeFrozen = 1;
    ++rainCount;
    return 1;
}

int PlayScene::SpecialFinale() {
    if (finaleDone) return 1;
    StopMusicFile();
    PlaySound("kya.wav");
    for (int i = 0; i < rainCount; ++i) {
        ImageButton* block = rainBlocks[i];
        block->SetTarget(block->x, 1000.0);
        block->delay = RandomInt(30);
        block->vy = 5.0;
        block->ay = 1.5;
    }
    gameOverSign->vy = 5.0;
    gameOverSign->ay = 1.5;
    heroineA->Init((int)heroineA->homeX, (int)heroineA->homeY, playNel2Image, 0, 1.0);
    heroineB->Init((int)heroineB->homeX, (int)heroineB->homeY, playOrka2Image, 0, 1.0);
    heroineB->vx = 1.5;
    heroineB->vy = 0.8;
    heroineA->delay = 200;
    heroineA->vx = 1.5;
    heroineA->vy = 0.8;
    finaleDone = 1;
    return 1;
}
