// The game's upload queue as tests watch it: its outcomes, polled for, and
// the files still waiting in its folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/online/OnlineUploads.h"

inline std::vector<UploadOutcome> WaitForOutcomes(OnlineUploads& uploads, size_t count) {
    std::vector<UploadOutcome> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (UploadOutcome& o : uploads.TakeOutcomes()) all.push_back(std::move(o));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return all;
}

inline size_t Queued(const std::filesystem::path& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() == ".rpy";
    return n;
}
