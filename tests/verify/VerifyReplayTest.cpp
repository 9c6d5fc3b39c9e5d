// Verification as a library call: bytes in, the game's result out, no file
// read or written, and the same answer on many threads at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/Verify.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = ZELM_SOURCE_DIR "/tests/fixtures/replays/";

std::vector<uint8_t> Bytes(const std::string& file) {
    std::ifstream in(kFixtures + file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Kept {
    const char* file;
    int frames, gameOverFrame, score, maxChain, level, endingOneSeen;
};

// A few of expected.txt, one with the other colours (ending one seen).
const Kept kKept[] = {
    {"bot-greedy-12-60turns.rpy", 3462, 3461, 7710, 7, 9, 0},
    {"before-greedy-707-seen.rpy", 8074, 8073, 103550, 10, 26, 1},
    {"before-idle-404.rpy", 1466, 1465, 30, 2, 1, 0},
};

void ExpectResult(const VerifyResult& r, const Kept& k) {
    EXPECT_EQ(r.isReplay, 1) << k.file;
    EXPECT_EQ(r.match, 1) << k.file;
    EXPECT_EQ(r.checksumOk, 1) << k.file;
    EXPECT_EQ(r.frames, k.frames) << k.file;
    EXPECT_EQ(r.gameOverFrame, k.gameOverFrame) << k.file;
    EXPECT_EQ(r.score, k.score) << k.file;
    EXPECT_EQ(r.maxChain, k.maxChain) << k.file;
    EXPECT_EQ(r.level, k.level) << k.file;
    EXPECT_EQ(r.endingOneSeen, k.endingOneSeen) << k.file;
}

TEST(VerifyReplay, KeptReplaysGiveTheirResultsAndTouchNoFile) {
    TestServices services;  // an empty working folder to watch
    const auto before = std::distance(fs::recursive_directory_iterator(services.Dir()), {});
    for (const Kept& k : kKept) {
        const std::vector<uint8_t> bytes = Bytes(k.file);
        ExpectResult(VerifyReplay(bytes.data(), bytes.size()), k);
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(services.Dir()), {}), before);
}

// Each thread its own run state and backend: run together, each gives what
// it gives alone, and the calling thread's own backend is left as it was.
TEST(VerifyReplay, ManyThreadsAtOnceGiveTheSameResults) {
    TestServices services;
    SeedRandom(99);
    const int next = RandomInt(1000000);
    SeedRandom(99);
    std::vector<std::vector<uint8_t>> bytes;
    for (const Kept& k : kKept) bytes.push_back(Bytes(k.file));
    constexpr int kThreads = 6;
    std::vector<VerifyResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const std::vector<uint8_t>& b = bytes[t % bytes.size()];
            results[t] = VerifyReplay(b.data(), b.size());
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) ExpectResult(results[t], kKept[t % std::size(kKept)]);
    EXPECT_EQ(RandomInt(1000000), next) << "the caller's generator was not drawn from";
}

TEST(VerifyReplay, RefusesWhatIsNoReplayAndStopsAtItsLimits) {
    const std::vector<uint8_t> kept = Bytes("bot-greedy-12-60turns.rpy");
    const std::string text = "just some text\n";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } refused[] = {
        {"nothing", {}, "empty or unreadable"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "no ZELM tag"},
        {"cut in half", std::vector<uint8_t>(kept.begin(), kept.begin() + kept.size() / 2), "cut short"},
    };
    for (const auto& c : refused) {
        const VerifyResult r = VerifyReplay(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.isReplay, 0) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
        EXPECT_EQ(r.match, 0) << c.what;
    }

    VerifyLimits frames;
    frames.maxFrames = 1000;
    const VerifyResult capped = VerifyReplay(kept.data(), kept.size(), frames);
    EXPECT_EQ(capped.isReplay, 1);
    EXPECT_EQ(capped.gameOverFrame, -1);
    EXPECT_EQ(capped.frames, 1000);
    EXPECT_EQ(capped.match, 0);

    VerifyLimits cpu;
    cpu.maxCpuSeconds = 1e-9;  // over at the first look at the clock
    const VerifyResult late = VerifyReplay(kept.data(), kept.size(), cpu);
    EXPECT_EQ(late.timedOut, 1);
    EXPECT_EQ(late.match, 0);
    EXPECT_LT(late.frames, 3462);
}

}  // namespace
