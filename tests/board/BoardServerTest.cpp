// The board over HTTP, in the test's process: what it takes and what it
// refuses (real replays, each spoilt in one way), names, parameters, IDs,
// the limits on size, rate and queue.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "game/BotReplays.h"
#include "board/VerifyQueue.h"
#include "core/SaveData.h"
#include "support/TempWorkDir.h"

namespace {

using nlohmann::json;

// A record whose left button went down: flipping it changes the game.
size_t FirstClick(const std::vector<uint8_t>& unpacked) {
    // Records lie back to back after the header, so stepping by kFrameRecordSize keeps `at` on the
    // first byte of a record, and the bound leaves out a record cut short at the end. Byte 8 of a
    // record is its left button.
    for (size_t at = kReplayHeaderSize; at + kFrameRecordSize <= unpacked.size(); at += kFrameRecordSize)
        if (unpacked[at + 8] == 1) return at + 8;
    // ADD_FAILURE marks the test failed but does not leave the function, so an offset still has to
    // be returned for the caller to index with.
    ADD_FAILURE() << "no click in the replay";
    return kReplayHeaderSize;
}

// One upload and the status it must get. Cases depend on their order: a 200 means the game was
// accepted by an earlier case on the same board.
struct Case {
    std::string what;
    std::vector<uint8_t> body;
    int status;
};

// Each real replay whole, then spoilt in each way a file gets spoilt or forged.
std::vector<Case> CasesFor(const std::string& label, const std::vector<uint8_t>& file) {
    const std::vector<uint8_t> plain = Unpacked(file);
    std::vector<Case> cases;
    // This has to be the first case of a replay: it creates the entry that the 200 cases below are
    // matched with.
    cases.push_back({label + " whole", file, 201});
    cases.push_back({label + " the same file again", file, 200});
    {
        std::vector<uint8_t> restamped = plain;  // another time stamp: the same game
        // One bit of the time stamp is flipped and the checksum remade, so neither the file's
        // bytes nor its checksum equal those of the accepted upload. The 200 therefore rests on
        // the game itself.
        restamped[kHeaderTimeStamp] ^= 1;
        FixChecksum(restamped);
        cases.push_back({label + " the same game stamped and packed anew", Gzip(restamped, 9), 200});
    }
    {
        std::vector<uint8_t> clicked = plain;
        // A press becomes no press, and the checksum is left as it was.
        clicked[FirstClick(clicked)] = 0;
        cases.push_back({label + " one byte of the records altered", Gzip(clicked), 422});
    }
    {
        std::vector<uint8_t> claimed = plain;
        // With the checksum remade, the header agrees with itself, and the false score shows up
        // when it is compared with what the re-play reaches.
        StoreInt32(claimed.data() + kHeaderScore, LoadInt32(claimed.data() + kHeaderScore) + 10);
        FixChecksum(claimed);
        cases.push_back({label + " the header's score raised, checksum made good", Gzip(claimed), 422});
        // Starts again from the unspoilt bytes; otherwise the second raise would add to the first
        // and the remade checksum would stay in place.
        claimed = plain;
        StoreInt32(claimed.data() + kHeaderScore, LoadInt32(claimed.data() + kHeaderScore) + 10);
        cases.push_back({label + " the header's score raised", Gzip(claimed), 422});
    }
    {
        std::vector<uint8_t> sum = plain;
        sum[kHeaderChecksum] ^= 0x40;
        cases.push_back({label + " the checksum altered", Gzip(sum), 422});
    }
    // Half of the packed file: the gzip stream itself breaks off, unlike the next case, where the
    // stream is whole and its content is short.
    cases.push_back(
        {label + " the file truncated", std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2), 422});
    // A record has fields up to byte 11, so it is longer than 5 bytes, and dropping 5 cannot end
    // on a record boundary.
    cases.push_back({label + " cut inside a record", Gzip(std::vector<uint8_t>(plain.begin(), plain.end() - 5)), 422});
    {
        std::vector<uint8_t> longer = plain;
        // Repeats the last ten records after the end. They are copied from `plain` because a
        // vector's insert must not be given a range of the vector itself.
        longer.insert(longer.end(), plain.end() - 10 * kFrameRecordSize, plain.end());
        cases.push_back({label + " records after the game over", Gzip(longer), 422});
    }
    // The unpacked bytes sent as they are: good content without the gzip wrapping.
    cases.push_back({label + " not gzip", plain, 422});
    {
        std::vector<uint8_t> trailed = file;  // what the game's reader would take as the end
        trailed.insert(trailed.end(), {'x', 0, 0, 0});
        cases.push_back({label + " bytes after the gzip stream", trailed, 422});
    }
    return cases;
}

