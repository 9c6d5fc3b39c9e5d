// What the game makes of a board's answers, whatever they hold: each is an
// outcome, never an exception, and the upload thread keeps a file queued
// only where sending it again can help. And the player's key file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "StoreUrls.h"
#include "UploadQueueSupport.h"
#include "app/online/BoardClient.h"
#include "app/online/BoardKey.h"
#include "app/online/OnlineUploads.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

namespace fs = std::filesystem;

namespace {

using Kind = UploadOutcome::Kind;
// The content type of a proper answer. It carries a charset, so the rows that use it also show
// that a parameter after the type does no harm.
const std::vector<std::pair<std::string, std::string>> kJson = {{"Content-Type", "application/json; charset=utf-8"}};

// Feeds ReadBoardAnswer a status, headers and a body, and checks the kind that comes out. A
// success status counts as Ranked only when the type is JSON and every field fits: rank from 1 to
// total, an id that fits a signed 64-bit number, daily absent, null or a date. Among the failures,
// 403 is a refusal of the name, 415 and 422 of the game, and 302, 429, 502 and 503 ask for another
// try.
TEST(BoardAnswer, EveryFieldIsReadWithItsTypeChecked) {
    struct Case {
        const char* what;
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        Kind kind;
    };
    // clang-format off
    const Case cases[] = {
        {"the board's answer", 201, kJson, R"({"id":7,"rank":1,"total":2,"daily":null})", Kind::Ranked},
        {"a daily game", 200, kJson, R"({"id":7,"rank":2,"total":2,"daily":"2027-01-04"})", Kind::Ranked},
        {"the id as a string", 201, kJson, R"({"id":"7","rank":1,"total":2})", Kind::Unreadable},
        {"rank null", 201, kJson, R"({"id":7,"rank":null,"total":2})", Kind::Unreadable},
        {"rank as a fraction", 201, kJson, R"({"id":7,"rank":1.5,"total":2})", Kind::Unreadable},
        {"rank 0", 201, kJson, R"({"id":7,"rank":0,"total":2})", Kind::Unreadable},
        {"rank negative", 201, kJson, R"({"id":7,"rank":-1,"total":2})", Kind::Unreadable},
        {"rank past the total", 201, kJson, R"({"id":7,"rank":3,"total":2})", Kind::Unreadable},
        {"an id past 64 bits", 201, kJson, R"({"id":18446744073709551615,"rank":1,"total":2})", Kind::Unreadable},
        {"no total", 201, kJson, R"({"id":7,"rank":1})", Kind::Unreadable},
        {"daily a number", 201, kJson, R"({"id":7,"rank":1,"total":2,"daily":20270104})", Kind::Unreadable},
        {"daily not a date", 201, kJson, R"({"id":7,"rank":1,"total":2,"daily":"yesterday!"})", Kind::Unreadable},
        {"an array", 201, kJson, R"([1,2,3])", Kind::Unreadable},
        {"cut short", 201, kJson, R"({"id":7,"rank":1,"tot)", Kind::Unreadable},
        {"a page, not JSON", 200, {{"Content-Type", "text/html"}}, R"({"id":7,"rank":1,"total":2})", Kind::Unreadable},
        {"no type", 200, {}, R"({"id":7,"rank":1,"total":2})", Kind::Unreadable},
        {"refused", 422, kJson, R"({"error":"the score does not match"})", Kind::Refused},
        {"refused, error a number", 422, kJson, R"({"error":5})", Kind::Refused},
        {"compressed bodies refused", 415, {}, "", Kind::Refused},
        {"the name taken", 403, kJson, R"({"error":"x","reason":"name-taken"})", Kind::NameRefused},
        {"forbidden, no body", 403, {}, "", Kind::NameRefused},
        {"rate limited", 429, kJson, R"({"error":"later"})", Kind::Retry},
        {"a proxy's error page", 502, {{"Content-Type", "text/html"}}, "<html>bad gateway</html>", Kind::Retry},
        {"busy, reason null", 503, kJson, R"({"error":null,"reason":null})", Kind::Retry},
        {"a redirect", 302, {{"Location", "http://elsewhere/"}}, "", Kind::Retry},
    };
    // clang-format on
    for (const Case& c : cases) {
        const UploadOutcome o = ReadBoardAnswer(c.status, c.headers, c.body);
        EXPECT_EQ(o.kind, c.kind) << c.what;
        EXPECT_EQ(o.status, c.status) << c.what;
        // Every outcome but Ranked must carry a text, even when the board sent no body or an error
        // that is not a string.
        EXPECT_FALSE(o.error.empty() && c.kind != Kind::Ranked) << c.what;
    }
    // Takes the body of the table's second row, "a daily game", by its index; a row put in before
    // it would shift this one and the index 19 below, which is "the name taken".
    const UploadOutcome daily = ReadBoardAnswer(200, kJson, cases[1].body);
    EXPECT_EQ(daily.id, 7);
    EXPECT_EQ(daily.rank, 2);
    EXPECT_EQ(daily.total, 2);
    EXPECT_EQ(daily.daily, "2027-01-04");
    EXPECT_EQ(ReadBoardAnswer(403, kJson, cases[19].body).reason, "name-taken");
}

// A board's reason goes to the title and into zelm-replay's JSON lines.
TEST(BoardAnswer, TheBoardsReasonIsShortAndValidUtf8) {
    // The text is 659 bytes long: 150 letters, three characters of three bytes each, then 500
    // letters. At most 200 may be left, and the first 150 must come through unchanged.
    const std::string longReason = std::string(150, 'a') + "\u30bc\u30eb\u30e0" + std::string(500, 'b');
    const UploadOutcome o = ReadBoardAnswer(422, kJson, nlohmann::json({{"error", longReason}}).dump());
    EXPECT_LE(o.error.size(), 200u);
    EXPECT_EQ(o.error.substr(0, 150), std::string(150, 'a'));
    // dump throws on a string that is not valid UTF-8, so getting through it is the check.
    EXPECT_NO_THROW(nlohmann::json(o.error).dump());
    // Invalid UTF-8 escapes JSON's parser only as \u escapes of lone surrogates.
    const UploadOutcome lone = ReadBoardAnswer(400, kJson, R"({"error":"a\ud800b"})");
    // Whether the parser refuses the lone surrogate or lets it by, the text kept in the outcome
    // must still be fit to write as JSON.
    EXPECT_NO_THROW(nlohmann::json(lone.error).dump());
}

// A board of the test's own that gives the answers of a table, in turn.
class ScriptedBoard {
public:
    // One scripted reply: the HTTP status, the content type and the body.
    struct Answer {
        int status;
        std::string type;
        std::string body;
    };
    // The handler is set and the port bound before the thread starts, so the port is known as soon
    // as the constructor returns. The handler keeps a pointer to this object, which therefore must
    // not be moved or copied while it serves.
    explicit ScriptedBoard(std::vector<Answer> answers) : answers(std::move(answers)) {
        server.Post("/api/v1/replays", [this](const httplib::Request& req, httplib::Response& res) {
            // Requests are handled on the server's own threads, while the test reads the list from
            // another; the lock covers both the counter and the list.
            std::lock_guard<std::mutex> lock(mutex);
            authorizations.push_back(req.get_header_value("Authorization"));
            // Past the end the last answer is given again: with six answers, a seventh request has
            // index 6 and gets number 5. The member is named through this because the
            // constructor's parameter has the same name and has been moved from.
            const Answer& a = this->answers[std::min(next++, this->answers.size() - 1)];
            res.status = a.status;
            res.set_content(a.body, a.type);
        });
        // The system picks a free port, so tests running side by side do not collide.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // Stopping the server makes listen_after_bind return, and only then can the join end. Without
    // the join, destroying a running std::thread would end the program.
    ~ScriptedBoard() {
        server.stop();
        thread.join();
    }
    std::vector<Answer> answers;
    std::mutex mutex;
    size_t next = 0;
    // The Authorization header of each request in order of arrival; its size is also the number of
    // requests made.
    std::vector<std::string> authorizations;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// Seven files go out in order against six answers. The first five are settled, whether unreadable
// or refused, and leave the queue. The 503 keeps its file and stops the sending, so the seventh is
// never sent and two of the seven stay queued.
TEST(BoardAnswer, TheUploadThreadKeepsOnlyWhatARetryCanHelp) {
    ScriptedBoard board({
        {201, "application/json", R"({"id":"7","rank":1,"total":2})"},
        {201, "application/json", R"({"rank":null})"},
        {200, "text/html", "<html>welcome to the hotel</html>"},
        {403, "application/json", R"({"error":"this name is another player's","reason":"name-taken"})"},
        {422, "application/json", R"({"error":["not","a","string"]})"},
        {503, "text/plain", "busy"},
    });
    // Used only for the folder it gives: dropping the first seven characters of its url, the
    // length of "sqlite:", leaves a path, and the queue and the key file go beside it.
    TestDatabase spool("sqlite");
    const fs::path home = fs::path(spool.url.substr(7)).parent_path();
    const fs::path folder = home / "Upload";
    BoardAddress address;
    std::string why;
    ASSERT_TRUE(ParseBoardUrl("http://127.0.0.1:" + std::to_string(board.port), &address, &why)) << why;
    {
        OnlineUploads uploads(address, "Nel", folder.string(), (home / "board.key").string(),
                              CurrentPlatform().GameFiles());
        // Each body is 100 bytes of its own number, 0 to 6, so no two files are alike.
        for (int i = 0; i < 7; ++i) uploads.Submit(std::vector<uint8_t>(100, static_cast<uint8_t>(i)));
        // Waits for six and not seven, since the last file gets no answer in this run.
        const std::vector<UploadOutcome> outcomes = WaitForOutcomes(uploads, 6);
        ASSERT_EQ(outcomes.size(), 6u);
        const Kind kinds[] = {Kind::Unreadable,  Kind::Unreadable, Kind::Unreadable,
                              Kind::NameRefused, Kind::Refused,    Kind::Retry};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(outcomes[i].kind, kinds[i]) << i << ": " << outcomes[i].error;
        EXPECT_EQ(outcomes[3].reason, "name-taken");
        // The busy board's file and the one after it wait for the next start.
        EXPECT_EQ(Queued(folder), 2u);
    }
    // Every upload carried the same key, the one in the player's file.
    std::string key;
    // The file exists by now, so this reads the key the uploads used and makes no new one.
    ASSERT_TRUE(LoadOrMakeBoardKey((home / "board.key").string(), &key, &why)) << why;
    std::lock_guard<std::mutex> lock(board.mutex);
    // Six requests for seven files: nothing was sent after the busy answer.
    ASSERT_EQ(board.authorizations.size(), 6u);
    for (const std::string& sent : board.authorizations) EXPECT_EQ(sent, "Bearer " + key);
}

// Follows one key file through its life: made on the first call, read back unchanged on the
// second, and replaced once its content is no key, with the old content moved to a ".damaged" file
// beside it.
TEST(BoardKey, MadeOnceReadableByThePlayerAloneAndADamagedOneKeptAside) {
    TestDatabase scratch("sqlite");
    const fs::path home = fs::path(scratch.url.substr(7)).parent_path();
    const std::string path = (home / "Replay" / "board.key").string();
    std::string first, again, why;
    ASSERT_TRUE(LoadOrMakeBoardKey(path, &first, &why)) << why;
    EXPECT_TRUE(IsBoardKey(first));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask leaves the permission bits alone; 0600 is read and write for the owner and nothing
    // for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(LoadOrMakeBoardKey(path, &again, &why)) << why;
    EXPECT_EQ(again, first);
    // Another run's key is another key.
    std::string other;
    ASSERT_TRUE(LoadOrMakeBoardKey((home / "other.key").string(), &other, &why)) << why;
    EXPECT_NE(other, first);

    // Overwrites the key in place, so the next call finds a file that is there but holds no key.
    // It must still succeed and give a new one.
    std::ofstream(path, std::ios::trunc) << "not a key\n";
    ASSERT_TRUE(LoadOrMakeBoardKey(path, &again, &why)) << why;
    EXPECT_TRUE(IsBoardKey(again));
    EXPECT_NE(again, first);
    std::ifstream damaged(path + ".damaged");
    std::string kept;
    std::getline(damaged, kept);
    EXPECT_EQ(kept, "not a key");
    // The last of these is 64 hexadecimal digits in capitals, so the right kind of digits is not
    // enough to pass.
    for (const char* bad : {"", "abc", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"})
        EXPECT_FALSE(IsBoardKey(bad)) << bad;
}

}  // namespace
