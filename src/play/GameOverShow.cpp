#include "play/GameOverShow.h"

#include <algorithm>

#include "core/FinishedGame.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Prompt.h"
#include "objects/Obj_Words.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "play/PlayRules.h"
#include "play/PlayWords.h"

namespace {

constexpr int kShowWordsFrom = 50;  // the sign has landed by then
// Gentler effects: a dark veil fades in over two seconds where the rain would fall,
constexpr int kVeilFrames = 80;
constexpr int kVeilAlpha = 150;
// and the finale's black comes and goes over a second.
constexpr int kFinaleFadeFrames = 40;

}  // namespace

GameOverShow::GameOverShow(RunState& run) {
    rainBlocks.reserve(kRainBlockCount);
    for (int i = 0; i < kRainBlockCount; ++i) rainBlocks.push_back(std::make_unique<ImageButton>(run));
}

GameOverShow::~GameOverShow() = default;

void GameOverShow::Start(RunState& run, int special) {
    specialGame = special;
    gentle = run.flags.gentleEffects;
    sign = std::make_unique<ImageButton>(run);
    sign->Setup(100, -500, "gameover.dat", nullptr, 1.0);
    sign->ay = 0.7;
    sign->SetTarget(sign->homeX, 200.0);
}

// Runs where the show used to be drawn: after the frame's moves, before the
// state step.
GameOverShow::Step GameOverShow::Update(RunState& run, bool gameLeft) {
    if (specialGame) sign->Update();
    for (int i = 0; i < rainCount; ++i) rainBlocks[i]->Update();
    if (!specialGame) sign->Update();

    ++showFrames;
    promptShown = false;
    finishedThisFrame = false;
    if (!specialGame || finaleFrames > 500) {
        promptShown = TakesClick(gameLeft);
        if (promptShown && !nextPrompt && run.flags.presentation)
            nextPrompt = std::make_unique<NextPrompt>(*run.platform);
        if (promptShown) ++promptFrames;
        if (run.input->leftPressed && promptShown) {
            finishedThisFrame = true;
            return Step::Leave;
        }
    } else if (rainCount > 700 && !finaleDone) {
        StartFinale(run);
        return Step::Finale;
    }
    return Step::None;
}

bool GameOverShow::TakesClick(bool gameLeft) const {
    return (!specialGame || finaleFrames > 500) && rainCount > 30 && !gameLeft;
}

void GameOverShow::Rain(RunState& run, int level) {
    if (finaleDone) {
        ++finaleFrames;
        return;
    }

    Random& random = run.random;
    int picture = -1;
    if (specialGame) {
        picture = random.RandomInt(2) + 8;
    } else {
        int b = random.RandomInt(300);
        if (b < rainCount)
            picture = -1;
        else if (rainCount == 300 && run.saveData->endingOneSeen == 0)
            picture = random.RandomInt(2) + 8;
        else if (level >= 100)
            picture = 7;
        else
            picture = random.RandomInt(kColorCount - 1) + 2;
    }
    if (picture < 0 || rainCount >= kRainBlockCount) return;

    ImageButton& block = *rainBlocks[rainCount];
    int y0 = random.RandomInt(100) - 200;
    int x0 = random.RandomInt(640);
    block.Init(x0, y0, run.pictures.blockImages[picture], run.pictures.blockImages[picture], 1.0);
    block.ay = 0.8;
    block.SetTarget(block.x, random.RandomInt(640));
    block.lifeFrozen = 1;
    ++rainCount;
}

void GameOverShow::StartFinale(RunState& run) {
    run.platform->StopMusicFile();
    run.platform->PlaySoundEffect(run.cache->Get("kya.wav", kSound), 1, 1);
    for (int i = 0; i < rainCount; ++i) {
        ImageButton& block = *rainBlocks[i];
        block.SetTarget(block.x, 1000.0);
        block.delay = run.random.RandomInt(30);
        block.vy = 5.0;
        block.ay = 1.5;
    }
    sign->vy = 5.0;
    sign->ay = 1.5;
    finaleDone = 1;
}

void GameOverShow::Keep(int place) {
    kept = true;
    rankingPlace = place;
}

void GameOverShow::MakeWords(Platform& platform) {
    headlineWords = std::make_unique<EdgedWords>(platform, 30, 3, false);
    lineWords = std::make_unique<EdgedWords>(platform, 22, 3, false);
    smallWords = std::make_unique<EdgedWords>(platform, 14, 2, false);
}

