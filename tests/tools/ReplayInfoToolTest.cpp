// zelm-replay info, run as a separate program on replays this test records.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// Checks the info command of zelm-replay from outside: its exit status, standard output and
// standard error. RecordReplay drives the headless input object to make a replay in the temporary
// folder of a live TestServices, RunTool runs the tool on it through the shell, and the resulting
// ToolRun is compared with what was recorded or with what the input object reads back. Other cases
// feed it kept replays, an altered copy, inputs that are no replay, and bad command lines. Paths
// given to the tool are absolute where TestServices built them, since TestServices moves the
// working folder.
struct ToolRun {
    // Stays -1 when the shell could not be started or the tool did not exit by itself, so it
    // matches none of the statuses expected here.
    int status = -1;
    std::string out;
    std::string err;
};

// A path that cannot be opened gives an empty string, not an error, so callers check the size
// where it matters.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Under a locale of the tool's own (C: the game's Japanese), whatever the caller's.
ToolRun RunTool(const std::string& arguments, const std::string& locale = "C.UTF-8") {
    // popen hands back standard output only, so standard error goes to a file. The process id
    // keeps test programs running side by side from sharing it.
    fs::path err = fs::temp_directory_path() / ("zelm-replay-err-" + std::to_string(getpid()));
    // LANGUAGE is removed because gettext would prefer it to LC_ALL when picking a translation.
    std::string command =
        "env -u LANGUAGE LC_ALL=" + locale + " '" + ZELM_REPLAY_TOOL + "' " + arguments + " 2>'" + err.string() + "'";
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Comes after reading to the end of the output: closing earlier could stop the tool in the
    // middle of a write. It also waits for the tool, so the error file is complete when it is read
    // below.
    int status = pclose(pipe);
    // pclose gives a wait status, not the exit code: exit code 2 has to be unpacked, and death by
    // a signal becomes -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Slurp(err);
    fs::remove(err);
    return run;
}

// Records a short game with the real input object and saves its replay.
fs::path RecordReplay(TestServices& services, int frames, int score, int chain, int level, int endingOne) {
    TheRun().saveData->endingOneSeen = endingOne;
    TheRun().input->StartRecording(TheRun().saveData->endingOneSeen);
    // The mouse, buttons and clock are set before Update, which samples them for that frame. The
    // button is down on frames 0, 3, 6 and so on, giving presses and releases.
    for (int f = 0; f < frames; ++f) {
        headless::SetMouse(f % 640, f % 480);
        headless::SetButtons(f % 3 == 0 ? 1 : 0);
        // One long frame among short ones makes the clock disagree with the frame count: 1500
        // frames take 1499 * 26 + 1400 = 40374 ms here, yet the tool must report 37.5 s.
        headless::AdvanceTime(f == 10 ? 1400 : 26);
        TheRun().input->Update();
    }
    TheRun().input->SaveReplay(score, chain, level);
    for (auto& e : fs::directory_iterator(services.Dir() / "Replay"))
        if (e.path().extension() == ".rpy") return e.path();
    return {};
}

