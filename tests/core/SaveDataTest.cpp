// The save file: layout, defaults, short and long files, ranking, durability.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/SaveData.h"
#include "support/LittleEndian.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// Checks the save object against the 256-byte file it reads and writes. Some tests compare single
// fields with hand-placed bytes, others feed in files of odd length or content, and the ranking
// test works in memory alone. The durability tests write from child processes that are killed or
// run out of space, then look at the file from the parent. The file name is relative, so a
// TestServices object has to be set up before the file is touched.
void ExpectDefaults(const SaveData& s) {
    for (const RankingRecord& r : s.ranking) {
        EXPECT_EQ(r.score, 0);
        EXPECT_EQ(r.maxChain, 0);
        EXPECT_EQ(r.level, 0);
    }
    // The one default that is not zero, so zeroing the object would not be enough.
    EXPECT_EQ(s.musicIndex, 1);
    EXPECT_EQ(s.gamesPlayed, 0);
    EXPECT_EQ(s.specialGamePlayed, 0);
    EXPECT_EQ(s.endingOneSeen, 0);
}

TEST(SaveData, FirstStartTakesDefaultsAndWritesExactly256Bytes) {
    TestServices services;
    ASSERT_FALSE(fs::exists("savedata.dat"));
    // A stale value shows that Read really sets the defaults when there is no file, and does not
    // just leave the object as it was.
    TheRun().saveData->gamesPlayed = 99;
    EXPECT_EQ(TheRun().saveData->Read(), 1);
    ExpectDefaults(*TheRun().saveData);
    EXPECT_EQ(TheRun().saveData->Write(), 1);
    EXPECT_EQ(fs::file_size("savedata.dat"), 256u);
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));
}

TEST(SaveData, WritesEveryFieldAtItsOffsetAndReadsItBack) {
    TestServices services;
    SaveData& s = *TheRun().saveData;
    // Each field gets its own value, so two swapped fields would show up. The negative one checks
    // that the sign survives.
    for (int i = 0; i < 6; ++i) s.ranking[i] = {1000 - i, 10 + i, 20 + i, {30 + i, -40 - i, 50 + i}};
    // The values wrap past 255: index 56 holds 0 and index 95 holds 295 - 256 = 39. The casts in
    // the checks below wrap the same way.
    for (int i = 0; i < 96; ++i) s.reservedBlock[i] = static_cast<uint8_t>(200 + i);
    s.musicIndex = 3;
    s.gamesPlayed = 0x01020304;
    s.specialGamePlayed = 1;
    s.endingOneSeen = -2;
    s.Write();

    Bytes b = services.ReadFile("savedata.dat");
    ASSERT_EQ(b.size(), 256u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // A record is six 4-byte numbers, 24 bytes, so record 5 starts at 120 and the table ends
        // at 144, where the 96 reserved bytes begin.
        EXPECT_EQ(Le32(b, 24 * i + 0), 1000 - i);
        EXPECT_EQ(Le32(b, 24 * i + 4), 10 + i);
        EXPECT_EQ(Le32(b, 24 * i + 8), 20 + i);
        EXPECT_EQ(Le32(b, 24 * i + 12), 30 + i);
        EXPECT_EQ(Le32(b, 24 * i + 16), -40 - i);
        EXPECT_EQ(Le32(b, 24 * i + 20), 50 + i);
    }
    for (int i = 0; i < 96; ++i) EXPECT_EQ(b[144 + i], static_cast<uint8_t>(200 + i)) << i;
    EXPECT_EQ(Le32(b, 240), 3);  // musicIndex comes before gamesPlayed
    // The low byte comes first, so 0x01020304 starts with 04 at 244 and ends with 01 at 247.
    EXPECT_EQ(b[244], 0x04);
    EXPECT_EQ(b[247], 0x01);
    EXPECT_EQ(Le32(b, 248), 1);
    EXPECT_EQ(Le32(b, 252), -2);

    // A fresh object is read so that the values can come from the file only.
    SaveData again;
    again.Read();
    EXPECT_EQ(again.ranking[5].reserved[1], -45);
    EXPECT_EQ(again.reservedBlock[95], static_cast<uint8_t>(200 + 95));
    EXPECT_EQ(again.musicIndex, 3);
    EXPECT_EQ(again.gamesPlayed, 0x01020304);
    EXPECT_EQ(again.endingOneSeen, -2);  // kept as read
}

// One file length and the values expected after reading it. A field whose four bytes are not all
// in the file keeps its default.
struct FileCase {
    const char* name;
    size_t length;
    int score0, chain0, musicIndex, gamesPlayed, endingOneSeen;
};

