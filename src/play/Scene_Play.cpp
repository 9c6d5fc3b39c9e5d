// The play scene's logic: set-up, the frame, the six state handlers, lines,
// gauges and levels.
#include "play/Scene_Play.h"

#include <algorithm>
#include <cstdint>

#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Prompt.h"
#include "objects/Obj_Vanish.h"
#include "objects/Obj_Words.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "play/FieldGeometry.h"
#include "play/PlaySettings.h"

namespace {

// The vanish picture of each ordinary colour (2..7).
const char* const kVanishImages[8] = {
    nullptr, nullptr, "vanish_bl.dat", "vanish_r.dat", "vanish_br.dat", "vanish_w.dat", "vanish_y.dat", "vanish_gr.dat",
};

}  // namespace

PlayScene::PlayScene(RunState& run)
    : Scene(run), show(run), memory(run.Memory<PlaySceneMemory>()), particlePool(run.Memory<ParticlePool>()) {}

PlayScene::~PlayScene() {
    run->platform->DeleteImage(selectedImage);
    particlePool.Destroy();
    particles.clear();
}

void PlayScene::PlaySound(const char* name) { run->platform->PlaySoundEffect(run->cache->Get(name, kSound), 1, 1); }

// A scene named earlier in the same frame (R released as the game-over click
// lands) is dropped by the hand-over, not leaked.
void PlayScene::GoToTitle() { HandOver(SceneId::Title); }

int PlayScene::Initialize() {
    field = std::make_unique<Field>(run->random);
    // A replay carries the flag it was recorded with; the save may have changed since.
    const int endingOneSeen = run->input && run->input->playingBack ? run->input->PlaybackEndingOneSeen()
                              : run->saveData                       ? run->saveData->endingOneSeen
                                                                    : 0;
    field->Init(7, 8, endingOneSeen);
    selectedImage = run->platform->LoadImageFile("grp\\selected.dat");
    field->colorCount = kColorCount;
    field->CollapseStep();

    chainCounter = std::make_unique<ChainCounter>(*run);
    chainCounter->Init(520, 170, 0);

    int seen = run->saveData->endingOneSeen;
    int special = run->saveData->specialGamePlayed;
    heroineA = std::make_unique<ImageButton>(*run);
    heroineA->Init(490, (seen == 0 && special == 1) ? 1000 : 280, run->pictures.playNelImage, 0, 1.0);
    heroineB = std::make_unique<ImageButton>(*run);
    heroineB->Init(180, (seen == 1 || special == 1) ? 1000 : 150, run->pictures.playOrkaImage, 0, 1.0);
    // Chosen now: the special game's own result sets its flag during the show.
    pausePicture = special == 1 && seen == 0 ? "back_pause02.dat" : "back_pause01.dat";

    rules.Start();
    const GaugeColors& colors = ReadGaugeColors(*run);
    mainGaugeColor = colors.main;
    subGaugeColor = colors.sub;

    run->cache->Get("decide10.wav", kSound);
    run->cache->Get("quiz1.wav", kSound);
    run->cache->Get("se05.wav", kSound);
    run->cache->Get("se04.wav", kSound);
    run->cache->Get("waterdrop2.mp3", kSound);
    run->cache->Get("decide1.wav", kSound);
    run->platform->SetSoundVolume(8600, run->cache->Get("swit020.wav", kSound));

    particlePool.Create(*run, 100);

    if (seen == 0 && special == 0 && run->saveData->gamesPlayed > 11) {
        rules.specialGame = 1;
        run->cache->Get("kya.wav", kSound);
    }
    run->platform->SetFileDropEnabled(0);

    // Room enough that a busy cascade does not grow the lists mid-game.
    effects.reserve(64);
    particles.reserve(256);
    particlePoses.reserve(256);
    vanishList.reserve(64);
    return 1;
}

