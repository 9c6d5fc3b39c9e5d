// Both stores pass the same tests: ranking order, one entry per game, one
// place per player, moderation, names kept byte for byte, everything still
// there after a reopen, many writers at once, a board of the first schema
// migrated, and a backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "BoardTestSupport.h"
#include "StoreUrls.h"
#include "board/BoardRanks.h"
#include "board/BoardStore.h"

namespace {

BoardEntry Entry(const std::string& name, int score, const std::string& digest, const std::string& daily = "") {
    BoardEntry e;
    e.name = name;
    e.score = score;
    e.maxChain = score % 13;
    e.level = score % 31;
    e.frames = 1000 + score;
    e.seed = score * 7;
    e.daily = daily;
    e.digest = digest;
    return e;
}

ScoreQuery Query(int limit, int64_t offset, const std::string& daily) {
    ScoreQuery query;
    query.limit = limit;
    query.offset = offset;
    query.daily = daily;
    return query;
}

std::vector<uint8_t> File(int n) { return std::vector<uint8_t>(100 + n, static_cast<uint8_t>(n)); }

class BoardStoreTest : public StoreTest {};

TEST_P(BoardStoreTest, RanksByScoreThenEarlierUploadAndListsInPages) {
    const int scores[] = {500, 900, 500, 100, 900, 700};
    std::vector<BoardEntry> added;
    for (int i = 0; i < 6; ++i) {
        BoardEntry e = Entry("p" + std::to_string(i), scores[i], "d" + std::to_string(i), i % 2 ? "2025-03-01" : "");
        ASSERT_EQ(store->Add(e, File(i)), BoardStore::AddResult::Added);
        EXPECT_GT(e.id, 0);
        EXPECT_GT(e.uploadedAt, 0);
        added.push_back(e);
    }
    // 900 (p1), 900 (p4), 700 (p5), 500 (p0), 500 (p2), 100 (p3)
    const char* order[] = {"p1", "p4", "p5", "p0", "p2", "p3"};
    const int dailyRanks[] = {1, 0, 2, 0, 0, 3};  // p1, p5 and p3 are the day's
    const ScorePage all = store->List(Query(100, 0, ""));
    ASSERT_EQ(all.entries.size(), 6u);
    EXPECT_EQ(all.total, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all.entries[i].name, order[i]) << i;
        const Standing standing = store->StandingOf(all.entries[i]);
        EXPECT_EQ(standing.rank, i + 1) << order[i];
        EXPECT_EQ(standing.total, 6) << order[i];
        EXPECT_EQ(standing.dailyRank, dailyRanks[i]) << order[i];
    }
    const ScorePage second = store->List(Query(2, 2, ""));
    ASSERT_EQ(second.entries.size(), 2u);
    EXPECT_EQ(second.entries[0].name, "p5");
    EXPECT_EQ(second.total, 6);

    const ScorePage daily = store->List(Query(100, 0, "2025-03-01"));
    ASSERT_EQ(daily.total, 3);
    EXPECT_EQ(daily.entries[0].name, "p1");
    EXPECT_EQ(store->List(Query(100, 0, "2025-03-02")).total, 0);

    const std::optional<BoardEntry> found = store->Find(added[4].id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "p4");
    EXPECT_EQ(found->score, 900);
    EXPECT_EQ(found->maxChain, 900 % 13);
    EXPECT_EQ(found->level, 900 % 31);
    EXPECT_EQ(found->frames, 1900);
    EXPECT_EQ(found->seed, 6300);
    EXPECT_EQ(found->daily, "");
    EXPECT_EQ(store->Find(added[1].id)->daily, "2025-03-01");
    EXPECT_EQ(found->uploadedAt, added[4].uploadedAt);
    std::vector<uint8_t> file;
    ASSERT_TRUE(store->ReplayFile(added[4].id, &file));
    EXPECT_EQ(file, File(4));
    EXPECT_FALSE(store->Find(987654));
}