// Shows that short files are read field by field. At 6 bytes the score is complete but the chain
// has 2 of its 4 bytes and stays 0; at 244 musicIndex just fits; at 250 gamesPlayed is there while
// endingOneSeen at 252 is not.
TEST(SaveData, ShortLongAndDamagedFiles) {
    // The file holds score0 7, chain0 8, musicIndex at 240, gamesPlayed 5, endingOneSeen 1,
    // cut or padded to the length.
    const FileCase cases[] = {
        {"empty", 0, 0, 0, 1, 0, 0},
        {"one field and a half", 6, 7, 0, 1, 0, 0},
        {"up to musicIndex", 244, 7, 8, 2, 0, 0},
        {"up to gamesPlayed, half of the next", 250, 7, 8, 2, 5, 0},
        {"exact", 256, 7, 8, 2, 5, 1},
        {"longer", 400, 7, 8, 2, 5, 1},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer starts with at least 256 bytes so that the writes below stay inside it; it is
        // cut to the wanted length afterwards.
        Bytes b(std::max<size_t>(c.length, 256), 0);
        Put32(b, 0, 7);
        Put32(b, 4, 8);
        Put32(b, 240, 2);
        Put32(b, 244, 5);
        Put32(b, 252, 1);
        b.resize(c.length);
        TestServices services;
        services.WriteFile("savedata.dat", b);
        TheRun().saveData->Read();
        EXPECT_EQ(TheRun().saveData->ranking[0].score, c.score0);
        EXPECT_EQ(TheRun().saveData->ranking[0].maxChain, c.chain0);
        EXPECT_EQ(TheRun().saveData->musicIndex, c.musicIndex);
        EXPECT_EQ(TheRun().saveData->gamesPlayed, c.gamesPlayed);
        EXPECT_EQ(TheRun().saveData->endingOneSeen, c.endingOneSeen);
    }
}

// Valid values run from 0 to 4; 5 and -1 are the nearest ones outside and read as 1.
TEST(SaveData, MusicIndexOutsideTheFivePicturesReadsAsOne) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 4}, {5, 1}, {-1, 1}, {1000, 1}, {INT32_MIN, 1}};
    for (auto [stored, read] : cases) {
        SCOPED_TRACE(stored);
        Bytes b(256, 0);
        Put32(b, 240, stored);
        // A second field shows that a bad index is replaced by itself and the rest of the file
        // still counts.
        Put32(b, 244, 3);
        TestServicesOptions options;
        options.saveFile = b;
        // Here the save is read while the services are set up, so no Read call follows.
        options.readSave = true;
        TestServices services(options);
        EXPECT_EQ(TheRun().saveData->musicIndex, read);
        EXPECT_EQ(TheRun().saveData->gamesPlayed, 3);
    }
}

// Lists the scores in table order, so one comparison checks both order and content.
std::vector<int> Scores(const SaveData& s) {
    std::vector<int> v;
    for (const RankingRecord& r : s.ranking) v.push_back(r.score);
    return v;
}

TEST(SaveData, InsertRanking) {
    TestServices services;
    SaveData& s = *TheRun().saveData;
    // Empty table: 0 enters, a negative score never does.
    EXPECT_EQ(s.InsertRanking({-1, 1, 1, {}}), 0);
    // A score of 0 equals the empty records, and an equal score goes in front, so it takes first
    // place.
    EXPECT_EQ(s.InsertRanking({0, 2, 1, {}}), 1);
    EXPECT_EQ(s.ranking[0].maxChain, 2);

    // Inserted out of order, with the chain set to a hundredth of the score so that records can be
    // told apart later. The six scores push out the earlier 0.
    for (int score : {300, 100, 600, 200, 500, 400}) s.InsertRanking({score, score / 100, 1, {}});
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 500, 400, 300, 200, 100}));

    // Equal to first place: the new game stands in front.
    EXPECT_EQ(s.InsertRanking({600, 99, 7, {}}), 1);
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 600, 500, 400, 300, 200}));
    EXPECT_EQ(s.ranking[0].maxChain, 99);
    // The earlier 600 has chain 600 / 100 = 6 and has moved to second place; the 100 at the end
    // has dropped out.
    EXPECT_EQ(s.ranking[1].maxChain, 6);

    // Lower than the sixth of a full table: nothing changes.
    EXPECT_EQ(s.InsertRanking({199, 1, 1, {}}), 0);
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 600, 500, 400, 300, 200}));
    // Equal to the sixth: enters at the last place, the old one drops out.
    EXPECT_EQ(s.InsertRanking({200, 42, 1, {}}), 1);
    // The scores look the same before and after, so the chain is what proves the replacement.
    EXPECT_EQ(s.ranking[5].maxChain, 42);
}

