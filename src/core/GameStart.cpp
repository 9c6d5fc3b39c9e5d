#include "core/GameStart.h"

#include "core/InputState.h"
#include "core/Scene.h"
#include "core/SceneFactory.h"

Scene* StartGame(Scene* from, const char* nativePath) {
    theInput->Reset();
    if (nativePath) {
        if (!theInput->OpenReplay(nativePath)) return nullptr;
    } else {
        theInput->StartRecording();
    }
    Scene* play = MakeScene(SceneId::Play);
    if (!play) return nullptr;
    // Handed over before it is initialised: a game named earlier in the same
    // frame goes first, with the particle pool it made.
    if (from) from->HandOver(play);
    play->Initialize();
    return play;
}
