// The ranked daily game: the board's seeds from its secret, the secret's
// file, GET /api/v1/daily and what counts on a day's board; the game's side
// reading the answer and asking again when a day runs out or the board fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "BoardTestSupport.h"
#include "game/BotReplays.h"
#include "app/online/DailyFetch.h"
#include "board/DailyBoard.h"
#include "core/DailySeed.h"

namespace fs = std::filesystem;

namespace {

// Checks the daily game from the seed formula up to the fetcher. The seed, answer and day-board
// tests pass a fixed secret and a fixed time, so they give the same result on any date. The
// secret-file tests each work in a folder of their own, and the server test runs a real board over
// HTTP on today's date. The fetcher tests replace the network with a scripted callback and hand in
// later time points, so that an hour or a minute passes without waiting.
const std::string kSecret = "0123456789abcdef0123456789abcdef";
constexpr int64_t kDay = 20457;  // 2026-01-04

// Unix time in whole seconds, as UtcDayOf takes it. The server test needs it because the board it
// starts answers for the real day.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Walks 100 days in a row. The set drops duplicates, so a size of 100 proves that no two of these
// days share a seed.
TEST(DailyBoard, SeedsAreInRangeAndOwnedByTheSecret) {
    std::set<int32_t> seeds;
    for (int64_t day = kDay; day < kDay + 100; ++day) {
        const int32_t seed = BoardDailySeed(kSecret, day);
        EXPECT_GE(seed, 0);
        EXPECT_LT(seed, kReplaySeedMax);
        seeds.insert(seed);
        EXPECT_NE(seed, BoardDailySeed(kSecret + "x", day)) << "another board, another seed";
    }
    EXPECT_EQ(seeds.size(), 100u) << "a day's seed tells nothing of the next";
    // The second secret is a separate copy, so the seed has to come from the characters and the
    // day alone, with nothing random or remembered between calls.
    EXPECT_EQ(BoardDailySeed(kSecret, kDay), BoardDailySeed(std::string(kSecret), kDay));
}

// The cases sit on both sides of midnight. The last second of a day still has 1 left, and one
// second later the next day starts with the full 86400, so 0 is never given. That matters because
// ReadDailyAnswer refuses 0.
TEST(DailyBoard, TheAnswerNamesTheDayItIsAndTheSecondsLeftOfIt) {
    const struct {
        int64_t now;
        const char* day;
        int64_t left;
    } cases[] = {
        {kDay * 86400, "2026-01-04", 86400},  // the first second of the day has its seed
        {kDay * 86400 + 86399, "2026-01-04", 1},
        {kDay * 86400 + 86400, "2026-01-05", 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const nlohmann::json answer = DailyJson(kSecret, c.now);
        EXPECT_EQ(answer["day"], c.day);
        EXPECT_EQ(answer["secondsLeft"], c.left);
        // The expected seed is worked out from the day's text, not from c.now, so the date and the
        // seed in one answer must belong to the same day.
        int64_t day = 0;
        ASSERT_TRUE(ParseUtcDay(c.day, &day));
        EXPECT_EQ(answer["seed"], BoardDailySeed(kSecret, day));
        DailyAnswer read;
        EXPECT_TRUE(ReadDailyAnswer(answer.dump(), &read)) << "the game reads what the board writes";
        EXPECT_EQ(read.seed, answer["seed"].get<int32_t>());
    }
}

// The time is 01:00 on 2026-01-04, and an empty board name means the seed counts on no day.
// Yesterday's seed still counts for its own day, 2026-01-03, not for today's.
TEST(DailyBoard, OnlyTodaysAndYesterdaysPublishedSeedsCountOnADailyBoard) {
    const int64_t now = kDay * 86400 + 3600;
    const struct {
        int32_t seed;
        const char* board;
    } cases[] = {
        {BoardDailySeed(kSecret, kDay), "2026-01-04"},
        {BoardDailySeed(kSecret, kDay - 1), "2026-01-03"},  // begun before midnight
        {BoardDailySeed(kSecret, kDay - 2), ""},
        {BoardDailySeed(kSecret, kDay + 1), ""},  // not published yet
        {DailySeed(kDay), ""},                    // the game's own formula is ranked nowhere
    };
    for (const auto& c : cases) EXPECT_EQ(DailyBoardOf(kSecret, c.seed, now), c.board) << c.seed;
}

class DailySecretFile : public ::testing::Test {
protected:
    TestDatabase folder{"sqlite"};  // a fresh folder
    // The folder is that of the database file. The file's path is taken to start after the first
    // seven characters of the URL, so a change to the URL's prefix must change the 7 as well.
    fs::path Path(const char* name) { return fs::path(folder.url.substr(7)).parent_path() / name; }
};

// The first load finds no file and makes a secret of 64 lowercase hex digits. The second must read
// the same one back, since a new secret would change the seed of every day.
TEST_F(DailySecretFile, AMissingSecretIsMadeForTheOwnerAndKept) {
    const fs::path path = Path("daily.secret");
    std::string first, again, error;
    ASSERT_TRUE(LoadDailySecret(path.string(), &first, &error)) << error;
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions: read
    // and write for the owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(LoadDailySecret(path.string(), &again, &error)) << error;
    EXPECT_EQ(again, first);
    for (const auto& e : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "nothing left beside it";
}

// Eight threads race to make the same missing file, and whichever wins, all must return its
// secret. The vector has its full size before the first thread starts, so each thread writes to
// its own element and none of them moves.
TEST_F(DailySecretFile, ServersStartedTogetherAgreeOnTheSecret) {
    const fs::path path = Path("daily.secret");
    std::vector<std::string> secrets(8);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (std::string& s : secrets)
        threads.emplace_back([&] {
            std::string error;
            if (!LoadDailySecret(path.string(), &s, &error)) ++failed;
        });
    for (std::thread& t : threads) t.join();
    // Checked along with the secrets because eight failed loads could leave eight equal empty
    // strings, which the comparison below would pass.
    EXPECT_EQ(failed, 0);
    for (const std::string& s : secrets) EXPECT_EQ(s, secrets[0]);
}

// The line end is cut before the length is measured: "short-secret-15" has 15 characters and would
// reach 16 if its newline counted. Spaces inside a secret stay. An empty file is refused too, not
// filled with a new secret as a missing one is.
TEST_F(DailySecretFile, AnOperatorsSecretIsTakenAsWrittenAndAShortOneRefused) {
    const struct {
        const char* text;
        const char* secret;  // nullptr: refused
    } cases[] = {
        {"correct horse battery staple\n", "correct horse battery staple"},
        {"correct horse battery staple\r\n", "correct horse battery staple"},
        {"short-secret-15\n", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path path = Path("operator.secret");
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the load reads it. Binary mode keeps "\r\n" as it stands.
        std::ofstream(path, std::ios::binary) << c.text;
        std::string secret, error;
        EXPECT_EQ(LoadDailySecret(path.string(), &secret, &error), c.secret != nullptr);
        if (c.secret) {
            EXPECT_EQ(secret, c.secret);
        } else {
            EXPECT_NE(error.find("shorter than 16"), std::string::npos) << error;
            // An empty text is left out because find("") matches at position 0 in any string.
            if (*c.text) {
                EXPECT_EQ(error.find(c.text), std::string::npos) << "the reason never holds the secret";
            }
        }
    }
    std::string secret, error;
    // A missing parent folder is not created: the load fails with a reason. A folder standing at
    // the path itself gets a reason of its own.
    EXPECT_FALSE(LoadDailySecret((Path("no folder") / "daily.secret").string(), &secret, &error));
    EXPECT_NE(error.find("cannot make the daily secret"), std::string::npos) << error;
    fs::create_directory(Path("a folder"));
    EXPECT_FALSE(LoadDailySecret(Path("a folder").string(), &secret, &error));
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
}

// Two bot games, one of today's published seed and one of the formula's.
TEST(DailyBoardServer, TheDayBoardRanksOnlyGamesOfThePublishedSeed) {
    BoardOptions options = Unlimited();
    // With the secret known to the test, it can work out for itself the seed the server has to
    // publish.
    options.dailySecret = kSecret;
    TestBoard board(options);
    const httplib::Result daily = board.client->Get("/api/v1/daily");
    ASSERT_TRUE(daily);
    ASSERT_EQ(daily->status, 200);
    DailyAnswer answer;
    ASSERT_TRUE(ReadDailyAnswer(daily->body, &answer)) << daily->body;
    const int64_t today = UtcDayOf(Now());
    EXPECT_EQ(answer.day, FormatUtcDay(today));
    EXPECT_EQ(answer.seed, BoardDailySeed(kSecret, today));

    // The two recordings differ only in their last argument, the seed, so a different result on
    // the board can only come from that. The size checks guard the [0] below.
    const std::vector<BotReplay> ranked = RecordBotReplays(1, 5, 1, "greedy", 30, {}, answer.seed);
    const std::vector<BotReplay> formula = RecordBotReplays(1, 5, 1, "greedy", 30, {}, TodaysDailySeed());
    ASSERT_EQ(ranked.size(), 1u);
    ASSERT_EQ(formula.size(), 1u);
    const httplib::Result a = board.Upload(ranked[0].bytes, "today");
    const httplib::Result b = board.Upload(formula[0].bytes, "formula");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->status, 201) << a->body;
    // A game of an unpublished seed is still accepted and stored. It only stays off the day's
    // board: "daily" is present but null, and "dailyRank" is left out.
    ASSERT_EQ(b->status, 201) << b->body;
    const nlohmann::json onBoard = nlohmann::json::parse(a->body), offBoard = nlohmann::json::parse(b->body);
    EXPECT_EQ(onBoard["seed"], answer.seed);
    EXPECT_EQ(onBoard["daily"], answer.day);
    EXPECT_EQ(onBoard["dailyRank"], 1);
    EXPECT_TRUE(offBoard["daily"].is_null()) << b->body;
    EXPECT_FALSE(offBoard.contains("dailyRank"));

    // The day goes into the query unescaped, which works because it holds only digits and hyphens.
    const httplib::Result list = board.client->Get(("/api/v1/scores?daily=" + answer.day).c_str());
    ASSERT_TRUE(list);
    const nlohmann::json page = nlohmann::json::parse(list->body);
    ASSERT_EQ(page["entries"].size(), 1u) << list->body;
    EXPECT_EQ(page["entries"][0]["name"], "today");

    // The game's own fetch reads the same answer.
    BoardAddress address;
    std::string why;
    ASSERT_TRUE(ParseBoardUrl("http://127.0.0.1:" + std::to_string(board.port), &address, &why)) << why;
    DailyAnswer fetched;
    ASSERT_TRUE(FetchDaily(address, &fetched, &why)) << why;
    EXPECT_EQ(fetched.seed, answer.seed);
    EXPECT_EQ(fetched.day, answer.day);
}

// The limits are tried from both sides: seeds 0 and 536870911 (2^29 - 1) are read and 536870912 is
// not; secondsLeft runs from 1 to 86400. The huge integers are 2^64 - 1 and 2^63, which do not fit
// a signed 64-bit number and would turn negative if converted carelessly. Unknown fields such as
// "more" are ignored, and a body that is not JSON must give false, not an exception.
TEST(DailyAnswerReading, EveryFieldOfItsTypeAndInRange) {
    const struct {
        const char* body;
        bool read;
    } cases[] = {
        {R"({"day":"2027-01-04","seed":295835758,"secondsLeft":17731})", true},
        {R"({"day":"2027-01-04","seed":0,"secondsLeft":86400,"more":[1]})", true},
        {R"({"day":"2027-01-04","seed":536870911,"secondsLeft":1})", true},
        {R"({"day":"2027-01-04","seed":536870912,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":-1,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":18446744073709551615,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":1e30,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":12.5,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":"12","secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":true,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":12,"secondsLeft":0})", false},
        {R"({"day":"2027-01-04","seed":12,"secondsLeft":86401})", false},
        {R"({"day":"2027-01-04","seed":12,"secondsLeft":9223372036854775808})", false},
        {R"({"day":"2027-02-30","seed":12,"secondsLeft":1})", false},
        {R"({"day":20457,"seed":12,"secondsLeft":1})", false},
        {R"({"day":null,"seed":12,"secondsLeft":1})", false},
        {R"({"seed":12,"secondsLeft":1})", false},
        {R"({"day":"2027-01-04","secondsLeft":1})", false},
        {R"({"day":"2027-01-04","seed":12})", false},
        {R"([{"day":"2027-01-04","seed":12,"secondsLeft":1}])", false},
        {R"("2027-01-04")", false},
        {R"({"day":"2027-01-04","seed":12,"secondsLeft":1)", false},
        {"", false},
        {"<html>502 Bad Gateway</html>", false},
    };
    for (const auto& c : cases) {
        DailyAnswer answer;
        // No accepted answer can hold a negative seed, so finding -7 afterwards shows that a
        // refused body did not write the seed.
        answer.seed = -7;
        EXPECT_EQ(ReadDailyAnswer(c.body, &answer), c.read) << c.body;
        if (!c.read) {
            EXPECT_EQ(answer.seed, -7) << "left alone: " << c.body;
        }
    }
}

// The fetcher with a scripted board: what T is offered as answers come, run
// out and fail. Its thread is real: the test polls for each change.
class DailyFetcherTest : public ::testing::Test {
protected:
    using Clock = DailyFetcher::Clock;
    // Shared by the test and the fetcher's thread. The mutex guards results and calls; released is
    // atomic because the callback waits on it without the lock. The tests fill results before they
    // build the fetcher, so that write needs no lock.
    struct Script {
        std::mutex mutex;
        std::vector<bool> results;  // the next fetches' outcomes, in order
        int calls = 0;
        std::atomic<bool> released{false};
    };
    std::shared_ptr<Script> script = std::make_shared<Script>();

    DailyFetcher::Fetch Fetch() {
        // The callback holds its own share of the script, so the script lives as long as the
        // fetcher can call it, whatever becomes of the fixture.
        return [s = script](DailyAnswer* answer, std::string* error) {
            while (!s->released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Locked only after the wait, so that Calls() does not block while a fetch is held
            // back.
            std::lock_guard<std::mutex> lock(s->mutex);
            // Once the list is used up, each further fetch fails.
            const bool ok = s->calls < static_cast<int>(s->results.size()) && s->results[s->calls];
            // Counted before the seed is formed and on failures too, so the seed tells which call
            // answered: the first gives 1001, and a third after two failures gives 1003.
            ++s->calls;
            if (!ok) {
                *error = "scripted failure";
                return false;
            }
            *answer = {"2027-01-04", 1000 + s->calls, 3600};
            return true;
        };
    }
    int Calls() {
        std::lock_guard<std::mutex> lock(script->mutex);
        return script->calls;
    }
    // Offers at now until one is not kind (10 s at most).
    static DailyOffer OfferOtherThan(DailyFetcher& fetcher, DailyOffer::Kind kind, Clock::time_point now) {
        DailyOffer offer = fetcher.Offer(now);
        // The same now is offered each time, so a change of kind comes from the fetch finishing
        // and not from time passing. If the tries run out, the unchanged offer is returned and the
        // caller's own check fails.
        for (int i = 0; i < 10000 && offer.kind == kind; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            offer = fetcher.Offer(now);
        }
        return offer;
    }
};

TEST_F(DailyFetcherTest, AnAnswerHoldsUntilItsDayEndsAndIsThenAskedForAgain) {
    script->results = {true, true};
    DailyFetcher fetcher(Fetch());
    // The script is not released yet, so the fetch cannot finish and Asking is certain here.
    EXPECT_EQ(fetcher.Offer(Clock::now()).kind, DailyOffer::Asking) << "T waits for the first answer";
    script->released = true;
    DailyOffer offer = OfferOtherThan(fetcher, DailyOffer::Asking, Clock::now());
    EXPECT_EQ(offer.kind, DailyOffer::Ranked);
    EXPECT_EQ(offer.seed, 1001);
    EXPECT_EQ(offer.day, "2027-01-04");
    // The scripted answer has 3600 seconds left: halfway through it still holds, with no second
    // call, and at 3601 it is over.
    EXPECT_EQ(fetcher.Offer(Clock::now() + std::chrono::seconds(1800)).kind, DailyOffer::Ranked);
    EXPECT_EQ(Calls(), 1);
    // The day is over: the next day's seed is asked for, and waited for.
    const Clock::time_point later = Clock::now() + std::chrono::seconds(3601);
    offer = fetcher.Offer(later);
    // Either Asking or already Ranked will do, because the released script may answer at once.
    EXPECT_NE(offer.kind, DailyOffer::Unranked);
    // Back to the real time: the second answer also lasts 3600 seconds, so at later, 3601 seconds
    // ahead, it could count as over too. Seed 1002 shows that the first answer does not come back
    // with the earlier time.
    offer = OfferOtherThan(fetcher, DailyOffer::Asking, Clock::now());
    EXPECT_EQ(offer.kind, DailyOffer::Ranked);
    EXPECT_EQ(offer.seed, 1002);
    EXPECT_EQ(Calls(), 2);
}

TEST_F(DailyFetcherTest, AFailureIsUnrankedAndTriedAgainAMinuteLaterWithoutWaiting) {
    script->results = {false, false, true};
    script->released = true;
    DailyFetcher fetcher(Fetch());
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(OfferOtherThan(fetcher, DailyOffer::Asking, start).kind, DailyOffer::Unranked);
    // Taking the error clears it, so the second call returns an empty string and one failure is
    // not reported twice.
    EXPECT_EQ(fetcher.TakeError(), "scripted failure");
    EXPECT_EQ(fetcher.TakeError(), "") << "said once";
    EXPECT_EQ(fetcher.Offer(start + std::chrono::seconds(30)).kind, DailyOffer::Unranked);
    EXPECT_EQ(Calls(), 1) << "not asked again within the minute";
    // A minute on: asked again, and T plays on unranked meanwhile.
    const Clock::time_point minute = Clock::now() + kDailyRetry + std::chrono::seconds(1);
    EXPECT_EQ(fetcher.Offer(minute).kind, DailyOffer::Unranked);
    // Waits on the call count because the second fetch fails as well: the offer is Unranked before
    // and after it, so its kind would not show that the fetch ran.
    for (int i = 0; i < 10000 && Calls() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Calls(), 2);
    const Clock::time_point twoMinutes = minute + kDailyRetry + std::chrono::seconds(1);
    // The count rises inside the callback, before the fetcher has the second result, so one offer
    // might come too early to start the third fetch. Polling repeats it until the third result,
    // the scripted success, arrives.
    const DailyOffer offer = OfferOtherThan(fetcher, DailyOffer::Unranked, twoMinutes);
    EXPECT_EQ(offer.kind, DailyOffer::Ranked);
    EXPECT_EQ(offer.seed, 1003);
}

}  // namespace
