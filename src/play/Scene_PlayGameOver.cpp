// The play scene's game-over show: the sign and the rain of blocks, the
// special game's finale, the finished game kept, and the click that leaves.
#include <string>
#include <vector>

#include "core/FinishedGame.h"
#include "core/ReplayFormat.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Prompt.h"
#include "platform/Platform.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

// Runs where the show used to be drawn: after the frame's moves, before the
// state step.
void PlayScene::UpdateGameOverShow() {
    if (specialGame) gameOverSign->Update();
    for (int i = 0; i < rainCount; ++i) rainBlocks[i]->Update();
    if (!specialGame) gameOverSign->Update();

    ++showFrames;
    promptShown = false;
    finishedThisFrame = false;
    if (!specialGame || finaleFrames > 500) {
        promptShown = ShowTakesClick();
        if (promptShown && !nextPrompt && run->flags.presentation)
            nextPrompt = std::make_unique<NextPrompt>(*run->platform);
        if (promptShown) ++promptFrames;
        if (run->input->leftPressed && ShowTakesClick()) {
            FinishGame();
            finishedThisFrame = true;
        }
    } else if (rainCount > 700) {
        SpecialFinale();
    }
}

void PlayScene::RenderGameOverShow(Canvas& canvas) const {
    if (specialGame) gameOverSign->Render(canvas);
    for (int i = 0; i < rainCount; ++i) rainBlocks[i]->Render(canvas);
    if (!specialGame) gameOverSign->Render(canvas);

    RenderShowWords(canvas);
    if (150 < finaleFrames && finaleFrames < 300) DrawRectangle(0, 0, 640, 480, MakeColor(0, 0, 0), 1);

    // Over the rain and the sign, the last thing the show draws.
    if (promptShown && nextPrompt) nextPrompt->Render(canvas, promptFrames - 1);
    // The click's frame shows the cleared screen the ending starts from.
    if (finishedThisFrame) ClearScreen();
}

// Once a successor is named (R this frame) the game is already left.
bool PlayScene::ShowTakesClick() const {
    return (!specialGame || finaleFrames > 500) && rainCount > 30 && nextScene == nullptr;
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
        else if (rainCount == 300 && run->saveData->endingOneSeen == 0)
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
    block->Init(x0, y0, run->pictures.blockImages[picture], run->pictures.blockImages[picture], 1.0);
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
    heroineA->Init((int)heroineA->homeX, (int)heroineA->homeY, run->pictures.playNel2Image, 0, 1.0);
    heroineB->Init((int)heroineB->homeX, (int)heroineB->homeY, run->pictures.playOrka2Image, 0, 1.0);
    heroineB->vx = 1.5;
    heroineB->vy = 0.8;
    heroineA->delay = 200;
    heroineA->vx = 1.5;
    heroineA->vy = 0.8;
    finaleDone = 1;
    return 1;
}

// Kept at the game over, not at the click that leaves the show, so that a
// quit, a crash or a power cut during the show cannot lose the game.
int PlayScene::KeepResult() {
    if (resultSettled) return 1;
    resultSettled = true;
    if (specialGame) run->saveData->specialGamePlayed = 1;
    run->saveData->gamesPlayed += 1;
    RankingRecord entry;
    entry.score = score;
    entry.maxChain = maxChain;
    entry.level = level;
    rankingPlace = run->saveData->RankingPlaceFor(score);
    keptHere = true;
    int ranked = run->saveData->InsertRanking(entry);

    // A board wants every finished game: the replay is written, handed over,
    // and then kept only as the settings say.
    const int keep = ShouldSaveReplay(ranked, score);
    const FinishedGameHook& hook = run->Memory<FinishedGameHook>();
    const bool handOver = hook.take && !run->input->playingBack;
    if (keep || handOver) {
        run->input->SaveReplay(score, maxChain, level);
        const std::string saved = run->input->SavedReplayPath();
        std::vector<uint8_t> bytes;
        std::string reason;
        if (handOver && !saved.empty() &&
            ReadReplayFileBytes(NativePath(saved.c_str()).c_str(), &bytes, &reason) == ReplayFault::None)
            hook.take(bytes);
        if (!keep && !saved.empty()) RemoveGameFile(saved.c_str());
    } else {
        RemoveGameFile(kTempRecording);
    }
    // The save last: once it holds the game, the replay and the upload are on the disk too.
    run->saveData->Write();
    return 1;
}

int PlayScene::FinishGame() {
    KeepResult();
    SceneArgs args;
    args.score = score;
    HandOver(SceneId::Ending, args);
    return 1;
}
