// The process-wide services and memories of one run of the game, owned in one
// place: theSaveData, theInput, theCache, the shared images, and the memories
// that outlive a scene (the title's block rotor, the play scene's key memory,
// the particle pool, ...), which the app registers with the scenes. The game,
// the tools and the tests build and tear them down through here, in one order.
#pragma once

struct RunStateParts {
    // The window's set: the shared pictures loaded with the save file read,
    // and the save written back at the end.
    bool sharedImages = false;
    // Without the shared images: save data at its defaults, read from
    // "savedata.dat" only when asked (never written back).
    bool saveData = true;
    bool readSave = false;
    bool input = true;
    bool cache = true;
};

class RunState {
public:
    RunState() = default;
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Builds what parts asks for, after the platform has started.
    void Open(const RunStateParts& parts);
    // Tears down in the one order: the shared images with the save file
    // written (the window), then the input (closing a running recording),
    // the cache, the save data; the memories go back to a fresh run's. Safe
    // after PlatformEnd: releasing handles then does nothing.
    void Close();

    // A reset called by ResetMemories (the app registers one per memory).
    static void AddMemory(void (*reset)());
    // Every memory that outlives a scene back to its state at program start,
    // and the process-wide flags with them.
    static void ResetMemories();

private:
    bool open = false;
    bool sharedImages = false;
};
