/*
 * Prepares the run's input for playback or for a new recording, then has the play scene made. The
 * input must be ready first, because opening a replay or starting a recording settles the seed the
 * game is played with. Callers with a scene hand over from it; the others receive the new scene,
 * or nullptr when a replay is refused.
 */
#include "core/GameStart.h"

#include "core/InputState.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "core/Scene.h"

namespace {

bool OpenInput(RunState& run, const char* nativePath) {
    InputState& input = *run.input;
    // Reset closes the player and clears playingBack, so it has to come before OpenReplay;
    // afterwards it would end the playback just opened.
    input.Reset();
    if (nativePath) return input.OpenReplay(nativePath) != 0;
    input.StartRecording(run.saveData && run.saveData->endingOneSeen ? 1 : 0);
    return true;
}

void OpenSeededInput(RunState& run, int seed) {
    run.input->Reset();
    run.input->StartRecording(run.saveData && run.saveData->endingOneSeen ? 1 : 0, seed);
}

}  // namespace

// A game named earlier in the same frame goes first, with the particle pool
// it made, and only then is this one made (Scene::HandOver).
bool StartGame(RunState& run, Scene& from, const char* nativePath) {
    return OpenInput(run, nativePath) && from.HandOver(SceneId::Play);
}

bool StartSeededGame(RunState& run, Scene& from, int seed) {
    OpenSeededInput(run, seed);
    return from.HandOver(SceneId::Play);
}

std::unique_ptr<Scene> StartGameScene(RunState& run, const char* nativePath) {
    return OpenInput(run, nativePath) ? run.MakeScene(SceneId::Play) : nullptr;
}

std::unique_ptr<Scene> StartSeededGameScene(RunState& run, int seed) {
    OpenSeededInput(run, seed);
    return run.MakeScene(SceneId::Play);
}

std::unique_ptr<Scene> StartReplay(RunState& run, const uint8_t* bytes, size_t size) {
    run.input->Reset();
    if (!run.input->OpenReplayBytes(bytes, size)) return nullptr;
    return run.MakeScene(SceneId::Play);
}
