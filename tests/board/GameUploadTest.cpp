// The game's uploads against a board started by the test: a finished game's
// replay goes through the play scene's hook to the queue folder and the
// board; a refused one is dropped; with the board down it stays queued and
// goes at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "BoardTestSupport.h"
#include "UploadQueueSupport.h"
#include "game/BotReplays.h"
#include "app/online/OnlineUploads.h"
#include "game/GameScenes.h"
#include "game/Verify.h"
#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/PlaySettings.h"

namespace fs = std::filesystem;

namespace {

// Beside the queue folder, as the game keeps it.
std::string KeyFile(const fs::path& queue) { return (queue.parent_path() / "board.key").string(); }

BoardAddress Loopback(int port) {
    BoardAddress a;
    std::string why;
    EXPECT_TRUE(ParseBoardUrl("http://127.0.0.1:" + std::to_string(port), &a, &why)) << why;
    return a;
}

TEST(BoardGameUpload, AcceptedRefusedAndQueuedWhileTheBoardIsDown) {
    TestDatabase spool("sqlite");  // a fresh folder
    const fs::path folder = fs::path(spool.url.substr(7)).parent_path() / "Upload";
    const std::vector<uint8_t> good = FixtureBytes("bot-greedy-12-60turns.rpy");
    std::vector<uint8_t> forged = Unpacked(good);
    StoreInt32(forged.data() + kHeaderScore, 999999);
    FixChecksum(forged);

    int downPort = 0;
    {
        TestBoard board;
        OnlineUploads uploads(Loopback(board.port), "ゼルム", folder.string(), KeyFile(folder),
                              CurrentPlatform().GameFiles());
        uploads.Submit(good);
        uploads.Submit(Gzip(forged));
        const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 2);
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].kind, UploadOutcome::Ranked) << outcomes[0].error;
        EXPECT_EQ(outcomes[0].status, 201);
        EXPECT_EQ(outcomes[0].rank, 1);
        EXPECT_EQ(outcomes[0].total, 1);
        EXPECT_EQ(outcomes[1].kind, UploadOutcome::Refused);
        EXPECT_EQ(outcomes[1].status, 422);
        EXPECT_NE(outcomes[1].error.find("score"), std::string::npos) << outcomes[1].error;
        EXPECT_EQ(Queued(folder), 0u);  // answered: nothing left to send
        downPort = board.port;
    }
    // The board is down now: the replay stays queued.
    {
        OnlineUploads uploads(Loopback(downPort), "ゼルム", folder.string(), KeyFile(folder),
                              CurrentPlatform().GameFiles());
        uploads.Submit(FixtureBytes("before-idle-404.rpy"));
        const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, UploadOutcome::Retry);
        EXPECT_EQ(outcomes[0].status, 0);
        // The whole reason, not the library's one word for it.
        EXPECT_EQ(outcomes[0].error, "no answer: could not connect to 127.0.0.1:" + std::to_string(downPort) +
                                         " (is the board running there?)");
        EXPECT_EQ(Queued(folder), 1u);
    }
    // The next start, with a board up: the queued replay goes by itself.
    TestBoard board;
    OnlineUploads uploads(Loopback(board.port), "ゼルム", folder.string(), KeyFile(folder),
                          CurrentPlatform().GameFiles());
    const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, UploadOutcome::Ranked) << outcomes[0].error;
    EXPECT_EQ(Queued(folder), 0u);
    const httplib::Result listed = board.client->Get("/api/v1/scores");
    EXPECT_NE(listed->body.find("ゼルム"), std::string::npos);
}

// Two players' games under one name: the first one's key holds it, the
// second one's upload is refused for good and leaves its queue.
TEST(BoardGameUpload, AnotherPlayersNameIsRefusedAndNotKeptForARetry) {
    TestBoard board;
    TestDatabase first("sqlite"), second("sqlite");
    const fs::path nel = fs::path(first.url.substr(7)).parent_path() / "Upload";
    const fs::path other = fs::path(second.url.substr(7)).parent_path() / "Upload";
    {
        OnlineUploads uploads(Loopback(board.port), "Nel", nel.string(), KeyFile(nel), CurrentPlatform().GameFiles());
        uploads.Submit(FixtureBytes("bot-greedy-11.rpy"));
        const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, UploadOutcome::Ranked) << outcomes[0].error;
    }
    {
        OnlineUploads uploads(Loopback(board.port), "NEL ", other.string(), KeyFile(other),
                              CurrentPlatform().GameFiles());
        uploads.Submit(FixtureBytes("bot-greedy-12-60turns.rpy"));
        const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, UploadOutcome::NameRefused) << outcomes[0].error;
        EXPECT_EQ(outcomes[0].status, 403);
        EXPECT_EQ(outcomes[0].reason, "name-taken");
        EXPECT_NE(OutcomeNotice(outcomes[0], CurrentPlatform().GameLanguage()),
                  OutcomeNotice(UploadOutcome{}, CurrentPlatform().GameLanguage()));
        EXPECT_EQ(Queued(other), 0u);
    }
    // The first player's next game, under a look-alike, is theirs.
    OnlineUploads uploads(Loopback(board.port), "nel", nel.string(), KeyFile(nel), CurrentPlatform().GameFiles());
    uploads.Submit(FixtureBytes("bot-greedy-12-60turns.rpy"));
    const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, UploadOutcome::Ranked) << outcomes[0].error;
    EXPECT_EQ(board.store->List({100, 0, "", {}}).total, 2);
}

TEST(BoardGameUpload, OnlyLoopbackGoesInPlainHttp) {
    BoardAddress a;
    std::string why;
    EXPECT_TRUE(ParseBoardUrl("https://board.example.org/zelm/", &a, &why));
    EXPECT_TRUE(a.https);
    EXPECT_EQ(a.port, 443);
    EXPECT_EQ(a.base, "/zelm");
    EXPECT_TRUE(ParseBoardUrl("http://[::1]:8080", &a, &why));
    EXPECT_EQ(a.host, "::1");
    EXPECT_TRUE(ParseBoardUrl("http://127.0.0.2:9", &a, &why));
    for (const char* bad : {"http://board.example.org", "http://192.168.1.2:8080", "ftp://x", "https://", "https://h:0",
                            "https://user@h", "http://127.0.0.1:99999", "board.example.org"})
        EXPECT_FALSE(ParseBoardUrl(bad, &a, &why)) << bad;
}

// A live game hands its replay over at its end; the tools' runs, with no hook, do not.
TEST(BoardGameUpload, AFinishedGameIsHandedToTheHook) {
    TestDatabase folder("sqlite");
    const fs::path home = fs::current_path();
    fs::current_path(fs::path(folder.url.substr(7)).parent_path());
    fs::create_directory("Replay");
    std::vector<std::vector<uint8_t>> taken;
    {
        HeadlessPlatform backend;
        PlatformInit();
        RunState run(backend.GetPlatform());
        RegisterGameScenes(run);
        run.Open(RunStateParts{});
        UseDefaultGaugeColors(run);
        run.Memory<FinishedGameHook>().take = [&](const std::vector<uint8_t>& replay) { taken.push_back(replay); };
        Bot bot("greedy", 20);
        const BotGame game = PlayBotGame(run, backend, 31337, bot);
        run.Close();
        PlatformEnd();
        ASSERT_EQ(taken.size(), 1u);
        const VerifyResult r = VerifyReplay(taken[0].data(), taken[0].size());
        EXPECT_EQ(r.match, 1);
        EXPECT_EQ(r.score, game.score);
    }
    fs::current_path(home);
}

}  // namespace
