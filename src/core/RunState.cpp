#include "core/RunState.h"

#include <vector>

#include "core/Data.h"
#include "core/Globals.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"

namespace {

std::vector<void (*)()>& Memories() {
    static std::vector<void (*)()> memories;
    return memories;
}

}  // namespace

RunState::~RunState() { Close(); }

void RunState::Open(const RunStateParts& parts) {
    Close();
    open = true;
    sharedImages = parts.sharedImages;
    if (parts.sharedImages) {
        LoadSharedImages();  // makes theSaveData and reads the save file
    } else if (parts.saveData) {
        theSaveData = new SaveData();
        if (parts.readSave) theSaveData->Read();
    }
    if (parts.input) theInput = new InputState();
    if (parts.cache) theCache = new ResourceCache();
}

void RunState::Close() {
    if (!open) return;
    open = false;
    if (sharedImages) ReleaseSharedImages();  // writes the save file, then destroys theSaveData
    delete theInput;                          // an unfinished recording stays as the temporary file
    theInput = nullptr;
    delete theCache;
    theCache = nullptr;
    delete theSaveData;
    theSaveData = nullptr;
    for (auto reset : Memories()) reset();
}

void RunState::AddMemory(void (*reset)()) {
    for (auto known : Memories())
        if (known == reset) return;
    Memories().push_back(reset);
}

void RunState::ResetMemories() {
    ResetGlobals();
    for (auto reset : Memories()) reset();
}
