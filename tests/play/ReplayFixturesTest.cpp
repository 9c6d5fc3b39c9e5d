// The kept replays still play back to the results they were recorded with,
// in-process and through `zelm-replay verify`; ten fresh bot games recorded
// with `zelm-replay play` all verify.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "ToolSupport.h"
#include "core/ReplayFormat.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "game/ReplayRunner.h"

namespace fs = std::filesystem;

namespace {

// Plays recorded games back and compares the outcome with what was noted when they were made,
// first through RunReplay in this process, then through the command-line tool. The expectations
// come from expected.txt beside the replays, which both routes read through ReadExpected. A
// shortened replay and a file that is no replay cover the failing exits, and fresh bot games close
// the loop from recording to verifying.
const std::string kFixtures = ZELM_SOURCE_DIR "/tests/fixtures/replays/";

struct Expected {
    std::string file;
    int seed, frames, gameOverFrame, score, maxChain, level, endingOneSeen;
};

// Reads one replay per line, its fields separated by white space; blank lines and lines starting
// with '#' are skipped. A file that cannot be opened gives an empty list rather than an error, so
// callers have to check the count.
std::vector<Expected> ReadExpected() {
    std::vector<Expected> all;
    std::ifstream in(kFixtures + "expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Expected e;
        // The order here is the column order of the file. One missing or non-numeric field fails
        // the stream, and the whole line is then dropped.
        fields >> e.file >> e.seed >> e.frames >> e.gameOverFrame >> e.score >> e.maxChain >> e.level >>
            e.endingOneSeen;
        if (fields) all.push_back(e);
    }
    return all;
}

}  // namespace

TEST_F(PlayTest, KeptReplaysGiveTheirRecordedResults) {
    headless::SetLoggingEnabled(false);
    std::vector<Expected> expected = ReadExpected();
    // Catches a dropped line or an unreadable list, which would otherwise let the loop pass with
    // fewer replays or none. A replay added to the list needs this number raised.
    ASSERT_EQ(expected.size(), 10u);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        *TheRun().saveData = SaveData();
        ReplayRun run = RunReplay(TheRun(), (kFixtures + e.file).c_str());
        ASSERT_EQ(run.isReplay, 1);
        EXPECT_EQ(run.seed, e.seed);
        EXPECT_EQ(run.frames, e.frames);
        EXPECT_EQ(run.gameOverFrame, e.gameOverFrame);
        EXPECT_EQ(run.score, e.score);
        EXPECT_EQ(run.maxChain, e.maxChain);
        EXPECT_EQ(run.level, e.level);
        EXPECT_EQ(run.endingOneSeen, e.endingOneSeen);
        EXPECT_EQ(run.match, 1);
    }
}

// The first records of a kept replay, uncompressed (the reader takes plain data too).
std::string CutReplay(const std::string& from, int records, const std::string& to) {
    // Returns an empty string on success, otherwise the reason, so a caller compares with "" and a
    // failure prints itself.
    ReplayData replay;
    std::string reason;
    if (LoadReplayFile(from.c_str(), &replay, &reason) != ReplayFault::None) return reason;
    const size_t want = static_cast<size_t>(records) * kFrameRecordSize;
    // Held to what the replay has, so the write below cannot run past the buffer; a replay that is
    // too short is still written, but reported.
    const size_t got = std::min(want, replay.records.size());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // The header goes over unchanged and still states the result of the full game, which the cut
    // game can no longer reach.
    out.write(reinterpret_cast<const char*>(replay.header), kReplayHeaderSize);
    out.write(reinterpret_cast<const char*>(replay.records.data()), static_cast<std::streamsize>(got));
    return got == want ? "" : "short read";
}

TEST_F(PlayTest, WhenTheRecordsRunOutTheInputsFreezeUntilTheGaugeEndsTheGame) {
    headless::SetLoggingEnabled(false);
    ASSERT_EQ(CutReplay(kFixtures + "bot-greedy-11.rpy", 1000, "cut.rpy"), "");
    ReplayRun run = RunReplay(TheRun(), "cut.rpy");
    ASSERT_EQ(run.isReplay, 1);
    EXPECT_EQ(run.frames, 1000);
    // Frames stays at the 1000 records, while the game runs on without them until its game over,
    // hence the later frame number.
    EXPECT_GT(run.gameOverFrame, 1000);
    EXPECT_EQ(run.headerScore, 30200);
    EXPECT_LT(run.score, 30200);
    EXPECT_EQ(run.match, 0);

    std::string out;
    // Exit 1 means a replay that was read but did not match; a file that is no replay gives 2
    // instead.
    EXPECT_EQ(RunCommand("'" + kTool + "' verify '" + services->PathOf("cut.rpy") + "'", &out), 1) << out;
    EXPECT_NE(out.find("\"match\":false"), std::string::npos) << out;
}

