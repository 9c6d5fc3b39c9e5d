// A fresh temporary folder as the working folder for as long as it lives: the
// game names its files relative to it. The old working folder comes back and
// the temporary one is removed at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TempWorkDir {
public:
    explicit TempWorkDir(const std::string& prefix = "zelm-test") : oldDir(std::filesystem::current_path()) {
        // A random name made anew on a clash, as mkdtemp does (which Windows lacks).
        std::random_device entropy;
        for (;;) {
            dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(entropy()));
            std::error_code error;
            if (std::filesystem::create_directory(dir, error)) break;
            if (error) {
                std::fprintf(stderr, "%s: %s\n", dir.string().c_str(), error.message().c_str());
                std::abort();
            }
        }
        std::filesystem::current_path(dir);
    }
    ~TempWorkDir() {
        std::error_code ignored;
        std::filesystem::current_path(oldDir, ignored);
        std::filesystem::remove_all(dir, ignored);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    // The folder (absolute).
    const std::filesystem::path& Path() const { return dir; }

private:
    std::filesystem::path oldDir;
    std::filesystem::path dir;
};
