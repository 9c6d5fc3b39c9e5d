// Verification as a library call: bytes in, the game's result out, no file
// read or written, and the same answer on many threads at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game/BotReplays.h"
#include "game/Verify.h"
#include "core/SaveData.h"
#include "support/ReplayBytes.h"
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

std::vector<uint8_t> Plain(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> plain;
    std::string reason;
    EXPECT_EQ(UnpackReplay(file, &plain, &reason), ReplayFault::None) << reason;
    return plain;
}

void SetHeaderResult(std::vector<uint8_t>& plain, const VerifyResult& r) {
    StoreInt32(plain.data() + kHeaderScore, r.score);
    StoreInt32(plain.data() + kHeaderMaxChain, r.maxChain);
    StoreInt32(plain.data() + kHeaderLevel, r.level);
    StoreInt32(plain.data() + kHeaderChecksum, 0);
    StoreInt32(plain.data() + kHeaderChecksum, ReplayHeaderChecksum(plain.data()));
}

// A negative stall fills the gauge. However often a file does it, the gauge
// stays an int (it once wrapped after some 65,000 frames, and the game
// "ended" with a match), and the board's rule never plays such a file.
TEST(VerifyReplay, NegativeStallsCannotRunTheGaugeOutOfItsTypeAndAreNoLiveGame) {
    const std::vector<uint8_t> kept = Plain(Bytes("bot-greedy-12-60turns.rpy"));
    std::vector<uint8_t> tiny(kept.begin(), kept.begin() + kReplayHeaderSize);
    FrameRecord last;
    last.mouseX = 320;
    last.mouseY = 240;
    last.stallMs = -32768;
    tiny.resize(kReplayHeaderSize + kFrameRecordSize);
    EncodeFrameRecord(last, tiny.data() + kReplayHeaderSize);
    const std::vector<uint8_t> file = Gzip(tiny);
    EXPECT_LT(file.size(), 100u);

    VerifyLimits past;
    past.maxFrames = 200000;  // well past the old wrap
    const VerifyResult r = VerifyReplay(file.data(), file.size(), past);
    EXPECT_EQ(r.isReplay, 1);
    EXPECT_EQ(r.gameOverFrame, -1) << "the frozen stall keeps the gauge full to the cap";
    EXPECT_EQ(r.match, 0);
    VerifyLimits strict = past;
    strict.strict = true;
    const VerifyResult s = VerifyReplay(file.data(), file.size(), strict);
    EXPECT_EQ(s.notLive, "record 0: its stall is one the game never records");
    EXPECT_EQ(s.match, 0);

    // A whole bot game with every stall at -200, its header set to what it
    // plays to: the player's own replay tool plays it as recorded, the
    // board's rule refuses it.
    std::vector<uint8_t> forged = kept;
    for (size_t at = kReplayHeaderSize; at + kFrameRecordSize < forged.size(); at += kFrameRecordSize)
        StoreInt16(forged.data() + at + 10, -200);  // all but the last, so that the game ends
    const std::vector<uint8_t> unclaimed = Gzip(forged);
    SetHeaderResult(forged, VerifyReplay(unclaimed.data(), unclaimed.size()));
    const std::vector<uint8_t> claimed = Gzip(forged);
    const VerifyResult played = VerifyReplay(claimed.data(), claimed.size());
    EXPECT_EQ(played.match, 1);
    EXPECT_GT(played.gameOverFrame, 3461 + 10000) << "the stalls kept the game going";
    EXPECT_EQ(VerifyReplay(claimed.data(), claimed.size(), strict).notLive,
              "record 0: its stall is one the game never records");
}

// What the live game records always passes the board's rule: every kept
// replay and bot games of both players, with and without the other colours.
TEST(VerifyReplay, EveryLiveRecordingPassesTheStrictRule) {
    VerifyLimits strict;
    strict.strict = true;
    for (const char* file :
         {"before-greedy-101-150turns.rpy", "before-greedy-202-90turns.rpy", "before-greedy-303-200turns.rpy",
          "before-greedy-505-30turns.rpy", "before-greedy-606-250turns.rpy", "before-greedy-707-seen.rpy",
          "before-idle-404.rpy", "bot-greedy-11.rpy", "bot-greedy-12-60turns.rpy", "bot-greedy-13-seen.rpy"}) {
        const std::vector<uint8_t> bytes = Bytes(file);
        const VerifyResult r = VerifyReplay(bytes.data(), bytes.size(), strict);
        EXPECT_EQ(r.notLive, "") << file;
        EXPECT_EQ(r.match, 1) << file;
    }
    std::vector<BotReplay> games = RecordBotReplays(12, 9001, 37, "greedy", 60);
    for (BotReplay& g : RecordBotReplays(3, 77, 5, "idle", 0)) games.push_back(std::move(g));
    for (BotReplay& g : RecordBotReplays(3, 4040, 3, "greedy", 30, [](SaveData& save) { save.endingOneSeen = 1; }))
        games.push_back(std::move(g));
    ASSERT_EQ(games.size(), 18u);
    for (const BotReplay& g : games) {
        const VerifyResult r = VerifyReplay(g.bytes.data(), g.bytes.size(), strict);
        EXPECT_EQ(r.notLive, "") << "bot seed " << g.game.seed;
        EXPECT_EQ(r.match, 1) << "bot seed " << g.game.seed;
        EXPECT_EQ(r.gameOverFrame, g.game.gameOverFrame) << "bot seed " << g.game.seed;
    }

    // Records missing before the game over, or left after it.
    const std::vector<uint8_t> plain = Plain(Bytes("bot-greedy-11.rpy"));
    const std::vector<uint8_t> shorter = Gzip(std::vector<uint8_t>(plain.begin(), plain.end() - 40 * kFrameRecordSize));
    EXPECT_EQ(VerifyReplay(shorter.data(), shorter.size(), strict).notLive, "the records end before the game is over");
    std::vector<uint8_t> longer = plain;
    FrameRecord extra = DecodeFrameRecord(plain.data() + plain.size() - kFrameRecordSize);
    extra.frameNumber += 1;
    longer.resize(plain.size() + kFrameRecordSize);
    EncodeFrameRecord(extra, longer.data() + plain.size());
    const std::vector<uint8_t> packed = Gzip(longer);
    EXPECT_EQ(VerifyReplay(packed.data(), packed.size(), strict).notLive, "the replay has records after its game over");
}

}  // namespace
