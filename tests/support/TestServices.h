// One way for a test to bring up a run state on the headless backend, and to
// take it down again. The test reaches it as services.run, or as TheRun()
// while the services live.
//
//   TestServices services;              // defaults: all folders, no save file read
//
//   TestServicesOptions options;        // or choose (g++ 12 warns on partial designated
//   options.replayFolder = false;       // initialisers under -Wextra, so set fields)
//   TestServices services(options);
//
// Set-up, in order: headless backend selected, headless::Reset, PlatformInit,
// generator reseeded with its start value (4357), a fresh temporary working
// directory (with grp, sound and Replay as asked), then the run state opened:
// its save data (defaults; Read only when asked), input and cache. Tear-down
// reverses it: the run state closed, PlatformEnd, back to the old working
// directory, the temporary one removed.
// Only one TestServices may live at a time (the working directory is the
// process's).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "TempWorkDir.h"

struct TestServicesOptions {
    bool grpFolder = true;
    bool soundFolder = true;
    bool replayFolder = true;
    bool readSave = false;                // the save data read from the temporary directory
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

class TestServices;

namespace testing_run {
inline TestServices*& Current() {
    static TestServices* current = nullptr;
    return current;
}
}  // namespace testing_run

class TestServices {
public:
    explicit TestServices(const TestServicesOptions& options = {}) {
        testing_run::Current() = this;
        SelectBackend(Backend::Headless);
        headless::Reset();
        PlatformInit();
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
        run.Open(parts);
    }

    ~TestServices() {
        run.Close();
        PlatformEnd();
        workDir.reset();
        if (testing_run::Current() == this) testing_run::Current() = nullptr;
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

    RunState run{CurrentPlatform()};

private:
    TestRandom runRandom{run.random};  // the free random calls draw from the run's generator

    std::optional<TempWorkDir> workDir;
    std::filesystem::path dir;
};

// The run state of the TestServices that lives now.
inline RunState& TheRun() { return testing_run::Current()->run; }

// What a test's render draws on: the calling thread's platform.
inline Canvas& TestCanvas() { return CurrentPlatform(); }