// Builds seven replays, turns each into its twelve cases and sends them in order to one board
// under one name. With the empty body that makes 85 uploads: 7 answered 201, 14 answered 200 and
// 64 refused.
TEST(BoardServer, TakesWholeReplaysAndRefusesEverySpoiltOne) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> replays = {
        {"fixture bot-greedy-12", FixtureBytes("bot-greedy-12-60turns.rpy")},
        {"fixture before-greedy-707-seen", FixtureBytes("before-greedy-707-seen.rpy")},
    };
    // The loop variable is a plain reference because the bytes are moved out of the game and not
    // copied.
    for (BotReplay& game : RecordBotReplays(2, 4242, 17, "greedy", 40))
        replays.emplace_back("bot game " + std::to_string(game.game.seed), std::move(game.bytes));
    // The board plays every upload with fresh save data; the player's own
    // (games played, endings seen) must not make a genuine game refused.
    struct Player {
        // The save data a player starts with, and in specialGame the kind of game the recording
        // must then turn out to be.
        const char* what;
        int gamesPlayed, specialGamePlayed, endingOneSeen;
        int specialGame;
    };
    const Player players[] = {{"the special game after 12 games", 12, 0, 0, 1},
                              {"a game after the special game", 20, 1, 0, 0},
                              {"a game with every colour, first ending seen", 30, 1, 1, 0}};
    int botSeed = 5151;
    for (const Player& p : players) {
        // The callback fills in the save data for the recording, which the board does not get to
        // see. botSeed goes up by one per player, so the three calls are given 5151, 5152 and
        // 5153.
        std::vector<BotReplay> games = RecordBotReplays(1, botSeed++, 1, "greedy", 40, [&](SaveData& save) {
            save.gamesPlayed = p.gamesPlayed;
            save.specialGamePlayed = p.specialGamePlayed;
            save.endingOneSeen = p.endingOneSeen;
        });
        // Fatal, because games[0] is read next.
        ASSERT_EQ(games.size(), 1u) << p.what;
        // Makes sure the save data took effect. Otherwise the replay could be an ordinary game,
        // and its acceptance would say nothing about the special one.
        EXPECT_EQ(games[0].game.specialGame, p.specialGame) << p.what;
        replays.emplace_back(p.what, std::move(games[0].bytes));
    }
    // Two fixtures, two bot games and three players' games.
    ASSERT_EQ(replays.size(), 7u);

    TestBoard board;
    std::vector<Case> cases = {{"empty", {}, 422}};
    // Keeps the order CasesFor gives, so that a replay's "whole" case runs before the cases that
    // count on its entry.
    for (const auto& [label, file] : replays)
        for (Case& c : CasesFor(label, file)) cases.push_back(std::move(c));
    // The ID of the entry accepted last. It changes at each 201, that is, when the next replay's
    // cases begin.
    int64_t firstId = 0;
    for (const Case& c : cases) {
        const httplib::Result res = board.Upload(c.body, "tester");
        // Stops the test when no answer came, since the lines below dereference the result.
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        // Parsed without exceptions: a body that is not JSON gives a discarded value, in which
        // contains() finds nothing, so the check fails with a message and the test goes on.
        const json body = json::parse(res->body, nullptr, false);
        // A refusal has an "error" and no entry, so the checks on the entry's fields are skipped.
        if (c.status >= 400) {
            EXPECT_TRUE(body.contains("error")) << c.what << ": " << res->body;
            continue;
        }
        for (const char* key : {"id", "name", "score", "maxChain", "level", "frames", "seed", "daily", "rank"})
            EXPECT_TRUE(body.contains(key)) << c.what << " lacks " << key;
        if (c.status == 201) firstId = body["id"];
        EXPECT_EQ(body["id"], firstId) << c.what;  // 200: the entry accepted before
        EXPECT_EQ(body["total"], 1) << c.what;     // one player
    }
    // Seven games of one player: one place, the best game's, ranked by the
    // re-play's numbers (the fixture's are known).
    const json scores = json::parse(board.client->Get("/api/v1/scores?limit=100")->body);
    EXPECT_EQ(scores["total"], 1);
    ASSERT_EQ(scores["entries"].size(), 1u);
    const json& best = scores["entries"][0];
    EXPECT_EQ(best["score"], 103550);
    EXPECT_EQ(best["maxChain"], 10);
    EXPECT_EQ(best["level"], 26);
    EXPECT_EQ(best["frames"], 8074);
    EXPECT_EQ(best["rank"], 1);
}

