// What every fuzz target needs: the headless platform once per process, a
// scratch folder (on a RAM disk where there is one), the input written as a
// file there, and the working directory stepped into and back, because the
// game reads its files relative to it and libFuzzer keeps its corpus relative
// to its own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"

namespace fuzz {

inline void StartHeadlessOnce(bool logging = false) {
    static bool done = false;
    if (done) return;
    done = true;
    SelectBackend(Backend::Headless);
    headless::Reset();
    headless::SetLoggingEnabled(logging);
    PlatformInit();
}

inline std::filesystem::path MakeScratch(const char* name) {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += std::string("/zelm-fuzz-") + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

inline void WriteInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : home(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(home); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path home;
};

}  // namespace fuzz
