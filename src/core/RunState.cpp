/*
 * Builds and tears down the parts of one run, and turns scene ids into scenes through a table of
 * makers. Open notes in sharedImages which set it built, and Close goes by that note to decide
 * whether the save is written. The makers stay registered across both.
 */
#include "core/RunState.h"

#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "core/Scene.h"

RunState::RunState(Platform& platform) : platform(&platform), fatal(platform.GameLanguage()) {}

RunState::~RunState() { Close(); }

void RunState::Open(const RunStateParts& parts) {
    // A run still open is closed first, so a save it must write is on file before Read below.
    Close();
    open = true;
    sharedImages = parts.sharedImages;
    if (parts.sharedImages) {
        saveData = std::make_unique<SaveData>();
        saveData->Read(platform->GameFiles());
        if (parts.playPicturesLater) {
            pictures.LoadTitlePart(*platform);
        } else {
            pictures.Load(*platform);
        }
    } else if (parts.saveData) {
        saveData = std::make_unique<SaveData>();
        if (parts.readSave) saveData->Read(platform->GameFiles());
    }
    if (parts.input) input = std::make_unique<InputState>(*platform, random);
    if (parts.cache) cache = std::make_unique<ResourceCache>(*platform, &fatal);
}

void RunState::Close() {
    // After an explicit Close the destructor's call ends here, so the pictures are not released
    // twice.
    if (!open) return;
    open = false;
    if (sharedImages) {
        if (saveData) saveData->Write(platform->GameFiles());
        saveData = nullptr;
        pictures.Release(*platform);
    }
    input = nullptr;  // an unfinished recording stays as the temporary file
    cache = nullptr;
    saveData = nullptr;
}

void RunState::RegisterScene(SceneId id, SceneMaker make) { makers[static_cast<int>(id)] = make; }

std::unique_ptr<Scene> RunState::MakeScene(SceneId id, const SceneArgs& args) {
    SceneMaker make = makers[static_cast<int>(id)];
    std::unique_ptr<Scene> made = make ? make(*this, args) : nullptr;
    // Set once make has returned, so a scene cannot rely on it while being initialised.
    if (made) made->id = id;
    return made;
}