// A player's worse games are kept and answered, not ranked; pages go on
// from an entry's place.
TEST(BoardServer, OnePlacePerPlayerAndPagesAfterAnEntry) {
    TestBoard board;
    // EXPECT and not ASSERT, because a fatal check can only return from a function returning void
    // and this lambda hands back the answer's JSON.
    auto upload = [&](const char* file, const char* name) {
        const httplib::Result res = board.Upload(FixtureBytes(file), name);
        EXPECT_TRUE(res && res->status == 201) << file << ": " << (res ? res->body : "no answer");
        return res ? json::parse(res->body, nullptr, false) : json();
    };
    // The order matters. Ann's 7710 is there before her 30, so the later upload is answered as
    // unranked while its "rank" is still 1, the place her 7710 holds. Bob's 5330 comes second.
    const json annBest = upload("bot-greedy-12-60turns.rpy", "Ann");  // 7710
    const json bob = upload("before-greedy-505-30turns.rpy", "Bob");  // 5330
    const json annWorse = upload("before-idle-404.rpy", "Ann");       // 30
    EXPECT_EQ(annBest["ranked"], true);
    EXPECT_EQ(annWorse["ranked"], false);
    EXPECT_EQ(annWorse["rank"], 1);  // the player's place
    // Three entries are stored by now, but the total counts players: Ann and Bob.
    EXPECT_EQ(annWorse["total"], 2);
    EXPECT_EQ(bob["rank"], 2);

    const std::string worseId = std::to_string(annWorse["id"].get<int64_t>());
    // The unranked game can still be fetched by its ID, and so can its file.
    const json found = json::parse(board.client->Get(("/api/v1/replays/" + worseId).c_str())->body);
    EXPECT_EQ(found["score"], 30);
    EXPECT_EQ(found["ranked"], false);
    EXPECT_EQ(board.client->Get(("/replays/" + worseId + ".rpy").c_str())->status, 200);

    const json all = json::parse(board.client->Get("/api/v1/scores")->body);
    ASSERT_EQ(all["entries"].size(), 2u);
    EXPECT_EQ(all["total"], 2);
    EXPECT_EQ(all["entries"][0]["id"], annBest["id"]);
    EXPECT_EQ(all["entries"][1]["id"], bob["id"]);
    // The page begins behind the given entry: after Ann's place 1 comes Bob. His rank stays 2
    // although he is first on this page, so ranks count from the top of the board.
    const std::string after = "/api/v1/scores?limit=1&after=" + std::to_string(annBest["id"].get<int64_t>());
    const json second = json::parse(board.client->Get(after.c_str())->body);
    ASSERT_EQ(second["entries"].size(), 1u);
    EXPECT_EQ(second["entries"][0]["id"], bob["id"]);
    EXPECT_EQ(second["entries"][0]["rank"], 2);
    EXPECT_EQ(second["total"], 2);
    // After a place below every best: nothing.
    const json none = json::parse(board.client->Get(("/api/v1/scores?after=" + worseId).c_str())->body);
    // The ID given here is of an entry that is not on the list itself. Its score of 30 still marks
    // a place, and Bob's 5330 lies above it.
    EXPECT_TRUE(none["entries"].empty());
    // The page: each player once.
    const std::string page = board.client->Get("/")->body;
    EXPECT_NE(page.find("2 players in all"), std::string::npos);
    EXPECT_NE(page.find("/replays/" + std::to_string(annBest["id"].get<int64_t>()) + ".rpy"), std::string::npos);
    EXPECT_EQ(page.find("/replays/" + worseId + ".rpy"), std::string::npos);
}

