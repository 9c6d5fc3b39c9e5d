// Verification as the board runs it: VerifyReplay on replays held in memory,
// in this process, on one thread and on several at once. Bot games are
// recorded first (greedy bot, 150 turns) in a temporary folder.
//
//   VerifyThroughput [--benchmark_...]
//
// Counters: frames_per_s (play frames verified per second of wall time),
// x_real_time (that over the game's 40 frames a second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScenes.h"
#include "app/ReplayRunner.h"
#include "app/Verify.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/PlaySettings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGames = 16;

struct Replay {
    std::vector<uint8_t> bytes;
    long long frames = 0;
};

const std::vector<Replay>& Replays() {
    static const std::vector<Replay> replays = [] {
        std::vector<Replay> out;
        const fs::path home = fs::current_path();
        const fs::path dir = fs::temp_directory_path() / ("zelm-verify-bench-" + std::to_string(getpid()));
        fs::create_directories(dir / "Replay");
        fs::current_path(dir);
        SelectBackend(Backend::Headless);
        headless::Reset();
        PlatformInit();
        headless::SetLoggingEnabled(false);
        for (int seed = 1; seed <= kGames; ++seed) {
            RunState run;
            RegisterGameScenes(run);
            run.Open(RunStateParts{});
            UseDefaultGaugeColors(run);
            Bot bot("greedy", 150);
            const BotGame game = PlayBotGame(run, seed * 7919, bot);
            if (game.replayPath.empty()) continue;
            std::ifstream in(game.replayPath, std::ios::binary);
            Replay r;
            r.bytes.assign(std::istreambuf_iterator<char>(in), {});
            r.frames = game.gameOverFrame + 1;
            out.push_back(std::move(r));
        }
        PlatformEnd();
        fs::current_path(home);
        fs::remove_all(dir);
        return out;
    }();
    return replays;
}

// Every replay once per iteration, spread over state.range(0) threads.
void VerifyAll(benchmark::State& state) {
    const std::vector<Replay>& replays = Replays();
    const int threads = static_cast<int>(state.range(0));
    long long frames = 0;
    bool allMatch = true;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<bool> match{true};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < replays.size();) {
                const VerifyResult r = VerifyReplay(replays[i].bytes.data(), replays[i].bytes.size());
                if (!r.match) match = false;
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
        for (const Replay& r : replays) frames += r.frames;
        allMatch = allMatch && match;
    }
    if (!allMatch || replays.empty()) state.SkipWithError("a replay did not verify");
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / 40.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(VerifyAll)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
