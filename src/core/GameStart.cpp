#include "core/GameStart.h"

#include "core/InputState.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "core/Scene.h"

namespace {

Scene* StartPlay(RunState& run, Scene* from) {
    Scene* play = run.MakeScene(SceneId::Play);
    if (!play) return nullptr;
    // Handed over before it is initialised: a game named earlier in the same
    // frame goes first, with the particle pool it made.
    if (from) from->HandOver(play);
    play->Initialize();
    return play;
}

}  // namespace

Scene* StartGame(RunState& run, Scene* from, const char* nativePath) {
    InputState& input = *run.input;
    input.Reset();
    if (nativePath) {
        if (!input.OpenReplay(nativePath)) return nullptr;
    } else {
        input.StartRecording(run.saveData && run.saveData->endingOneSeen ? 1 : 0);
    }
    return StartPlay(run, from);
}

Scene* StartSeededGame(RunState& run, Scene* from, int seed) {
    run.input->Reset();
    run.input->StartRecording(run.saveData && run.saveData->endingOneSeen ? 1 : 0, seed);
    return StartPlay(run, from);
}

Scene* StartReplay(RunState& run, const uint8_t* bytes, size_t size) {
    run.input->Reset();
    if (!run.input->OpenReplayBytes(bytes, size)) return nullptr;
    return StartPlay(run, nullptr);
}