// A record of no press, well before the game over.
size_t QuietRecord(const std::vector<uint8_t>& unpacked) {
    // Starts 100 records in and looks for one with both button bytes, 8 and 9, at zero. The caller
    // can then change that record without overwriting a press.
    for (size_t at = kReplayHeaderSize + 100 * kFrameRecordSize; at + kFrameRecordSize <= unpacked.size();
         at += kFrameRecordSize)
        if (unpacked[at + 8] == 0 && unpacked[at + 9] == 0) return at;
    ADD_FAILURE() << "no quiet record";
    return kReplayHeaderSize;
}

// Bytes that change nothing of the game make no new entry; bytes no live game
// writes are not judged at all, however the header is made good.
TEST(BoardServer, OneGameIsOneEntryAndOnlyLiveRecordingsAreJudged) {
    const std::vector<uint8_t> file = FixtureBytes("bot-greedy-12-60turns.rpy");
    const std::vector<uint8_t> plain = Unpacked(file);
    // The offset of one record, shared by the changes below. Within it, byte 0 starts the frame
    // number, 4 and 6 the mouse's x and y, 8 and 9 are the left and right buttons, and 10 starts
    // the stall.
    const size_t quiet = QuietRecord(plain);
    // Gives a packed copy of the replay with one change made and the checksum remade, so that a
    // refusal cannot be put down to a stale checksum.
    auto altered = [&](auto change) {
        std::vector<uint8_t> copy = plain;
        change(copy);
        FixChecksum(copy);
        return Gzip(copy);
    };
    // Variants of the same game: these must be answered 200 with the first upload's ID.
    const struct {
        const char* what;
        std::vector<uint8_t> body;
    } copies[] = {
        {"the mouse moved on a frame without a click",
         altered([&](auto& p) { StoreInt16(p.data() + quiet + 4, 600), StoreInt16(p.data() + quiet + 6, 20); })},
        {"a right press over nothing", altered([&](auto& p) {
             StoreInt16(p.data() + quiet + 4, 5), StoreInt16(p.data() + quiet + 6, 5), p[quiet + 9] = 1;
         })},
        {"the colour flag set", altered([](auto& p) { p[kHeaderEndingOneSeen] = 1; })},
        {"another slowdown rate", altered([](auto& p) { StoreDouble(p.data() + kHeaderSlowdownRate, 12.5); })},
        {"packed in two gzip members",
         [&] {
             // Split at byte 500 and packed as two gzip members, which a reader must unpack one
             // after the other to get the same bytes back. This is allowed, unlike the stray bytes
             // after the stream in CasesFor.
             std::vector<uint8_t> two = Gzip(std::vector<uint8_t>(plain.begin(), plain.begin() + 500));
             const std::vector<uint8_t> rest = Gzip(std::vector<uint8_t>(plain.begin() + 500, plain.end()));
             two.insert(two.end(), rest.begin(), rest.end());
             return two;
         }()},
        {"followed by an empty gzip member",
         [&] {
             // An empty member is valid gzip and adds no bytes to the content.
             std::vector<uint8_t> then = file;
             const std::vector<uint8_t> empty = Gzip({});
             then.insert(then.end(), empty.begin(), empty.end());
             return then;
         }()},
    };
    // Variants to be refused, each with a part of the message expected. Status 422 alone would
    // also fit a refusal for some other reason.
    const struct {
        const char* what;
        std::vector<uint8_t> body;
        const char* problem;
    } crafted[] = {
        {"a frame number out of sequence", altered([&](auto& p) { StoreInt32(p.data() + quiet, 7); }),
         "its frame number is out of sequence"},
        {"a stall of 5", altered([&](auto& p) { StoreInt16(p.data() + quiet + 10, 5); }),
         "its stall is one the game never records"},
        {"a negative stall", altered([&](auto& p) { StoreInt16(p.data() + quiet + 10, -200); }),
         "its stall is one the game never records"},
        {"the mouse outside the window", altered([&](auto& p) { StoreInt16(p.data() + quiet + 4, -3); }),
         "the mouse is outside"},
        {"both buttons at once", altered([&](auto& p) { p[quiet + 8] = p[quiet + 9] = 1; }), "one press of one button"},
    };

    TestBoard board;
    // The unchanged file goes first: its ID is the one the copies must come back with.
    const httplib::Result first = board.Upload(file, "tester");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;
    const int64_t id = json::parse(first->body)["id"];
    for (const auto& c : copies) {
        const httplib::Result res = board.Upload(c.body, "tester");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 200) << c.what << ": " << res->body;
        EXPECT_EQ(json::parse(res->body, nullptr, false).value("id", int64_t{0}), id) << c.what;
    }
    for (const auto& c : crafted) {
        const httplib::Result res = board.Upload(c.body, "tester");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 422) << c.what << ": " << res->body;
        EXPECT_NE(res->body.find(c.problem), std::string::npos) << c.what << ": " << res->body;
    }
    EXPECT_EQ(json::parse(board.client->Get("/api/v1/scores")->body)["total"], 1);
}

