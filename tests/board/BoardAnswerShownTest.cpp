// Which of the board's answers the game-over show and the ending tell: the
// one to the game just handed over, never one to a file queued before it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "UploadQueueSupport.h"
#include "app/online/OnlineUploads.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

namespace fs = std::filesystem;

namespace {

UploadOutcome Ranked(int64_t rank) {
    UploadOutcome o;
    o.kind = UploadOutcome::Ranked;
    o.rank = rank;
    o.total = 9;
    return o;
}

TEST(BoardAnswerShown, TheGamesOwnAnswerAfterThoseQueuedBeforeIt) {
    const struct {
        const char* what;
        int ahead;
        std::vector<std::vector<UploadOutcome>> frames;  // what each frame took
        bool idleAtEnd;
        BoardAnswer::State state;
        std::string line;
    } cases[] = {
        {"its answer",
         0,
         {{Ranked(3)}},
         false,
         BoardAnswer::Answered,
         OutcomeNotice(Ranked(3), CurrentPlatform().GameLanguage())},
        {"none yet", 0, {{}, {}}, false, BoardAnswer::Sending, ""},
        {"two before it, answered over two frames",
         2,
         {{Ranked(1)}, {Ranked(2), Ranked(5)}},
         false,
         BoardAnswer::Answered,
         OutcomeNotice(Ranked(5), CurrentPlatform().GameLanguage())},
        {"only those before it so far", 2, {{Ranked(1), Ranked(2)}}, false, BoardAnswer::Sending, ""},
        {"a later game's answer does not replace it",
         0,
         {{Ranked(4), Ranked(7)}},
         false,
         BoardAnswer::Answered,
         OutcomeNotice(Ranked(4), CurrentPlatform().GameLanguage())},
        {"offline before its turn: sent at the next start",
         1,
         {{UploadOutcome{}}},
         true,
         BoardAnswer::Answered,
         OutcomeNotice(UploadOutcome{}, CurrentPlatform().GameLanguage())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoardAnswer answer;
        answer.state = BoardAnswer::Answered;  // an earlier game's
        answer.line = "old";
        AwaitBoardAnswer(c.ahead, &answer);
        EXPECT_EQ(answer.state, BoardAnswer::Sending);
        EXPECT_EQ(answer.line, "");
        for (size_t i = 0; i < c.frames.size(); ++i)
            TellBoardAnswer(c.frames[i], i + 1 == c.frames.size() && c.idleAtEnd, CurrentPlatform().GameLanguage(),
                            &answer);
        EXPECT_EQ(answer.state, c.state);
        EXPECT_EQ(answer.line, c.line);
    }
}

TEST(BoardAnswerShown, NoGameWaitingTakesNoAnswer) {
    BoardAnswer answer;
    TellBoardAnswer({Ranked(1)}, true, CurrentPlatform().GameLanguage(), &answer);
    EXPECT_EQ(answer.state, BoardAnswer::None);
    EXPECT_EQ(answer.line, "");
}

// An answer already in but not yet taken still comes before the next game's:
// the count a game waits behind holds it.
TEST(BoardAnswerShown, PendingCountsAnswersNotYetTaken) {
    const fs::path home = fs::path(::testing::TempDir()) / "pending-answers";
    fs::remove_all(home);
    BoardAddress address;
    std::string why;
    ASSERT_TRUE(ParseBoardUrl("http://127.0.0.1:1", &address, &why)) << why;  // nothing listens there
    OnlineUploads uploads(address, "Nel", (home / "Upload").string(), (home / "board.key").string(),
                          CurrentPlatform().GameFiles());
    uploads.Submit(std::vector<uint8_t>(100, 1));
    uploads.Submit(std::vector<uint8_t>(100, 2));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!uploads.Idle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(uploads.Idle());
    // The first found the board unreachable; the second waits for the next start, answering nothing now.
    EXPECT_EQ(uploads.Pending(), 1);
    EXPECT_EQ(uploads.TakeOutcomes().size(), 1u);
    EXPECT_EQ(uploads.Pending(), 0);
    EXPECT_EQ(Queued(home / "Upload"), 2u);
}

}  // namespace