// The file on disk after every write is a complete save of one counter value.
Bytes SaveOf(int k) {
    SaveData s;
    for (RankingRecord& r : s.ranking) r = {k, k, k, {k, k, k}};
    for (uint8_t& c : s.reservedBlock) c = static_cast<uint8_t>(k);
    s.musicIndex = k % 5;
    s.gamesPlayed = k;
    s.specialGamePlayed = k;
    s.endingOneSeen = k;
    // The expected file is laid out by hand and not through Write, so a layout mistake there
    // cannot hide in both sides of the comparison.
    Bytes b(256);
    for (int i = 0; i < 6; ++i)
        for (int f = 0; f < 6; ++f) Put32(b, 24 * i + 4 * f, k);
    for (int i = 144; i < 240; ++i) b[i] = static_cast<uint8_t>(k);
    // The remainder keeps the index within 0 to 4, the range that reads back unchanged.
    Put32(b, 240, k % 5);
    for (int at : {244, 248, 252}) Put32(b, at, k);
    return b;
}

// Puts the same values into the shared save object as SaveOf puts into its bytes. The two must be
// changed together, or the durability test would report torn files.
void WriteSaveOf(int k) {
    for (RankingRecord& r : TheRun().saveData->ranking) r = {k, k, k, {k, k, k}};
    for (uint8_t& c : TheRun().saveData->reservedBlock) c = static_cast<uint8_t>(k);
    TheRun().saveData->musicIndex = k % 5;
    TheRun().saveData->gamesPlayed = TheRun().saveData->specialGamePlayed = TheRun().saveData->endingOneSeen = k;
    TheRun().saveData->Write();
}

// Lets a child overwrite the save without pause, kills it at a random moment and checks the file,
// 100 times over. Since the counter fills the whole file, a mix of two saves cannot equal SaveOf
// of any one value.
TEST(SaveDataDurability, KilledInTheMiddleOfWritingLeavesTheOldOrTheNewFile) {
    TestServices services;
    WriteSaveOf(1);
    std::mt19937 random(2024);
    int lastSeen = 1;
    int changed = 0;
    for (int round = 0; round < 100; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes ever newer saves until it is killed.
            for (int k = lastSeen + 1;; ++k) WriteSaveOf(k);
        }
        // A write with its flush to disk takes about 10-30 ms here.
        usleep(static_cast<useconds_t>(random() % 50000));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end makes sure nobody is still writing when the file is read.
        waitpid(child, &status, 0);

        Bytes b = services.ReadFile("savedata.dat");
        ASSERT_EQ(b.size(), 256u) << "round " << round;
        int k = Le32(b, 244);
        // The counter must not fall back: a save that was once seen on disk may be followed only
        // by itself or a newer one.
        ASSERT_GE(k, lastSeen) << "round " << round;
        ASSERT_EQ(b, SaveOf(k)) << "round " << round;  // complete, not torn
        changed += k != lastSeen;
        lastSeen = k;
    }
    // Without this the test could pass although the children were killed before finishing a single
    // write.
    EXPECT_GT(changed, 10);  // the kills did land during real writing
}

// Covers two ways a write can fail, a full disk and a target that cannot be replaced. In both the
// old entry must survive and the temporary must go.
TEST(SaveDataDurability, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TestServices services;
    WriteSaveOf(5);
    const Bytes old = services.ReadFile("savedata.dat");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk is full after 100 bytes.
        signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is less than the 256 of a save, so the write breaks off midway. The limit
        // would stay with the process, hence the child.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteSaveOf(6);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child exits with 0 whatever Write returned, so this checks just that no signal ended it;
    // the outcome is read from the disk.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(services.ReadFile("savedata.dat"), old);
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));

    // Nowhere to rename to: the old entry (here a folder) stays, the temporary goes.
    fs::remove("savedata.dat");
    fs::create_directory("savedata.dat");
    // The inner folder makes the target non-empty, so it can neither be replaced by a rename nor
    // removed as an empty folder.
    fs::create_directory("savedata.dat/keep");
    WriteSaveOf(7);
    EXPECT_TRUE(fs::is_directory("savedata.dat/keep"));
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));
}

}  // namespace