TEST(BoardServer, SizeLimitsAnswer413) {
    TestBoard board;
    // 4 MiB and one byte, 4194305 in all, just over the limit on the body. The content does not
    // matter.
    EXPECT_EQ(board.Upload(std::vector<uint8_t>((4u << 20) + 1, 0x1f), "big")->status, 413);
    // A small body that unpacks to more than four hours of frames.
    std::vector<uint8_t> plain = Unpacked(FixtureBytes("before-idle-404.rpy"));
    // 4 x 60 x 60 x 40 is 576000 frames, so this is one record too many. The added records are
    // zeros, which pack very small.
    plain.resize(kReplayHeaderSize + static_cast<size_t>(4 * 60 * 60 * 40 + 1) * kFrameRecordSize, 0);
    const std::vector<uint8_t> bomb = Gzip(plain, 9);
    // Shows that the packed body is far below 4 MiB, so the 413 must come from the unpacked
    // length.
    ASSERT_LT(bomb.size(), 100000u);
    const httplib::Result res = board.Upload(bomb, "bomb");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413) << res->body;
}

TEST(BoardServer, NamesAreCheckedAndComeBackAsSent) {
    TestBoard board;
    const std::vector<uint8_t> file = FixtureBytes("before-idle-404.rpy");
    // Each name is wrong in one way. The one with a NUL is given its length, 5, or the string
    // would end before the NUL and be the good name "nul". The last literal is in two pieces
    // because the "e" of "evil" would otherwise be read as part of the hex escape.
    const std::string badNames[] = {"",
                                    "abcdefghijklmnopq",       // 17
                                    "tab\there",               // control
                                    std::string("nul\0x", 5),  // control
                                    "del\x7f",                 // control
                                    "c1\xc2\x85",              // U+0085
                                    "bad\xff",                 // not UTF-8
                                    "overlong\xc0\xaf",        // overlong '/'
                                    "surrogate\xed\xa0\x80",   // U+D800
                                    "cut\xe3\x81",             // cut character
                                    "rlo\xe2\x80\xae"
                                    "evil"};  // U+202E
    for (const std::string& name : badNames) {
        const httplib::Result res = board.Upload(file, name);
        ASSERT_TRUE(res);
        // Some of these names are not UTF-8, and dump() throws on those by default; replacing the
        // bad bytes lets the failure message be printed.
        EXPECT_EQ(res->status, 400) << json(name).dump(-1, ' ', true, json::error_handler_t::replace);
        EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("error"));
    }
    // The name given twice
    EXPECT_EQ(
        board.client
            ->Post("/api/v1/replays?name=a&name=b", std::string(file.begin(), file.end()), "application/octet-stream")
            ->status,
        400);
    // Sixteen characters of any script are fine, and come back unchanged.
    const std::string name = "<b>\"'&ゼルム😀</b>";
    // The name takes 23 bytes in UTF-8, so the limit of sixteen must be counted in characters and
    // not in bytes.
    const httplib::Result res = board.Upload(file, name);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const json entry = json::parse(res->body);
    EXPECT_EQ(entry["name"], name);
    EXPECT_EQ(
        json::parse(
            board.client->Get(("/api/v1/replays/" + std::to_string(entry["id"].get<int64_t>())).c_str())->body)["name"],
        name);
    const std::string page = board.client->Get("/")->body;
    // JSON returns the name as it was sent, but the HTML page must escape it, or the browser would
    // take a player's name for markup.
    EXPECT_EQ(page.find("<b>\"'"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;&quot;&#39;&amp;ゼルム😀&lt;/b&gt;"), std::string::npos);
}

TEST(BoardServer, ParametersAndIdsAreParsedStrictly) {
    TestBoard board;
    // Puts one entry on the board, so that the table has an ID known to exist beside ones that do
    // not.
    const json added = json::parse(board.Upload(FixtureBytes("before-idle-404.rpy"), "idle")->body);
    const std::string id = std::to_string(added["id"].get<int64_t>());
    struct Get {
        std::string path;
        int status;
    };
    // Limits are tried on both sides: 100 and 101, 10000 and 10001. "%2B5" decodes to "+5", and
    // twenty nines do not fit in 64 bits. A well-formed ID without an entry is 404 in a path but
    // 400 as `after`, where it is a parameter.
    const Get gets[] = {
        {"/api/v1/scores", 200},
        {"/api/v1/scores?limit=100&offset=0", 200},
        {"/api/v1/scores?daily=2025-02-28", 200},
        {"/api/v1/scores?limit=0", 400},
        {"/api/v1/scores?limit=101", 400},
        {"/api/v1/scores?limit=abc", 400},
        {"/api/v1/scores?limit=1e2", 400},
        {"/api/v1/scores?limit=%2B5", 400},
        {"/api/v1/scores?offset=-1", 400},
        {"/api/v1/scores?offset=10000", 200},
        {"/api/v1/scores?offset=10001", 400},
        {"/api/v1/scores?offset=1000000000", 400},
        {"/api/v1/scores?after=" + id, 200},
        {"/api/v1/scores?after=" + id + "&daily=2025-02-28", 200},
        {"/api/v1/scores?after=424242", 400},
        {"/api/v1/scores?after=0", 400},
        {"/api/v1/scores?after=x", 400},
        {"/api/v1/scores?after=" + id + "&offset=0", 400},
        {"/api/v1/scores?after=" + id + "&after=2", 400},
        {"/api/v1/scores?limit=5&limit=6", 400},
        {"/api/v1/scores?daily=2025-02-30", 400},
        {"/api/v1/scores?daily=2025-2-28", 400},
        {"/api/v1/scores?daily=today", 400},
        {"/api/v1/replays/" + id, 200},
        {"/api/v1/replays/0", 400},
        {"/api/v1/replays/0" + id, 400},
        {"/api/v1/replays/" + id + "a", 400},
        {"/api/v1/replays/-1", 400},
        {"/api/v1/replays/99999999999999999999", 400},
        {"/api/v1/replays/424242", 404},
        {"/replays/" + id + ".rpy", 200},
        {"/replays/..%2F" + id + ".rpy", 404},
        {"/replays/424242.rpy", 404},
        {"/healthz", 200},
        {"/nothing", 404},
    };
    for (const Get& g : gets) {
        const httplib::Result res = board.client->Get(g.path.c_str());
        ASSERT_TRUE(res) << g.path;
        EXPECT_EQ(res->status, g.status) << g.path << ": " << res->body;
    }
    const httplib::Result file = board.client->Get(("/replays/" + id + ".rpy").c_str());
    EXPECT_EQ(file->get_header_value("Content-Type"), kReplayMimeType);
    const std::vector<uint8_t> fixture = FixtureBytes("before-idle-404.rpy");
    // The download is byte for byte the file that was uploaded, not one packed anew.
    EXPECT_EQ(file->body, std::string(fixture.begin(), fixture.end()));
    const json page = json::parse(board.client->Get("/api/v1/scores?limit=1")->body);
    ASSERT_EQ(page["entries"].size(), 1u);
    for (const char* key : {"rank", "id", "name", "score", "maxChain", "level", "frames", "uploadedAt"})
        EXPECT_TRUE(page["entries"][0].contains(key)) << key;
}

// With the browser version's folder: its files at /play/ (and nothing beside
// the folder), and a "watch" link by each replay; without it, neither.
TEST(BoardServer, ServesTheBrowserVersionAndLinksWatchingOnlyWhenGivenIt) {
    TempWorkDir work("zelm-board-game");
    // The served folder is one level down, which leaves room for a file beside it that must stay
    // out of reach.
    std::filesystem::create_directory(work.Path() / "web");
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(work.Path() / "web" / "index.html", "<!doctype html>game");
    // The length is given because the text starts with a NUL and would otherwise be empty.
    write(work.Path() / "web" / "zelm.wasm", std::string("\0asm", 4));
    write(work.Path() / "secret.txt", "secret");

    BoardOptions options = Unlimited();
    options.gameDir = (work.Path() / "web").string();
    TestBoard board(options);
    const json added = json::parse(board.Upload(FixtureBytes("before-idle-404.rpy"), "idle")->body);
    const std::string id = std::to_string(added["id"].get<int64_t>());
    struct Get {
        std::string path;
        int status;
        std::string type;
    };
    const Get gets[] = {
        {"/play/", 200, "text/html"},
        {"/play/index.html", 200, "text/html"},
        {"/play/zelm.wasm", 200, "application/wasm"},
        {"/play/missing.js", 404, ""},
        {"/play/../secret.txt", 404, ""},
        {"/play/..%2Fsecret.txt", 404, ""},
        {"/replays/" + id + ".rpy", 200, kReplayMimeType},
    };
    for (const Get& g : gets) {
        const httplib::Result res = board.client->Get(g.path.c_str());
        ASSERT_TRUE(res) << g.path;
        EXPECT_EQ(res->status, g.status) << g.path;
        if (g.status == 200) {
            EXPECT_EQ(res->get_header_value("Content-Type"), g.type) << g.path;
        }
        // Checked whatever the status, so a 404 that carried the file's text would fail too.
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << g.path;
    }
    const std::string watch = "<a href=\"/play/?replay=/replays/" + id + ".rpy\">watch</a>";
    EXPECT_NE(board.client->Get("/")->body.find(watch), std::string::npos);

    TestBoard plain;
    // The upload gives the page an entry to list; without one, a missing "watch" link would prove
    // nothing.
    plain.Upload(FixtureBytes("before-idle-404.rpy"), "idle");
    EXPECT_EQ(plain.client->Get("/play/")->status, 404);
    EXPECT_EQ(plain.client->Get("/")->body.find("watch</a>"), std::string::npos);
}

TEST(BoardServer, OneAddressSendingTooFastGets429) {
    // Default options and not Unlimited(), with a burst of two and one more upload a minute. Two
    // uploads pass at once and the third is refused.
    BoardOptions options;
    options.uploadsPerMinute = 1;
    options.uploadBurst = 2;
    TestBoard board(options);
    const std::vector<uint8_t> file = FixtureBytes("before-idle-404.rpy");
    EXPECT_EQ(board.Upload(file, "a")->status, 201);
    // A file the board already knows still counts against the rate: this 200 uses up the second
    // place of the burst.
    EXPECT_EQ(board.Upload(file, "a")->status, 200);
    const httplib::Result third = board.Upload(file, "a");
    EXPECT_EQ(third->status, 429);
    EXPECT_GE(std::stoi(third->get_header_value("Retry-After")), 1);
    EXPECT_EQ(board.client->Get("/api/v1/scores")->status, 200);  // reading is not limited
}

// Players' uploads arrive in bursts, while the accepting thread may be
// waiting for a core: the handshakes of a burst must all be queued by the
// kernel, not dropped (a dropped one is retried a second later, or lost).
TEST(BoardServer, ABurstOfConnectionsIsQueuedWhileNoneIsAccepted) {
    TestDatabase database{"sqlite"};
    std::unique_ptr<BoardStore> store = OpenBoardStore(database.url);
    BoardOptions options = Unlimited();
    options.port = 0;
    BoardServer server(*store, options);
    const int port = server.Bind();  // bound, listening, and not yet accepting
    ASSERT_GT(port, 0);

    constexpr int kBurst = 100;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> burst;
    for (int i = 0; i < kBurst; ++i) {
        // Non-blocking, so connect() returns at once and the hundred handshakes are under way
        // together. Its result is not looked at here; the outcome is read from SO_ERROR below.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        burst.push_back({fd, POLLOUT, 0});
    }
    // A queued handshake completes at once on loopback; a dropped one never
    // does here, since nothing accepts: the wait only bounds a slow machine.
    int connected = 0;
    for (int round = 0; round < 50 && connected < kBurst; ++round) {
        poll(burst.data(), burst.size(), 100);
        // Counted from zero in each round, since poll() writes the state of all the sockets anew.
        connected = 0;
        for (const pollfd& p : burst) {
            int error = 0;
            socklen_t size = sizeof error;
            // A connection that failed is reported as writable too, so POLLOUT counts only
            // together with an error of 0.
            getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if ((p.revents & POLLOUT) && error == 0) ++connected;
        }
    }
    EXPECT_EQ(connected, kBurst);

    // Once it accepts, every one of them is answered.
    std::thread serving([&] { server.Run(); });
    const std::string request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    int answered = 0;
    for (const pollfd& p : burst) {
        // Clears O_NONBLOCK, so that send and recv wait for the server; the timeout of 30 seconds
        // keeps a lost answer from hanging the test.
        fcntl(p.fd, F_SETFL, 0);
        timeval wait{30, 0};
        setsockopt(p.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
        // would end the process. Such a connection is left uncounted and shows in the total.
        if (send(p.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) continue;
        char head[12] = {};
        // Waits for the full 12 bytes, the length of "HTTP/1.1 200", as an answer may arrive in
        // pieces.
        if (recv(p.fd, head, sizeof head, MSG_WAITALL) == sizeof head && std::string(head, 12) == "HTTP/1.1 200")
            ++answered;
        close(p.fd);
    }
    // Not fatal, because returning here would destroy a thread not yet joined, which terminates
    // the program. Stop() must come before join(), which waits for Run() to return.
    EXPECT_EQ(answered, kBurst);
    server.Stop();
    serving.join();
}

TEST(BoardVerifyQueue, TakesNoMoreThanItsWorkersAndCapacity) {
    std::mutex gate;
    // The test holds the gate from the start, so a job that has begun stays in the worker until
    // the unlock below.
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> ran{0};
    {
        // One worker and two waiting places. The inner block destroys the queue before `ran` is
        // read, while the gate and the counter, which the jobs use by reference, outlive it.
        VerifyQueue queue(1, 2);
        auto job = [&] {
            std::lock_guard<std::mutex> wait(gate);
            ++ran;
        };
        EXPECT_TRUE(queue.TrySubmit(job));  // the worker takes it and waits at the gate
        while (queue.Waiting() != 0) std::this_thread::yield();
        // By now the worker has taken the first job. Had the loop above not waited for that, the
        // job could still fill one of the two places, and the next but one would be refused.
        EXPECT_TRUE(queue.TrySubmit(job));
        EXPECT_TRUE(queue.TrySubmit(job));
        EXPECT_FALSE(queue.TrySubmit(job));  // full: the server answers 503
        // The job in the worker's hands is not counted as waiting.
        EXPECT_EQ(queue.Waiting(), 2);
        // Must happen before the block ends: the queue's end waits for the jobs it took, and they
        // wait for this gate.
        closed.unlock();
    }
    // The three jobs taken have run, including the two still waiting at the unlock; the refused
    // one has not.
    EXPECT_EQ(ran, 3);
}

}  // namespace
