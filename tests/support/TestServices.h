// One way for a test to bring up the process-wide instances on the headless
// backend, and to take them down again.
//
//   TestServices services;              // defaults: all folders, no save file read
//
//   TestServicesOptions options;        // or choose (g++ 12 warns on partial designated
//   options.replayFolder = false;       // initialisers under -Wextra, so set fields)
//   TestServices services(options);
//
// Set-up, in order: headless backend selected, headless::Reset, PlatformInit,
// ResetGlobals, generator reseeded with its start value (4357), a fresh
// temporary working directory (with grp, sound and Replay as asked), then the
// game's run state: theSaveData (defaults; Read only when asked), theInput and
// theCache. Tear-down reverses it: the run state closed (the instances deleted
// and set to null, the memories reset), PlatformEnd, back to the old working
// directory, the temporary one removed.
// Only one TestServices may live at a time.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "TempWorkDir.h"

struct TestServicesOptions {
    bool grpFolder = true;
    bool soundFolder = true;
    bool replayFolder = true;
    bool readSave = false;                // theSaveData->Read() in the temporary directory
    std::vector<unsigned char> saveFile;  // written as savedata.dat first when not empty
    bool createInput = true;
    bool createCache = true;
    bool createSaveData = true;
};

// Only the platform and the folder: for tests of the Game, which builds the
// instances itself.
inline TestServicesOptions WithoutInstances() {
    TestServicesOptions options;
    options.createInput = false;
    options.createCache = false;
    options.createSaveData = false;
    return options;
}

class TestServices {
public:
    explicit TestServices(const TestServicesOptions& options = {}) {
        SelectBackend(Backend::Headless);
        headless::Reset();
        PlatformInit();
        ResetGlobals();
        SeedRandom(4357);

        workDir.emplace();
        dir = workDir->Path();
        if (options.grpFolder) std::filesystem::create_directory(dir / "grp");
        if (options.soundFolder) std::filesystem::create_directory(dir / "sound");
        if (options.replayFolder) std::filesystem::create_directory(dir / "Replay");
        if (!options.saveFile.empty()) WriteFile("savedata.dat", options.saveFile);

        RunStateParts parts;
        parts.saveData = options.createSaveData;
        parts.readSave = options.readSave;
        parts.input = options.createInput;
        parts.cache = options.createCache;
        runState.Open(parts);
    }

    ~TestServices() {
        runState.Close();
        PlatformEnd();
        workDir.reset();
    }

    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // The temporary working directory (absolute).
    const std::filesystem::path& Dir() const { return dir; }

    // Absolute native path of a file under the working directory ("Replay/x.rpy").
    std::string PathOf(const std::string& relative) const { return (dir / relative).string(); }

    void WriteFile(const std::string& relative, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(dir / relative, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<unsigned char> ReadFile(const std::string& relative) const {
        std::ifstream in(dir / relative, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    RunState runState;
    std::optional<TempWorkDir> workDir;
    std::filesystem::path dir;
};
