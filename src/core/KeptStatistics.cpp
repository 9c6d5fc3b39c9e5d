/*
 * Keeps the player's statistics in the run state's StatisticsMemory and in a file.
 * OpenKeptStatistics loads or rebuilds them and sets the kept flag; until then KeepFinishedGame
 * returns 0 and touches nothing. After that, each game that is added rewrites the file.
 */
#include "core/KeptStatistics.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/RunState.h"
#include "platform/Files.h"
#include "platform/OsServices.h"

namespace {

int WriteFile(const Files& files, const PlayerStatistics& statistics) {
    return WriteStatistics(statistics, [&files](const char* gamePath, const uint8_t* bytes, size_t size) {
        // Turns the writer's 0 for success into 1, and every other result into 0.
        return files.WriteGameFileAtomically(gamePath, bytes, size) == 0 ? 1 : 0;
    });
}

// Today as the player's clock has it, as a kept replay's time stamp tells its day.
int32_t LocalDayNow(const OsServices& os) {
    using namespace std::chrono;
    const std::tm now = os.LocalTime(std::time(nullptr));
    // tm counts years from 1900 and months from 0. The local date is then counted as if it were a
    // UTC one, so 2 January 1970 on the player's clock is day 1 in any time zone.
    const year_month_day date{year{now.tm_year + 1900}, month{static_cast<unsigned>(now.tm_mon + 1)},
                              day{static_cast<unsigned>(now.tm_mday)}};
    return static_cast<int32_t>(sys_days{date}.time_since_epoch().count());
}

}  // namespace

std::vector<std::vector<uint8_t>> ReadKeptReplays(const Files& files) {
    namespace fs = std::filesystem;
    std::vector<std::vector<uint8_t>> replays;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a missing folder gives an empty list, and a failing
    // step ends the walk with what was read so far.
    for (fs::directory_iterator it(files.NativePath("Replay"), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".rpy" || !it->is_regular_file(ec)) continue;
        std::string bytes;
        const std::string name = "Replay\\" + it->path().filename().string();
        if (files.ReadWholeFile(name.c_str(), &bytes)) replays.emplace_back(bytes.begin(), bytes.end());
    }
    return replays;
}

std::string OpenKeptStatistics(RunState& run) {
    const Files& files = run.platform->GameFiles();
    std::optional<std::vector<uint8_t>> file;
    if (std::string bytes; files.ReadWholeFile(kStatisticsFile, &bytes)) file.emplace(bytes.begin(), bytes.end());
    // The replays are passed as a function, so the folder is read only if StartStatistics calls
    // it.
    StatisticsStart start = StartStatistics(file, [&files] { return ReadKeptReplays(files); });
    StatisticsMemory& memory = run.Memory<StatisticsMemory>();
    memory.statistics = std::move(start.statistics);
    memory.kept = true;
    if (start.madeNew) WriteFile(files, memory.statistics);
    return start.notice;
}

int KeepFinishedGame(RunState& run, int score, int maxChain, int level, int64_t frames) {
    StatisticsMemory& memory = run.Memory<StatisticsMemory>();
    if (!memory.kept) return 0;
    GameResult game;
    game.score = score;
    game.maxChain = maxChain;
    game.level = level;
    game.frames = frames;
    game.daily = memory.dailyDay >= 0;
    // A daily game counts for the day it was started for, even when it ends after midnight. Day 0
    // is a valid daily day; only negative values mean another game.
    game.day = game.daily ? memory.dailyDay : LocalDayNow(run.platform->System());
    if (memory.statistics.AddGame(game) == 0) return 0;
    return WriteFile(run.platform->GameFiles(), memory.statistics);
}