int PlayScene::Update() {
    rules.TakeStall(run->input->stallMs, run->input->FrameNumber());

    int rDown = run->platform->IsActionDown(Action::Back) == 1 ? 1 : 0;
    if (memory.rKeyWasDown && !rDown && run->platform->IsWindowActive() != 0) {
        run->input->StopRecording();
        run->platform->GameFiles().RemoveGameFile(kTempRecording);
        GoToTitle();
    }
    memory.rKeyWasDown = rDown;

    int pDown = run->platform->IsActionDown(Action::Pause) == 1 ? 1 : 0;
    int toggle = memory.pKeyWasDown && !pDown;
    memory.pKeyWasDown = pDown;

    // Leaving the window pauses a game being played, as P does.
    const int active = run->platform->IsWindowActive() != 0 ? 1 : 0;
    const int focusLost =
        windowWasActive && !active && rules.state != kStateGameOver && PauseOnFocusLoss(run->platform->GameFiles());
    windowWasActive = active;
    // Escape pauses too: one key press must not end a game in progress.
    const int escapeDown = active && run->platform->IsKeyDown(kKeyEscape) == 1 ? 1 : 0;
    const int escape = escapeDown && !memory.escapeKeyWasDown && HandlesEscape();
    memory.escapeKeyWasDown = escapeDown;

    stepPending = false;
    if (!paused) {
        if ((toggle || focusLost || escape) && !run->input->playingBack) {
            PlaySound("waterdrop2.mp3");
            paused = 1;
            run->input->recordingPaused = 1;
        }
        if (memory.flashShown == 0 && flashFrames > 0) {
            heroineA->Init((int)heroineA->homeX, (int)heroineA->homeY, run->pictures.playNel3Image, 0, 1.0);
            memory.flashShown = 1;
        }
        if (memory.flashShown == 1 && flashFrames <= 0) {
            heroineA->Init((int)heroineA->homeX, (int)heroineA->homeY, run->pictures.playNelImage, 0, 1.0);
            memory.flashShown = 0;
        }
        if (flashFrames > 0) --flashFrames;

        pauseShown = false;
        // What only the screen shows moves only where a screen may be shown.
        if (run->flags.presentation) {
            if (!run->flags.farFromShown)
                backgroundImage =
                    run->cache->Get(run->saveData->endingOneSeen == 0 ? "back00.dat" : "back01.dat", kImage);
            chainCounter->ShowChain(rules.chain);
            heroineA->Update();
            heroineB->Update();
            UpdateSelection();
            UpdateEffects();
        }
        if (show.Started()) UpdateGameOverShow();
        if (run->flags.presentation) UpdateWords();
        stepPending = true;
        return 1;
    }

    if (escape) return 0;  // asked twice: the program ends
    const PauseChoice choice = UpdatePauseButtons();
    if (choice == PauseChoice::Quit) return 0;
    if (choice == PauseChoice::Title) {
        run->input->StopRecording();
        run->platform->GameFiles().RemoveGameFile(kTempRecording);
        GoToTitle();
    }
    // The click that resumes is no press in the game: the button is still
    // down on the next recorded frame.
    if (toggle || choice == PauseChoice::Resume) {
        PlaySound("waterdrop2.mp3");
        paused = 0;
        run->input->recordingPaused = 0;
    }
    pauseShown = true;
    pauseImage = run->cache->Get(pausePicture, kImage);
    return 1;
}

int PlayScene::LateUpdate() {
    if (stepPending) {
        stepPending = false;
        std::erase_if(effects, [](const std::unique_ptr<Sprite>& s) { return s->life <= 0; });
        switch (rules.state) {
            case kStateStart:
                StateStart();
                break;
            case kStateWaitInput:
                StateWaitInput();
                break;
            case kStateRotating:
                StateRotating();
                break;
            case kStateVanishing:
                StateVanishing();
                break;
            case kStateFalling:
                StateFalling();
                break;
            case kStateGameOver:
                StateGameOver();
                break;
            default:
                break;
        }
    }
    return 1;
}

