#include "core/GameStart.h"

#include "core/InputState.h"
#include "core/SaveData.h"
#include "core/Scene.h"
#include "core/SceneFactory.h"

Scene* StartGame(Scene* from, const char* nativePath) {
    theInput->Reset();
    if (nativePath) {
        if (!theInput->OpenReplay(nativePath)) return nullptr;
    } else {
        theInput->StartRecording(theSaveData && theSaveData->endingOneSeen ? 1 : 0);
    }
    Scene* play = MakeScene(SceneId::Play);
    if (!play) return nullptr;
    // Handed over before it is initialised: a game named earlier in the same
    // frame goes first, with the particle pool it made.
    if (from) from->HandOver(play);
    play->Initialize();
    return play;
}