TEST_P(BoardStoreTest, OneEntryPerGameAndRemovedEntriesStayOff) {
    BoardEntry first = Entry("first", 300, "same");
    ASSERT_EQ(store->Add(first, File(1)), BoardStore::AddResult::Added);
    BoardEntry again = Entry("second", 300, "same");
    EXPECT_EQ(store->Add(again, File(2)), BoardStore::AddResult::Known);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.name, "first");
    EXPECT_EQ(store->List(Query(10, 0, "")).total, 1);

    EXPECT_TRUE(store->Remove(first.id));
    EXPECT_FALSE(store->Remove(first.id));
    EXPECT_FALSE(store->Find(first.id));
    std::vector<uint8_t> file;
    EXPECT_FALSE(store->ReplayFile(first.id, &file));
    EXPECT_EQ(store->List(Query(10, 0, "")).total, 0);
    BoardEntry third = Entry("third", 300, "same");
    EXPECT_EQ(store->Add(third, File(3)), BoardStore::AddResult::Removed);
    int visited = 0;
    store->ForEach([&](const BoardEntry&, const std::vector<uint8_t>&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST_P(BoardStoreTest, NamesComeBackByteForByteAndEverythingOutlivesAReopen) {
    const std::vector<std::string> names = {"<script>x</script>", "O'Brien \"Bob\"", "ゼルム名人", "a&amp;b", "😀 𠮷"};
    std::vector<int64_t> ids;
    for (size_t i = 0; i < names.size(); ++i) {
        BoardEntry e = Entry(names[i], 100 + static_cast<int>(i), "n" + std::to_string(i));
        store->Add(e, File(static_cast<int>(i)));
        ids.push_back(e.id);
    }
    store.reset();
    store = OpenBoardStore(database.url, 2);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::optional<BoardEntry> e = store->Find(ids[i]);
        ASSERT_TRUE(e) << names[i];
        EXPECT_EQ(e->name, names[i]);
        std::vector<uint8_t> file;
        ASSERT_TRUE(store->ReplayFile(ids[i], &file));
        EXPECT_EQ(file, File(static_cast<int>(i)));
    }
    std::vector<int64_t> visited;
    store->ForEach([&](const BoardEntry& e, const std::vector<uint8_t>& file) {
        visited.push_back(e.id);
        EXPECT_EQ(file.size(), 100 + (visited.size() - 1));
    });
    EXPECT_EQ(visited, ids);
    EXPECT_TRUE(store->Healthy());
}

// Every thread sends the same games at once: one entry each, and each
// player's place is their best game however the writers met.
TEST_P(BoardStoreTest, ManyWritersAtOnceGiveOneEntryPerGameAndOnePlacePerPlayer) {
    constexpr int kThreads = 8, kGames = 24, kPlayers = 4;
    std::vector<std::thread> threads;
    std::atomic<int> addedCount{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int g = 0; g < kGames; ++g) {
                BoardEntry e = Entry("p" + std::to_string(g % kPlayers), 10 * ((g * 7) % kGames),
                                     "game" + std::to_string(g), g % 3 ? "2025-03-01" : "");
                if (store->Add(e, File(g)) == BoardStore::AddResult::Added) ++addedCount;
                EXPECT_GT(e.id, 0);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(addedCount, kGames);
    int visited = 0;
    store->ForEach([&](const BoardEntry&, const std::vector<uint8_t>&) { ++visited; });
    EXPECT_EQ(visited, kGames);
    for (const std::string daily : {"", "2025-03-01"}) {
        // Each player's best of the games above, by score alone (no ties).
        std::map<std::string, int> best;
        for (int g = 0; g < kGames; ++g)
            if (daily.empty() || g % 3) {
                int& score = best["p" + std::to_string(g % kPlayers)];
                score = std::max(score, 10 * ((g * 7) % kGames));
            }
        ScoreQuery query;
        query.limit = 100;
        query.daily = daily;
        const ScorePage page = store->List(query);
        EXPECT_EQ(page.total, kPlayers) << daily;
        ASSERT_EQ(page.entries.size(), static_cast<size_t>(kPlayers)) << daily;
        for (size_t i = 0; i < page.entries.size(); ++i) {
            EXPECT_EQ(page.entries[i].score, best[page.entries[i].name]) << daily << " " << page.entries[i].name;
            if (i > 0) {
                EXPECT_TRUE(RanksBefore(page.entries[i - 1], page.entries[i])) << daily << " " << i;
            }
        }
    }
}

// The model the stores must agree with: each player's best game on each
// board by RanksBefore, of the games not removed.
class BoardModel {
public:
    void Add(const BoardEntry& e) { games.push_back(e); }
    void Remove(int64_t id) {
        games.erase(std::remove_if(games.begin(), games.end(), [&](const BoardEntry& e) { return e.id == id; }),
                    games.end());
    }
    std::vector<BoardEntry> Board(const std::string& daily) const {
        std::map<std::string, BoardEntry> best;
        for (const BoardEntry& e : games) {
            if (!daily.empty() && e.daily != daily) continue;
            auto [at, fresh] = best.emplace(e.name, e);
            if (!fresh && RanksBefore(e, at->second)) at->second = e;
        }
        std::vector<BoardEntry> board;
        for (const auto& [name, e] : best) board.push_back(e);
        std::sort(board.begin(), board.end(), RanksBefore);
        return board;
    }
    const std::vector<BoardEntry>& Games() const { return games; }

private:
    std::vector<BoardEntry> games;
};

std::vector<int64_t> Ids(const std::vector<BoardEntry>& entries) {
    std::vector<int64_t> ids;
    for (const BoardEntry& e : entries) ids.push_back(e.id);
    return ids;
}

// Each board read whole by offset and by after, and every game's standing.
void ExpectBoardsAsModelled(BoardStore& store, const BoardModel& model) {
    for (const std::string daily : {"", "2025-03-01", "2025-03-02"}) {
        SCOPED_TRACE("board '" + daily + "'");
        const std::vector<BoardEntry> expected = model.Board(daily);
        std::vector<BoardEntry> byOffset, byKey;
        ScoreQuery query;
        query.limit = 7;
        query.daily = daily;
        for (;; query.offset += query.limit) {
            const ScorePage page = store.List(query);
            EXPECT_EQ(page.total, static_cast<int64_t>(expected.size()));
            EXPECT_EQ(page.ahead, query.offset);
            if (page.entries.empty()) break;
            byOffset.insert(byOffset.end(), page.entries.begin(), page.entries.end());
        }
        query.offset = 0;
        for (;;) {
            const ScorePage page = store.List(query);
            EXPECT_EQ(page.ahead, static_cast<int64_t>(byKey.size()));
            if (page.entries.empty()) break;
            byKey.insert(byKey.end(), page.entries.begin(), page.entries.end());
            query.after = page.entries.back();
        }
        EXPECT_EQ(Ids(byOffset), Ids(expected));
        EXPECT_EQ(Ids(byKey), Ids(expected));
    }
    const std::vector<BoardEntry> all = model.Board("");
    for (const BoardEntry& game : model.Games()) {
        const Standing standing = store.StandingOf(game);
        auto placeOf = [&](const std::vector<BoardEntry>& board) {
            const auto at =
                std::find_if(board.begin(), board.end(), [&](const BoardEntry& e) { return e.name == game.name; });
            return at == board.end() ? int64_t{0} : static_cast<int64_t>(at - board.begin()) + 1;
        };
        EXPECT_EQ(standing.rank, placeOf(all)) << game.id;
        EXPECT_EQ(standing.total, static_cast<int64_t>(all.size())) << game.id;
        EXPECT_EQ(standing.ranked, all[standing.rank - 1].id == game.id) << game.id;
        EXPECT_EQ(standing.dailyRank, game.daily.empty() ? 0 : placeOf(model.Board(game.daily))) << game.id;
    }
}

// Scores on each side of the rank counts' buckets (256 and 65536 wide),
// ties of score and of upload time, players on one day's board and not the
// other's: the stores' ranks and pages match the order's own statement.
TEST_P(BoardStoreTest, RanksAndPagesFollowTheOrderAsPlayersImproveAndLeave) {
    const int edges[] = {0, 1, 255, 256, 257, 511, 65535, 65536, 65537, 70000, 131071, 131072, 1000000};
    const char* days[] = {"", "2025-03-01", "2025-03-02"};
    std::mt19937 rng(20250301);
    BoardModel model;
    for (int i = 0; i < 240; ++i) {
        const int score = rng() % 3 ? edges[rng() % std::size(edges)] : static_cast<int>(rng() % 200000);
        BoardEntry e = Entry("player" + std::to_string(rng() % 30), score, "g" + std::to_string(i), days[rng() % 3]);
        ASSERT_EQ(store->Add(e, File(i % 50)), BoardStore::AddResult::Added);
        model.Add(e);
    }
    ExpectBoardsAsModelled(*store, model);
    // Players' bests taken off (their next best moves up), then other games.
    for (int round = 0; round < 2; ++round) {
        const std::vector<BoardEntry> board = model.Board("");
        for (size_t i = 0; i < board.size(); i += 3) {
            ASSERT_TRUE(store->Remove(board[i].id));
            model.Remove(board[i].id);
        }
    }
    for (size_t i = 0; i < model.Games().size(); i += 5) {
        const int64_t id = model.Games()[i].id;
        ASSERT_TRUE(store->Remove(id));
        model.Remove(id);
    }
    ExpectBoardsAsModelled(*store, model);
}

// A player is on a board once, with the best game: the higher score, of
// equal scores the earlier. Their other games are found but not ranked; a
// day's board holds the best of that day's games.
TEST_P(BoardStoreTest, OnePlacePerPlayerOnEachBoard) {
    BoardEntry annDaily = Entry("Ann", 500, "a1", "2025-03-01");
    BoardEntry annBest = Entry("Ann", 900, "a2");
    BoardEntry annTie = Entry("Ann", 900, "a3", "2025-03-01");
    BoardEntry bob = Entry("Bob", 700, "b1", "2025-03-01");
    for (BoardEntry* e : {&annDaily, &annBest, &annTie, &bob})
        ASSERT_EQ(store->Add(*e, File(1)), BoardStore::AddResult::Added);

    ScoreQuery allTime;
    const ScorePage all = store->List(allTime);
    EXPECT_EQ(Ids(all.entries), (std::vector<int64_t>{annBest.id, bob.id}));
    EXPECT_EQ(all.total, 2);
    ScoreQuery day;
    day.daily = "2025-03-01";
    EXPECT_EQ(Ids(store->List(day).entries), (std::vector<int64_t>{annTie.id, bob.id}));

    const Standing tie = store->StandingOf(annTie);  // the later of two 900s
    EXPECT_EQ(tie.rank, 1);
    EXPECT_FALSE(tie.ranked);
    EXPECT_EQ(tie.dailyRank, 1);
    EXPECT_TRUE(store->StandingOf(annBest).ranked);
    EXPECT_EQ(store->Find(annDaily.id)->score, 500);

    // Taken off: the next best holds the place; the last game gone, the player leaves.
    ASSERT_TRUE(store->Remove(annBest.id));
    EXPECT_EQ(Ids(store->List(allTime).entries), (std::vector<int64_t>{annTie.id, bob.id}));
    ASSERT_TRUE(store->Remove(annTie.id));
    EXPECT_EQ(Ids(store->List(allTime).entries), (std::vector<int64_t>{bob.id, annDaily.id}));
    EXPECT_EQ(Ids(store->List(day).entries), (std::vector<int64_t>{bob.id, annDaily.id}));
    ASSERT_TRUE(store->Remove(annDaily.id));
    EXPECT_EQ(store->List(allTime).total, 1);
    EXPECT_EQ(store->List(day).total, 1);
    EXPECT_EQ(store->StandingOf(annDaily).rank, 0);
}

// A row of a board of the first schema, as that build wrote them.
struct FirstRow {
    std::string name;
    int score;
    int64_t uploadedAt;
    bool removed;
    std::string daily;
};

// The database made anew at the first schema, with rows of ids 1, 2, ...,
// then the statements more (a later build's, before versions).
void WriteFirstSchema(const TestDatabase& database, const std::vector<FirstRow>& rows, const std::string& more = "") {
    const char* insert =
        "INSERT INTO entries (digest, name, score, max_chain, level, frames, seed, daily, uploaded_at, removed, replay)"
        " VALUES ($1, $2, $3, 1, 1, 100, 7, NULLIF($4, ''), $5, $6, $7)";
    if (database.url.rfind("sqlite:", 0) == 0) {
        const std::string path = database.url.substr(7);
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, ("BEGIN;" + SchemaSteps()[0].sqlite).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        std::string sql = insert;
        std::replace(sql.begin(), sql.end(), '$', '?');
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        int n = 0;
        for (const FirstRow& r : rows) {
            const std::string digest = "d" + std::to_string(++n);
            const std::string replay(10, static_cast<char>(n));
            sqlite3_bind_text(stmt, 1, digest.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, r.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 3, r.score);
            sqlite3_bind_text(stmt, 4, r.daily.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 5, r.uploadedAt);
            sqlite3_bind_int64(stmt, 6, r.removed);
            sqlite3_bind_blob(stmt, 7, replay.data(), static_cast<int>(replay.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        ASSERT_EQ(sqlite3_exec(db, (more + "COMMIT").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return;
    }
    pqxx::connection c(database.url);
    pqxx::work w(c);
    w.exec(
        "DROP TABLE IF EXISTS board_schema, best, rank_counts, entries, names, banned_addresses, ready_probe,"
        " upload_tokens");
    w.exec(SchemaSteps()[0].postgres);
    int n = 0;
    for (const FirstRow& r : rows) {
        ++n;
        w.exec_params(insert, "d" + std::to_string(n), r.name, r.score, r.daily, r.uploadedAt, r.removed,
                      pqxx::binarystring(std::string(10, static_cast<char>(n))));
    }
    if (!more.empty()) w.exec(more);
    w.commit();
}

// Ties of score across every bucket of upload time, from a first-schema
// board (which sets its own times), migrated, then added to and taken from.
TEST_P(BoardStoreTest, TiedScoresRankByUploadTimeAtAnyAge) {
    const int scores[] = {0, 256, 65536};
    const int64_t ages[] = {0,
                            1,
                            255,
                            256,
                            257,
                            65535,
                            65536,
                            (1 << 24) - 1,
                            1 << 24,
                            (1 << 24) + 1,
                            (1LL << 32) - 1,
                            1LL << 32,
                            (1LL << 32) + 1,
                            3LL << 32,
                            (3LL << 32) + 300};
    std::mt19937 rng(7);
    std::vector<FirstRow> rows;
    for (int i = 0; i < 160; ++i) {
        const int64_t age = rng() % 4 ? ages[rng() % std::size(ages)] : static_cast<int64_t>(rng() % (1LL << 35));
        rows.push_back({"p" + std::to_string(rng() % 40), scores[rng() % std::size(scores)], 1500000000000 + age,
                        rng() % 10 == 0, rng() % 2 ? "2025-03-01" : ""});
    }
    store.reset();
    WriteFirstSchema(database, rows);
    store = OpenBoardStore(database.url, 2);
    BoardModel model;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].removed) continue;
        BoardEntry e = Entry(rows[i].name, rows[i].score, "d" + std::to_string(i + 1), rows[i].daily);
        e.id = static_cast<int64_t>(i) + 1;
        e.uploadedAt = rows[i].uploadedAt;
        model.Add(e);
    }
    ExpectBoardsAsModelled(*store, model);
    for (int i = 0; i < 20; ++i) {
        BoardEntry e = Entry("p" + std::to_string(rng() % 50), scores[rng() % std::size(scores)],
                             "new" + std::to_string(i), i % 2 ? "2025-03-01" : "");
        ASSERT_EQ(store->Add(e, File(i)), BoardStore::AddResult::Added);
        model.Add(e);
    }
    const std::vector<BoardEntry> board = model.Board("");
    for (size_t i = 0; i < board.size(); i += 4) {
        ASSERT_TRUE(store->Remove(board[i].id));
        model.Remove(board[i].id);
    }
    ExpectBoardsAsModelled(*store, model);
}

// A board of the first schema (no version) is migrated when opened, with its
// entries: the SQLite one was made by the build of that schema, the
// PostgreSQL one is made here with that schema's own statements.
TEST_P(BoardStoreTest, ABoardOfTheFirstSchemaIsMigratedWithItsEntries) {
    store.reset();  // made today's schema: the test starts again from the first
    if (GetParam() == "sqlite") {
        const std::string path = database.url.substr(7);
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
        std::filesystem::copy_file(ZELM_SOURCE_DIR "/tests/fixtures/board/first-schema.db", path);
    } else {
        WriteFirstSchema(database, {{"Ann", 5330, 1700000000001, false, ""},
                                    {"Ann", 19220, 1700000000002, false, ""},
                                    {"Bob", 30, 1700000000003, false, ""},
                                    {"Bob", 63450, 1700000000004, true, ""},
                                    {"Cy", 7710, 1700000000005, false, "2025-03-01"},
                                    {"Dee", 40760, 1700000000006, false, ""},
                                    {"Ann", 30200, 1700000000007, false, "2025-03-01"}});
    }
    store = OpenBoardStore(database.url, 2);
    // Ann's best of three, Bob's game that was not taken off.
    const ScorePage page = store->List(ScoreQuery{});
    EXPECT_EQ(Ids(page.entries), (std::vector<int64_t>{6, 7, 5, 3}));
    EXPECT_EQ(page.total, 4);
    std::vector<uint8_t> file;
    EXPECT_TRUE(store->ReplayFile(1, &file));
    EXPECT_FALSE(file.empty());
    EXPECT_FALSE(store->Find(4));
    const Standing ann = store->StandingOf(*store->Find(1));
    EXPECT_EQ(ann.rank, 2);
    EXPECT_FALSE(ann.ranked);
    // The board goes on: a new best of Cy's moves Cy up; the taken-off game stays off.
    BoardEntry cy = Entry("Cy", 50000, "new");
    ASSERT_EQ(store->Add(cy, File(1)), BoardStore::AddResult::Added);
    EXPECT_EQ(store->StandingOf(cy).rank, 1);
    EXPECT_EQ(store->ClaimName("cy", "hash-c"), BoardStore::NameClaim::Owner);  // the names' tables were made
    BoardEntry again;
    store->ForEach([&](const BoardEntry& e, const std::vector<uint8_t>&) {
        if (e.id == 3) again = e;
    });
    EXPECT_EQ(again.name, "Bob");
    store.reset();
    store = OpenBoardStore(database.url, 2);  // migrated once: the reopened board is the same
    EXPECT_EQ(Ids(store->List(ScoreQuery{}).entries), (std::vector<int64_t>{cy.id, 6, 7, 3}));

    // A board of a later build is not opened by this one.
    store.reset();
    const char* later = "UPDATE board_schema SET version = version + 1";
    if (GetParam() == "sqlite") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.url.substr(7).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, later, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        pqxx::connection c(database.url);
        pqxx::nontransaction(c).exec(later);
    }
    EXPECT_THROW(OpenBoardStore(database.url, 1), StoreError);
}

// Boards made before versions by the build that kept names, addresses, the
// readiness probe and (PostgreSQL) upload tokens, with those tables' own
// statements then: migrated with their rows, to this build's version.
TEST_P(BoardStoreTest, ABoardWithNamesMadeBeforeVersionsIsMigrated) {
    const bool sqlite = GetParam() == "sqlite";
    const std::string names =
        sqlite ? "CREATE TABLE IF NOT EXISTS names (skeleton TEXT PRIMARY KEY, key_hash TEXT,"
                 " banned INTEGER NOT NULL DEFAULT 0, since INTEGER NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS banned_addresses (block TEXT PRIMARY KEY, since INTEGER NOT NULL);"
                 "CREATE INDEX IF NOT EXISTS entries_name ON entries(name);"
                 "CREATE TABLE IF NOT EXISTS ready_probe (id INTEGER PRIMARY KEY, at INTEGER NOT NULL);"
                 "INSERT INTO names VALUES ('nel', 'hash-a', 0, 1), ('orka', NULL, 1, 1);"
               : "CREATE TABLE IF NOT EXISTS names (skeleton TEXT PRIMARY KEY, key_hash TEXT,"
                 " banned BOOLEAN NOT NULL DEFAULT FALSE, since BIGINT NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS banned_addresses (block TEXT PRIMARY KEY, since BIGINT NOT NULL);"
                 "CREATE INDEX IF NOT EXISTS entries_name ON entries(name);"
                 "CREATE TABLE IF NOT EXISTS ready_probe (id INTEGER PRIMARY KEY, at BIGINT NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS upload_tokens (address TEXT PRIMARY KEY,"
                 " tokens DOUBLE PRECISION NOT NULL, last_ms BIGINT NOT NULL);"
                 "CREATE INDEX IF NOT EXISTS upload_tokens_age ON upload_tokens(last_ms);"
                 "INSERT INTO names VALUES ('nel', 'hash-a', FALSE, 1), ('orka', NULL, TRUE, 1);";
    store.reset();
    WriteFirstSchema(database,
                     {{"Nel", 900, 1700000000001, false, ""},
                      {"Nel", 950, 1700000000002, false, ""},
                      {"Orka", 500, 1700000000003, false, ""}},
                     names + "INSERT INTO banned_addresses VALUES ('192.0.2.7', 1);");
    store = OpenBoardStore(database.url, 2);
    EXPECT_EQ(Ids(store->List(ScoreQuery{}).entries), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(store->ClaimName("nel", "hash-b"), BoardStore::NameClaim::Taken);
    EXPECT_EQ(store->ClaimName("orka", "hash-b"), BoardStore::NameClaim::Banned);
    EXPECT_TRUE(store->AddressBanned("192.0.2.7"));
    EXPECT_TRUE(store->Writable());
    EXPECT_TRUE(store->TakeUploadToken("192.0.2.8", 1, 1));
    EXPECT_EQ(store->RemoveEntriesNamed({"Nel"}), 2);
    EXPECT_EQ(Ids(store->List(ScoreQuery{}).entries), (std::vector<int64_t>{3}));
    store.reset();
    int64_t version = 0;
    if (sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.url.substr(7).c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT version FROM board_schema", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        version = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    } else {
        pqxx::connection c(database.url);
        version = pqxx::nontransaction(c).exec("SELECT version FROM board_schema")[0][0].as<int64_t>();
    }
    EXPECT_EQ(version, static_cast<int64_t>(SchemaSteps().size()));
}

// A copy made while the board serves holds every entry and place.
TEST_P(BoardStoreTest, BackupCopiesTheBoardOrSaysToUsePgDump) {
    for (int i = 0; i < 5; ++i) {
        BoardEntry e = Entry("p" + std::to_string(i % 3), 100 * i, "b" + std::to_string(i));
        store->Add(e, File(i));
    }
    const std::filesystem::path copy = std::filesystem::temp_directory_path() /
                                       ("zelm-board-backup-" + std::to_string(getpid()) + "-" + GetParam() + ".db");
    std::filesystem::remove(copy);
    if (GetParam() != "sqlite") {
        try {
            store->Backup(copy.string());
            ADD_FAILURE() << "PostgreSQL made a backup of its own";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("pg_dump"), std::string::npos) << e.what();
        }
        return;
    }
    store->Backup(copy.string());
    EXPECT_THROW(store->Backup(copy.string()), StoreError);  // never over a file
    EXPECT_FALSE(std::filesystem::exists(copy.string() + ".part"));
    std::unique_ptr<BoardStore> restored = OpenBoardStore("sqlite:" + copy.string());
    const ScorePage page = restored->List(ScoreQuery{});
    EXPECT_EQ(Ids(page.entries), Ids(store->List(ScoreQuery{}).entries));
    EXPECT_EQ(page.total, 3);
    std::vector<uint8_t> file;
    ASSERT_TRUE(restored->ReplayFile(page.entries[0].id, &file));
    EXPECT_EQ(file, File(4));
    restored.reset();
    std::filesystem::remove(copy);
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardStoreTest, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(BoardStoreUrl, PasswordsAreNeverPrinted) {
    EXPECT_EQ(RedactDatabaseUrl("postgresql://board:s3cret@db.example:5432/zelm"),
              "postgresql://board:***@db.example:5432/zelm");
    EXPECT_EQ(RedactDatabaseUrl("postgresql://board@db/zelm?password=s3cret&sslmode=require"),
              "postgresql://board@db/zelm?password=***&sslmode=require");
    EXPECT_EQ(RedactDatabaseUrl("sqlite:/var/lib/zelm/board.db"), "sqlite:/var/lib/zelm/board.db");
    // A refused connection names the server, not the password.
    try {
        OpenBoardStore("postgresql://board:s3cret@127.0.0.1:1/zelm?connect_timeout=2", 1);
        ADD_FAILURE() << "connected to port 1";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

}  // namespace