void GameOverShow::UpdateWords(RunState& run) {
    if (!kept) return;
    placeText.clear();
    newRecordText.clear();
    // TRANSLATORS: on the game-over show when the score takes the first place in the ranking; fits in 210 pixels as measured (drawn at 30)
    if (rankingPlace == 1) newRecordText = run.platform->GameLanguage().Tr("新記録！");
    // TRANSLATORS: on the game-over show, the place the game takes in the ranking (1 to 6); fits in 290 pixels as measured (drawn at 22)
    if (rankingPlace > 0)
        placeText = playwords::Formatted(run.platform->GameLanguage().Tr("ランキング %d位"), rankingPlace);
    const BoardAnswer& answer = run.Memory<BoardAnswer>();
    // TRANSLATORS: on the game-over show and the ending, while the score board has not answered yet; fits in 450 pixels as measured (drawn at 14)
    boardText = answer.state == BoardAnswer::Sending ? run.platform->GameLanguage().Tr("スコアボードに送っています…")
                : answer.state == BoardAnswer::Answered ? answer.line
                                                        : std::string();
}

void GameOverShow::Render(Canvas& canvas) const {
    if (gentle) {
        // The rain falls unseen: its blocks move and draw as ever, only a veil shows.
        canvas.SetBlendMode(1, std::min(showFrames, kVeilFrames) * kVeilAlpha / kVeilFrames);
        canvas.DrawRectangle(0, 0, 640, 480, MakeColor(32, 8, 20), 1);
        canvas.SetBlendMode(0, 255);
        sign->Render(canvas);
    } else {
        if (specialGame) sign->Render(canvas);
        for (int i = 0; i < rainCount; ++i) rainBlocks[i]->Render(canvas);
        if (!specialGame) sign->Render(canvas);
    }

    RenderWords(canvas);
    if (const int alpha = FinaleBlackAlpha(); alpha > 0) {
        if (gentle) canvas.SetBlendMode(1, alpha);
        canvas.DrawRectangle(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
        if (gentle) canvas.SetBlendMode(0, 255);
    }

    // Over the rain and the sign, the last thing the show draws.
    if (promptShown && nextPrompt) nextPrompt->Render(canvas, promptFrames - 1, gentle);
    // The click's frame shows the cleared screen the ending starts from.
    if (finishedThisFrame) canvas.ClearScreen();
}

int GameOverShow::FinaleBlackAlpha() const {
    const int f = finaleFrames;
    if (!gentle) return 150 < f && f < 300 ? 255 : 0;
    if (f <= 150 - kFinaleFadeFrames || f >= 300 + kFinaleFadeFrames) return 0;
    if (f <= 150) return (f - (150 - kFinaleFadeFrames)) * 255 / kFinaleFadeFrames;
    if (f >= 300) return (300 + kFinaleFadeFrames - f) * 255 / kFinaleFadeFrames;
    return 255;
}

void GameOverShow::RenderWords(Canvas& canvas) const {
    using namespace playwords;
    if (!kept || !lineWords || showFrames < kShowWordsFrom || finaleDone) return;
    const int alpha = WordsAlpha(showFrames - kShowWordsFrom, 0);
    // A shade under the words, so that they read over the rain.
    const int bottom =
        304 + (newRecordText.empty() ? 0 : 38) + (placeText.empty() ? 0 : 30) + (boardText.empty() ? 0 : 22);
    if (bottom > 304) {
        canvas.SetBlendMode(1, alpha * 3 / 5);
        canvas.DrawRectangle(120, 298, 520, bottom + 4, MakeColor(32, 8, 20), 1);
        canvas.SetBlendMode(0, 255);
    }
    int y = 304;
    if (!newRecordText.empty()) {
        headlineWords->DrawCentred(canvas, 320, y, newRecordText.c_str(), kGoldColor, kGoldEdge, alpha);
        y += 38;
    }
    if (!placeText.empty()) {
        lineWords->DrawCentred(canvas, 320, y, placeText.c_str(), kWordsColor, kWordsEdge, alpha);
        y += 30;
    }
    if (!boardText.empty()) smallWords->DrawCentred(canvas, 320, y, boardText.c_str(), kWordsColor, kWordsEdge, alpha);
}
