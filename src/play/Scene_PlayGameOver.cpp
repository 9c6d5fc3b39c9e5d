// The play scene at its game over: the show stepped, the special game's
// finale, the finished game kept, and the click that leaves.
#include <string>

#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "objects/ImageButton.h"
#include "play/KeptGame.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

void PlayScene::UpdateGameOverShow() {
    const GameOverShow::Step step = show.Update(*run, nextScene != nullptr);
    if (step == GameOverShow::Step::Leave) FinishGame();
    if (step == GameOverShow::Step::Finale) SpecialFinale();
}

// Once a successor is named (R this frame) the game is already left.
bool PlayScene::ShowTakesClick() const { return show.TakesClick(nextScene != nullptr); }

int PlayScene::StateGameOver() {
    show.Rain(*run, rules.level);
    return 1;
}

int PlayScene::SpecialFinale() {
    heroineA->Init((int)heroineA->homeX, (int)heroineA->homeY, run->pictures.playNel2Image, 0, 1.0);
    heroineB->Init((int)heroineB->homeX, (int)heroineB->homeY, run->pictures.playOrka2Image, 0, 1.0);
    heroineB->vx = 1.5;
    heroineB->vy = 0.8;
    heroineA->delay = 200;
    heroineA->vx = 1.5;
    heroineA->vy = 0.8;
    return 1;
}

// Kept at the game over, not at the click that leaves the show, so that a
// quit, a crash or a power cut during the show cannot lose the game.
int PlayScene::KeepResult() {
    if (resultSettled) return 1;
    resultSettled = true;
    const SavedResult result = RecordResult(*run->saveData, rules);
    show.Keep(result.place);

    // A board wants every finished game: the replay is written, handed over,
    // and then kept only as the settings say.
    const int keep = ShouldSaveReplay(run->platform->GameFiles(), result.ranked, rules.score);
    const FinishedGameHook& hook = run->Memory<FinishedGameHook>();
    const bool handOver = hook.take && !run->input->playingBack;
    if (keep || handOver) {
        const std::string saved = WriteReplay(*run->input, rules);
        if (handOver) QueueUpload(run->platform->GameFiles(), hook, saved);
        if (!keep) DropReplay(run->platform->GameFiles(), saved);
    } else {
        // Closed first, as writing the replay closes it: Windows removes no open file.
        run->input->StopRecording();
        DropReplay(run->platform->GameFiles(), kTempRecording);
    }
    // Only a game played here: one played back never reaches this.
    if (!run->input->playingBack)
        KeepFinishedGame(*run, rules.score, rules.maxChain, rules.level, run->input->FrameNumber());
    // The save last: once it holds the game, the replay and the upload are on the disk too.
    run->saveData->Write(run->platform->GameFiles());
    return 1;
}

int PlayScene::FinishGame() {
    KeepResult();
    SceneArgs args;
    args.score = rules.score;
    HandOver(SceneId::Ending, args);
    return 1;
}
