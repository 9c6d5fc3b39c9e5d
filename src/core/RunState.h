// Everything one run of the game owns, created by main (or by a tool, one per
// replay) and handed down to every scene and object: the input, the save
// data, the cache, the shared pictures, the fatal-error record, the command
// line's flags, who makes each scene, and the memories that outlive a scene
// (the title's block rotor, the play scene's keys, the particle pool, ...).
// Two runs share nothing, so two games can run on two threads.
#pragma once

#include <experimental/propagate_const>
#include <map>
#include <memory>
#include <typeindex>

#include "core/FatalError.h"
#include "core/SceneFactory.h"
#include "core/SharedPictures.h"
#include "platform/Platform.h"
#include "platform/Random.h"

// A pointer that is const wherever its holder is: a scene's const Render
// reaches the run, and through it the platform, the input and the cache, only
// as const.
template <class Pointer>
using DeepConst = std::experimental::propagate_const<Pointer>;

class InputState;
class ResourceCache;
class SaveData;

struct RunStateParts {
    // The window's set: the shared pictures loaded with the save file read,
    // and the save written back at the end.
    bool sharedImages = false;
    // With them: only the title's part; the host loads the play scene's
    // (pictures.LoadPlayPart) before a game can start.
    bool playPicturesLater = false;
    // Without the shared images: save data at its defaults, read from
    // "savedata.dat" only when asked (never written back).
    bool saveData = true;
    bool readSave = false;
    bool input = true;
    bool cache = true;
};

struct RunFlags {
    int debugMode = 0;  // command line "debug": windowed, no question, a log
    int useMidi = 0;    // command line "midi": the .mid tunes
    // False for a run whose frames are never shown (verification): what only
    // the screen shows (effects, particles' flight, the heroines) is left
    // out; every rule, random draw and sound request stays as it is.
    bool presentation = true;
    // True for an unseen frame of a seek that lies further before the frame
    // to be shown than any effect lives (kEffectLifeBound): effects are not
    // made or moved there, and particles only count their lives, which decide
    // their links. The shown frame's picture is the same either way.
    bool farFromShown = false;
    // The player's gentler effects ([OPTION] gentle_effects): renders leave
    // out the cut to black, most particles and the rain. Pictures only: every
    // update, and so every random draw, is the same either way.
    bool gentleEffects = false;
};

// No effect lives longer: a score popup 25 frames, a dropped block 100, a
// vanish particle 60 from its last start.
constexpr int kEffectLifeBound = 128;

class RunState {
public:
    explicit RunState(Platform& platform);
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Builds what parts asks for, after the platform has started.
    void Open(const RunStateParts& parts);
    // Tears down in the one order: the shared images with the save file
    // written (the window), then the input (closing a running recording),
    // the cache, the save data. Safe after PlatformEnd: releasing handles
    // then does nothing. The memories stay until the run state goes: a
    // scene still alive may hold one.
    void Close();

    void RegisterScene(SceneId id, SceneMaker make);
    bool CanMake(SceneId id) const { return makers[static_cast<int>(id)] != nullptr; }
    // A new scene, made and initialised by the maker registered for id, and
    // marked with its id; nullptr when nobody registered the id or it cannot start.
    std::unique_ptr<Scene> MakeScene(SceneId id, const SceneArgs& args = {});

    // A memory that outlives a scene, made on first use and kept while the
    // run state lives. Scenes must not outlive their run state.
    template <class T>
    T& Memory() {
        std::shared_ptr<void>& slot = memories[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // Every memory forgotten, as at the start of a run.
    void ForgetMemories() { memories.clear(); }

    DeepConst<Platform*> platform;
    Random random;                                 // the game's one generator
    DeepConst<std::unique_ptr<InputState>> input;  // the game's mouse: live, recorded or played back
    DeepConst<std::unique_ptr<SaveData>> saveData;
    DeepConst<std::unique_ptr<ResourceCache>> cache;
    SharedPictures pictures;
    FatalError fatal;
    RunFlags flags;

private:
    bool open = false;
    bool sharedImages = false;
    SceneMaker makers[kSceneIds] = {};
    std::map<std::type_index, std::shared_ptr<void>> memories;
};