void PlayScene::UpdateSelection() {
    int column = 0;
    int row = 0;
    int hover = GetHoverGroup(column, row);
    selectionShown = false;
    if (rules.mainGauge <= 0) return;  // no frame once the time is up
    int px = 147 + kCellSize * column;
    int py = 67 + kCellSize * row;
    if (hover == 1) {
        selectionShown = true;
        if (px != memory.lastSelectionX || py != memory.lastSelectionY) PlaySound("swit020.wav");
    }
    selectionX = memory.lastSelectionX = px;
    selectionY = memory.lastSelectionY = py;
}

// An effect that runs out is still shown in its last frame: LateUpdate
// removes it. Far before the shown frame every effect of now is gone by
// then, but a particle started again later still moves once for each of its
// links: there particles only count their lives.
void PlayScene::UpdateEffects() {
    const bool far = run->flags.farFromShown;
    if (far)
        effects.clear();
    else
        for (auto& s : effects) s->Update();

    // A particle linked twice moves twice; each link goes on its own.
    particlePoses.clear();
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        VanishParticle* p = particles[i];
        if (far)
            p->Age();
        else
            particlePoses.push_back(p->Advance());
        if (p->life > 0) particles[kept++] = p;
    }
    particles.resize(kept);
}

bool PlayScene::HandlesEscape() const {
    return rules.state != kStateGameOver && !(run->input && run->input->playingBack);
}

PlayScene::PauseChoice PlayScene::UpdatePauseButtons() {
    if (pauseButtons.empty()) {
        const char* const names[3][2] = {{"pause_resume.dat", "pause_resume_on.dat"},
                                         {"pause_title.dat", "pause_title_on.dat"},
                                         {"pause_quit.dat", "pause_quit_on.dat"}};
        for (int i = 0; i < 3; ++i) {
            pauseButtons.push_back(std::make_unique<ImageButton>(*run));
            pauseButtons.back()->Setup(kPauseButtonLeft + kPauseButtonStep * i, kPauseButtonTop, names[i][0],
                                       names[i][1], 1.0);
        }
    }
    bool overAny = false;
    for (auto& button : pauseButtons) {
        button->Update();
        overAny = overAny || button->hovered;
    }
    if (pauseButtons[2]->pressed) return PauseChoice::Quit;
    if (pauseButtons[1]->pressed) return PauseChoice::Title;
    // A click anywhere else goes on too.
    if (pauseButtons[0]->pressed || (run->input->leftPressed && !overAny)) return PauseChoice::Resume;
    return PauseChoice::None;
}

int PlayScene::GetHoverGroup(int& column, int& row) const {
    // Half a cell off: a group is named by the cell nearest its centre.
    column = (run->input->mouseX - (kFieldLeft - kCellSize / 2)) / kCellSize - 1;
    row = (run->input->mouseY - (kFieldTop - kCellSize / 2)) / kCellSize - 1;
    return column >= 0 && column <= field->Columns() - 2 && row >= 0 && row <= field->Rows() - 2 ? 1 : 0;
}

void PlayScene::SteeringTargets(std::vector<SteeringTarget>& out) {
    if (paused) {
        for (const auto& b : pauseButtons) out.push_back({(int)b->homeX, (int)b->homeY, b->GetWidth(), b->GetHeight()});
        return;
    }
    if (!field) return;
    const int columns = field->Columns() - 1, rows = field->Rows() - 1;
    // Where GetHoverGroup names a group: a cell's square centred on the corner its four cells share.
    auto group = [](int column, int row) {
        return SteeringTarget{kFieldLeft + kCellSize * column + kCellSize / 2,
                              kFieldTop + kCellSize * row + kCellSize / 2, kCellSize, kCellSize};
    };
    out.push_back(group((columns - 1) / 2, rows / 2));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) out.push_back(group(column, row));
}

int PlayScene::GetClick(int& column, int& row) const {
    if (GetHoverGroup(column, row) == 0) return 0;
    if (run->input->leftPressed) return 1;
    if (run->input->rightPressed) return 2;
    return 0;
}

int PlayScene::StateStart() {
    rules.state = kStateFalling;
    return 1;
}