TEST(ReplayInfoTool, DescribesARecordedReplayAsTextAndJson) {
    TestServices services;
    fs::path replay = RecordReplay(services, 1500, 4321, 6, 2, 1);
    ASSERT_FALSE(replay.empty());
    // What the game itself reads from it, for comparison.
    ASSERT_EQ(TheRun().input->OpenReplay(replay.c_str()), 1);
    ReplayHeaderFields h = DecodeReplayHeader(TheRun().input->PlaybackHeader());
    // Read while the replay is still open, and turned into UTF-8 to match what the tool prints.
    const std::string caption = Cp932ToUtf8(headless::WindowTitle());
    TheRun().input->CloseReplay();

    ToolRun json = RunTool("info --json '" + replay.string() + "'");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    // With exceptions off, bad JSON gives a discarded value, so the next check can fail with the
    // output shown.
    nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << json.out;
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["description"], caption);
    EXPECT_EQ(j["seed"], h.seed);
    EXPECT_EQ(j["timeStamp"], h.timeStamp);
    EXPECT_EQ(j["timeStamp"].get<std::string>().size(), 15u);
    // Compared exactly: the number must survive being printed and parsed again.
    EXPECT_EQ(j["slowdownRate"].get<double>(), h.slowdownRate);
    EXPECT_EQ(j["version"], "1.1.1");
    EXPECT_EQ(j["score"], 4321);
    EXPECT_EQ(j["maxChain"], 6);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["frames"], 1500);
    EXPECT_EQ(j["strayBytes"], 0);
    EXPECT_EQ(j["lengthFrames"], 1500);
    // 40 frames make a second: 1500 / 40 = 37.5.
    EXPECT_EQ(j["lengthSeconds"].get<double>(), 37.5);
    EXPECT_EQ(j["length"], "0:37.50");
    EXPECT_EQ(j["checksumOk"], true);
    EXPECT_EQ(j["endingOneSeen"], 1);
    EXPECT_EQ(j["compressed"], true);

    ToolRun text = RunTool("info '" + replay.string() + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("description:     " + caption + "\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("seed:            " + std::to_string(h.seed) + "\n"), std::string::npos);
    EXPECT_NE(text.out.find("score:           4321\n"), std::string::npos);
    EXPECT_NE(text.out.find("frames:          1500\n"), std::string::npos);
    EXPECT_NE(text.out.find("length:          1500 frames, 0:37.50 (m:ss)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("checksum:        adds up"), std::string::npos);
    EXPECT_NE(text.out.find("ending one seen: yes\n"), std::string::npos);

    // In English as the game's caption would be there: the same numbers, not a Japanese byte.
    // The words come from the game data's catalogue, which a sanitizer build does not make.
    if (!std::filesystem::exists(std::filesystem::path(ZELM_REPLAY_TOOL).parent_path() / "dat" / "en" / "zelm.mo")) {
        std::printf("no English catalogue beside the tool: the English description is not checked here\n");
        // Ends the test as passed, with the checks above already made.
        return;
    }
    for (const std::string& arguments : {"info --json '" + replay.string() + "'", "info '" + replay.string() + "'"}) {
        SCOPED_TRACE(arguments);
        ToolRun english = RunTool(arguments, "en_US.UTF-8");
        ASSERT_EQ(english.status, 0) << english.err;
        EXPECT_NE(english.out.find("score 4321, chain 6, level 2, slowdown"), std::string::npos) << english.out;
        EXPECT_EQ(english.out.find(caption), std::string::npos) << english.out;
    }
}

// Minutes carry over at 60 s; a kept game of almost three minutes.
TEST(ReplayInfoTool, LengthInMinutesAndSeconds) {
    TestServices services;
    fs::path minute = RecordReplay(services, 2400, 0, 0, 1, 0);
    ASSERT_FALSE(minute.empty());
    // Seconds are frames / 40: 6718 gives 167.95, which is 2 minutes and 47.95. Exactly 2400 must
    // read 1:00.00, not 0:60.00.
    const struct {
        std::string path;
        int frames;
        const char* length;
        double seconds;
    } cases[] = {
        {ZELM_SOURCE_DIR "/tests/fixtures/replays/bot-greedy-11.rpy", 6718, "2:47.95", 167.95},
        {minute.string(), 2400, "1:00.00", 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ToolRun json = RunTool("info --json '" + c.path + "'");
        ASSERT_EQ(json.status, 0) << json.err;
        nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << json.out;
        EXPECT_EQ(j["lengthFrames"], c.frames);
        // 167.95 has no exact binary form, so a few units of rounding are allowed.
        EXPECT_DOUBLE_EQ(j["lengthSeconds"].get<double>(), c.seconds);
        EXPECT_EQ(j["length"], c.length);
        ToolRun text = RunTool("info '" + c.path + "'");
        EXPECT_NE(text.out.find("length:          " + std::to_string(c.frames) + " frames, " + c.length),
                  std::string::npos)
            << text.out;
    }
}

TEST(ReplayInfoTool, ReportsABrokenChecksum) {
    TestServices services;
    fs::path replay = RecordReplay(services, 20, 10, 1, 1, 0);
    ASSERT_FALSE(replay.empty());
    // Uncompressed copy with the score changed after the checksum was made.
    std::string command = "gzip -dc '" + replay.string() + "' > '" + services.PathOf("plain.rpy") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Opening for both reading and writing keeps the contents; writing alone would empty the file.
    std::fstream f(services.PathOf("plain.rpy"), std::ios::in | std::ios::out | std::ios::binary);
    // The low byte of the score in the unpacked header: 10 becomes 11, and the other bytes stay.
    f.seekp(61);
    f.put(11);
    // Flushes the byte to disk before the tool opens the file.
    f.close();

    ToolRun json = RunTool("info '" + services.PathOf("plain.rpy") + "' --json");
    // A wrong checksum is reported in the output, not through the exit status.
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json j = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << json.out;
    EXPECT_EQ(j["score"], 11);
    EXPECT_EQ(j["checksumOk"], false);
    // The changed byte grew by one, so the computed sum is one above the stored one.
    EXPECT_EQ(j["checksumStored"].get<int>() + 1, j["checksumComputed"].get<int>());
    EXPECT_EQ(j["compressed"], false);
    EXPECT_EQ(j["endingOneSeen"], 0);
    EXPECT_EQ(j["frames"], 20);
}

TEST(ReplayInfoTool, NotAReplayExitsWithTwoAndOneLineOfReason) {
    TestServices services;
    services.WriteFile("empty.rpy", {});
    services.WriteFile("text.rpy", {'h', 'e', 'l', 'l', 'o', '\n'});
    for (const std::string& path : {services.PathOf("missing.rpy"), services.PathOf("empty.rpy"),
                                    services.PathOf("text.rpy"), services.PathOf("Replay")}) {
        SCOPED_TRACE(path);
        for (const char* flag : {"", " --json"}) {
            ToolRun run = RunTool("info '" + path + "'" + flag);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            // Must stop the test here: for an empty text, size() - 1 wraps round to npos, which is
            // also what find returns, and the next check would pass.
            ASSERT_FALSE(run.err.empty());
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // exactly one line
            EXPECT_NE(run.err.find("not a replay"), std::string::npos);
        }
    }
}

// As the game tells it: a copy that stops inside the header is cut short, not empty.
TEST(ReplayInfoTool, AReplayCutTo40BytesIsCutShort) {
    TestServices services;
    const std::string kept = Slurp(fs::path(ZELM_SOURCE_DIR) / "tests/fixtures/replays/bot-greedy-12-60turns.rpy");
    // Also catches a fixture that could not be read, before 40 bytes are taken from it.
    ASSERT_GT(kept.size(), 40u);
    services.WriteFile("cut.rpy", std::vector<unsigned char>(kept.begin(), kept.begin() + 40));
    ToolRun run = RunTool("info '" + services.PathOf("cut.rpy") + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not a replay: cut short"), std::string::npos) << run.err;
}

TEST(ReplayInfoTool, HelpExplainsEveryCommandAndBadCommandLinesFail) {
    ToolRun help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info FILE [--json]"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    ToolRun infoHelp = RunTool("info --help");
    EXPECT_EQ(infoHelp.status, 0);
    EXPECT_NE(infoHelp.out.find("--json"), std::string::npos);
    // Bad command lines give 1, apart from the 2 for a file that is not a replay. Two file names
    // count as a bad command line, whether or not the files exist.
    EXPECT_EQ(RunTool("").status, 1);
    EXPECT_EQ(RunTool("nonsense").status, 1);
    EXPECT_EQ(RunTool("info").status, 1);
    EXPECT_EQ(RunTool("info a b").status, 1);
}

}  // namespace
