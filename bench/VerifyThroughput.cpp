// Verification as the board runs it: VerifyReplay on replays held in memory,
// in this process, on one thread and on several at once. Bot games are
// recorded first (greedy bot, 150 turns) in a temporary folder.
//
//   VerifyThroughput [--benchmark_...]
//
// Counters: frames_per_s (play frames verified per second of wall time),
// x_real_time (that over the game's 40 frames a second).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/BotReplays.h"
#include "game/Verify.h"

namespace {

constexpr int kGames = 16;

struct Replay {
    std::vector<uint8_t> bytes;
    long long frames = 0;
};

const std::vector<Replay>& Replays() {
    static const std::vector<Replay> replays = [] {
        std::vector<Replay> out;
        for (BotReplay& game : RecordBotReplays(kGames, 7919, 7919, "greedy", 150))
            out.push_back({std::move(game.bytes), game.game.gameOverFrame + 1});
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