TEST(ReplayTool, VerifiesTheKeptReplaysAndRefusesOtherFiles) {
    ASSERT_TRUE(fs::exists(kTool)) << kTool;
    std::string out;
    std::string files;
    // Each path brings its own leading space and quotes, so the list can be put straight after
    // "verify" or after an option.
    for (const Expected& e : ReadExpected()) files += " '" + kFixtures + e.file + "'";
    ASSERT_EQ(RunCommand("'" + kTool + "' verify" + files, &out), 0) << out;
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), ReadExpected().size());
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("\"match\":true"), std::string::npos) << line;
        EXPECT_NE(line.find("\"header\":{"), std::string::npos) << line;
    }
    // Three threads print what one prints, in the same order.
    std::string threaded;
    ASSERT_EQ(RunCommand("'" + kTool + "' verify -j 3" + files, &threaded), 0) << threaded;
    EXPECT_EQ(threaded, out);
    std::string one;
    ASSERT_EQ(RunCommand("'" + kTool + "' verify -j 1" + files, &one), 0) << one;
    EXPECT_EQ(one, out);

    // A file that is no replay: exit 2, still one line for it.
    std::string plain = ZELM_SOURCE_DIR "/tests/fixtures/replays/expected.txt";
    // The ten good replays after it must not hide the bad file in the exit status, nor may the bad
    // file stop them from being reported.
    EXPECT_EQ(RunCommand("'" + kTool + "' verify '" + plain + "'" + files, &out), 2);
    EXPECT_EQ(Lines(out).size(), ReadExpected().size() + 1);
}

TEST(ReplayTool, TenBotGamesRecordedByPlayVerifyExactly) {
    ASSERT_TRUE(fs::exists(kTool)) << kTool;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("zelm-roundtrip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string files;
    std::vector<std::string> played;
    for (int seed = 100; seed < 110; ++seed) {
        std::string file = (dir / ("game" + std::to_string(seed) + ".rpy")).string();
        std::string out;
        // Seeds 105 and 107 vary the recording, so the flag and the idle bot go through the round
        // trip as well.
        std::string extra = seed == 105 ? " --ending-one-seen" : (seed == 107 ? " --bot idle" : "");
        ASSERT_EQ(
            RunCommand("'" + kTool + "' play --seed " + std::to_string(seed) + " --out '" + file + "'" + extra, &out),
            0);
        // Kept in seed order, the order in which the files are handed to verify, so played[i] and
        // lines[i] below are the same game.
        played.push_back(out);
        files += " '" + file + "'";
    }
    std::string out;
    int status = RunCommand("'" + kTool + "' verify" + files, &out);
    std::vector<std::string> lines = Lines(out);
    EXPECT_EQ(status, 0) << out;
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_NE(line.find("\"match\":true"), std::string::npos) << line;
        // Playback ends on the frame whose records ran out: every record used, none missing,
        // and both commands tell the same game.
        EXPECT_EQ(JsonNumber(line, "gameOverFrame") + 1, JsonNumber(line, "frames")) << line;
        for (const char* key : {"frames", "gameOverFrame", "seed", "score", "maxChain", "level"})
            EXPECT_EQ(JsonNumber(line, key), JsonNumber(played[i], key)) << key << "\n" << line << "\n" << played[i];
    }

    // The same seed gives the same replay apart from the time stamp.
    std::string again = (dir / "again.rpy").string();
    // Seed 100 was recorded above without extra options, so this command differs from that one
    // only in its output file.
    ASSERT_EQ(RunCommand("'" + kTool + "' play --seed 100 --out '" + again + "'", &out), 0);
    auto body = [](const std::string& path) {
        std::string text;
        RunCommand("gzip -dc '" + path + "'", &text);
        // 77 is the end of the last blanked range, 73 + 4; on a shorter text the replacements
        // could start past its end and throw. Both keep the length, so the other bytes stay in
        // place for the comparison.
        if (text.size() >= 77) {
            text.replace(9, 20, 20, '\0');  // the time stamp
            text.replace(73, 4, 4, '\0');   // and the checksum that sums it
        }
        return text;
    };
    EXPECT_EQ(body(again), body((dir / "game100.rpy").string()));
    fs::remove_all(dir);
}