int PlayScene::StateWaitInput() {
    TickGauge();
    if (rules.state == kStateGameOver) return 1;
    int column = 0;
    int row = 0;
    int click = GetClick(column, row);
    if (click == 1 || click == 2) {
        rules.Turn(column, row, click, run->input->FrameNumber());
        field->Rotate(column, row, click);
        PlaySound("se05.wav");
    }
    return 1;
}

int PlayScene::StateRotating() {
    TickGauge();
    if (rules.state == kStateGameOver) return 1;
    if (field->StepSlides() == 1) {
        DropBottomRow();
        if (CheckVanish() != 0) {
            PlaySound("se04.wav");
            rules.state = kStateVanishing;
        } else {
            rules.state = kStateFalling;
        }
    }
    return 1;
}

int PlayScene::StateVanishing() {
    if (field->StepVanish() != 1) return 1;
    field->CollapseStep();
    rules.state = kStateFalling;
    if (rules.RaiseLevel()) {
        PlaySound("quiz1.wav");
        field->colorCount = kColorCount;
    }
    return 1;
}

int PlayScene::StateFalling() {
    if (field->StepFall() != 1) return 1;
    if (field->CollapseStep() == 0) return 1;
    if (CheckVanish() != 0) {
        PlaySound("se04.wav");
        rules.state = kStateVanishing;
    } else {
        rules.AwaitTurn();
    }
    return 1;
}

int PlayScene::CheckVanish() {
    int gain = 0;
    int meanColumn = 0;
    int meanRow = 0;
    vanishList.clear();
    int found = field->FindLines(gain, rules.chain, rules.level, meanColumn, meanRow, vanishList);
    rules.AddScore(gain);
    if (found == 0) return 0;

    const bool shown = run->flags.presentation;
    const bool made = shown && !run->flags.farFromShown;
    if (made) {
        auto popup = std::make_unique<ScorePopup>(*run);
        popup->Init(kFieldLeft + kCellSize * meanColumn, kFieldTop + kCellSize * meanRow, gain);
        effects.push_back(std::move(popup));
    }

    // The particles draw from the generator whether or not they are shown.
    for (const VanishRecord& r : vanishList) {
        const char* name = r.color >= 2 && r.color <= 7 ? kVanishImages[r.color] : kVanishImages[2];
        const int image = made ? run->cache->Get(name, kImage) : -1;
        for (int k = 0; k < 6; ++k) {
            VanishParticle* p = particlePool.Next();
            p->Init(run->random, kFieldLeft + kCellSize / 2 + kCellSize * r.column,
                    kFieldTop - kCellSize / 2 + kCellSize * r.row, image);
            if (shown) particles.push_back(p);
        }
    }

    if (rules.CountLines(found)) {
        PlaySound(rules.chain < 10 ? "decide10.wav" : "decide1.wav");
        flashFrames = 60;
    }
    return found;
}

int PlayScene::DropBottomRow() {
    int rows = field->Rows();
    for (int column = 0; column < field->Columns(); ++column) {
        int color = field->TakeBottomCell(column);
        if (color != 0 && run->flags.presentation && !run->flags.farFromShown) {
            auto block = std::make_unique<BlockSprite>(*run);
            block->Init(kFieldLeft + kCellSize * column, kFieldTop + kCellSize * (rows - 1), color);
            effects.push_back(std::move(block));
        }
    }
    return 1;
}

int PlayScene::TickGauge() {
    if (!rules.TickGauges()) return 1;

    show.Start(*run, rules.specialGame);
    run->platform->PlayMusicFile(run->flags.useMidi ? "bgm\\tamhe01.mid" : "bgm\\tamsi04.mp3", 3);
    run->input->StopRecording();
    // An earlier game's answer is not this one's; the taker says when this game is on its way.
    run->Memory<BoardAnswer>() = BoardAnswer{};
    // A game played back only ends; one played here is kept now, unless R left it this frame.
    if (run->input->CloseReplay() != 0) {
        resultSettled = true;
        if (!showAfterReplay) GoToTitle();
    } else if (nextScene == nullptr) {
        KeepResult();
    }
    return 1;
}
