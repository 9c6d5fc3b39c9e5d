// Both stores pass the same tests: ranking order, one entry per game, moderation,
// names kept byte for byte, everything still there after a reopen, and many
// writers at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "StoreUrls.h"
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

std::vector<uint8_t> File(int n) { return std::vector<uint8_t>(100 + n, static_cast<uint8_t>(n)); }

class BoardStoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.Ready()) << "no PostgreSQL cluster: run through ctest (fixture board_pg)";
        store = OpenBoardStore(database.url, 4);
    }
    TestDatabase database{GetParam()};
    std::unique_ptr<BoardStore> store;
};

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
    const ScorePage all = store->List({100, 0, ""});
    ASSERT_EQ(all.entries.size(), 6u);
    EXPECT_EQ(all.total, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all.entries[i].name, order[i]) << i;
        const Standing standing = store->StandingOf(all.entries[i]);
        EXPECT_EQ(standing.rank, i + 1) << order[i];
        EXPECT_EQ(standing.total, 6) << order[i];
        EXPECT_EQ(standing.dailyRank, dailyRanks[i]) << order[i];
    }
    const ScorePage second = store->List({2, 2, ""});
    ASSERT_EQ(second.entries.size(), 2u);
    EXPECT_EQ(second.entries[0].name, "p5");
    EXPECT_EQ(second.total, 6);

    const ScorePage daily = store->List({100, 0, "2025-03-01"});
    ASSERT_EQ(daily.total, 3);
    EXPECT_EQ(daily.entries[0].name, "p1");
    EXPECT_EQ(store->List({100, 0, "2025-03-02"}).total, 0);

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
    EXPECT_EQ(store->List({10, 0, ""}).total, 1);

    EXPECT_TRUE(store->Remove(first.id));
    EXPECT_FALSE(store->Remove(first.id));
    EXPECT_FALSE(store->Find(first.id));
    std::vector<uint8_t> file;
    EXPECT_FALSE(store->ReplayFile(first.id, &file));
    EXPECT_EQ(store->List({10, 0, ""}).total, 0);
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

TEST_P(BoardStoreTest, ManyWritersAtOnceGiveOneEntryPerGame) {
    constexpr int kThreads = 8, kGames = 12;
    std::vector<std::thread> threads;
    std::atomic<int> addedCount{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int g = 0; g < kGames; ++g) {
                BoardEntry e = Entry("t" + std::to_string(t), 10 * g, "game" + std::to_string(g));
                if (store->Add(e, File(g)) == BoardStore::AddResult::Added) ++addedCount;
                EXPECT_GT(e.id, 0);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(addedCount, kGames);
    EXPECT_EQ(store->List({100, 0, ""}).total, kGames);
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
