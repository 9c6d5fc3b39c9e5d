// The save file: layout, defaults, short and long files, ranking, durability.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "core/SaveData.h"
#include "support/LittleEndian.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// Runs SaveData's Read, Write and InsertRanking, and the check FindSaveFault, against save files
// on disk. The expected bytes are mostly built by hand at literal offsets, so a change of layout
// shows up even when Read and Write still agree with each other. SoundSave gives a valid image
// that Entry, At and the case tables then damage in one spot or another. SaveOf and WriteSaveOf
// are a pair for the durability tests: one gives the expected bytes, the other has the game write
// them. Tests make a TestServices before they touch TheRun or the disk.
void ExpectDefaults(const SaveData& s) {
    for (const RankingRecord& r : s.ranking) {
        EXPECT_EQ(r.score, 0);
        EXPECT_EQ(r.maxChain, 0);
        EXPECT_EQ(r.level, 0);
    }
    EXPECT_EQ(s.musicIndex, 1);
    EXPECT_EQ(s.gamesPlayed, 0);
    EXPECT_EQ(s.specialGamePlayed, 0);
    EXPECT_EQ(s.endingOneSeen, 0);
}

TEST(SaveData, FirstStartTakesDefaultsAndWritesExactly256Bytes) {
    TestServices services;
    ASSERT_FALSE(fs::exists("savedata.dat"));
    // A value other than the default goes in first, so the check below proves that Read resets the
    // object and did not merely leave it untouched.
    TheRun().saveData->gamesPlayed = 99;
    // A missing file is no failure: Read answers 1 and leaves defaults.
    EXPECT_EQ(TheRun().saveData->Read(CurrentPlatform().GameFiles()), 1);
    ExpectDefaults(*TheRun().saveData);
    EXPECT_EQ(TheRun().saveData->Write(CurrentPlatform().GameFiles()), 1);
    EXPECT_EQ(fs::file_size("savedata.dat"), 256u);
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));
}

TEST(SaveData, WritesEveryFieldAtItsOffsetAndReadsItBack) {
    TestServices services;
    SaveData& s = *TheRun().saveData;
    // Different numbers per entry and per field, so that swapped fields or entries cannot pass:
    // the last entry holds 89995, 15 and 25. The trailing {} zeroes the entry's reserved fields.
    for (int i = 0; i < 6; ++i) s.ranking[i] = {90000 - i, 10 + i, 20 + i, {}};
    // The sum wraps at a byte: i = 55 stores 255, i = 56 stores 0 and i = 95 stores 39, so the
    // block covers both ends of the byte range.
    for (int i = 0; i < 96; ++i) s.reservedBlock[i] = static_cast<uint8_t>(200 + i);
    s.musicIndex = 3;
    // Four different bytes make the byte order visible: 04 must land at offset 244 and 01 at 247.
    // The count also has to be at least 13, or the special game flag set below would make the save
    // unsound when it is read back.
    s.gamesPlayed = 0x01020304;
    s.specialGamePlayed = 1;
    s.endingOneSeen = 1;
    s.Write(CurrentPlatform().GameFiles());

    Bytes b = services.ReadFile("savedata.dat");
    ASSERT_EQ(b.size(), 256u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Le32(b, 24 * i + 0), 90000 - i);
        EXPECT_EQ(Le32(b, 24 * i + 4), 10 + i);
        EXPECT_EQ(Le32(b, 24 * i + 8), 20 + i);
        // Bytes 12 to 23 of an entry are three reserved integers and stay zero in the file.
        for (int k = 12; k < 24; k += 4) EXPECT_EQ(Le32(b, 24 * i + k), 0);
    }
    // The block starts right after the table: 6 entries of 24 bytes are 144, and 96 more bytes
    // lead to offset 240.
    for (int i = 0; i < 96; ++i) EXPECT_EQ(b[144 + i], static_cast<uint8_t>(200 + i)) << i;
    EXPECT_EQ(Le32(b, 240), 3);  // musicIndex comes before gamesPlayed
    EXPECT_EQ(b[244], 0x04);
    EXPECT_EQ(b[247], 0x01);
    EXPECT_EQ(Le32(b, 248), 1);
    EXPECT_EQ(Le32(b, 252), 1);

    // A second object, so the values compared below can have come from the disk alone.
    SaveData again;
    again.Read(CurrentPlatform().GameFiles());
    EXPECT_EQ(again.lastRead.kind, SaveReadOutcome::Sound);
    EXPECT_EQ(again.ranking[5].score, 89995);
    EXPECT_EQ(again.ranking[5].level, 25);
    EXPECT_EQ(again.reservedBlock[95], static_cast<uint8_t>(200 + 95));
    EXPECT_EQ(again.musicIndex, 3);
    EXPECT_EQ(again.gamesPlayed, 0x01020304);
    EXPECT_EQ(again.specialGamePlayed, 1);
    EXPECT_EQ(again.endingOneSeen, 1);
}

// A save the game can write: three games, music 2, 20 games played, the
// ending seen; the reserved block is anything (kept as read).
Bytes SoundSave() {
    // Starting from zeros leaves entries 4 to 6 empty, the entries' reserved fields clear and the
    // special game flag off.
    Bytes b(256, 0);
    // Score, longest chain and level, best score first. The numbers have to fit each other: a
    // chain of 4 needs 10 + 20 + 30 + 40 = 100 points, which 9100 covers.
    const int games[3][3] = {{9100, 4, 3}, {5200, 2, 2}, {300, 1, 1}};
    for (int i = 0; i < 3; ++i)
        for (int f = 0; f < 3; ++f) Put32(b, 24 * i + 4 * f, games[i][f]);
    // Uneven bytes in the reserved block, so a check that wrongly expected zeros there would
    // reject this save.
    for (int i = 144; i < 240; ++i) b[i] = static_cast<unsigned char>(i * 37 + 11);
    Put32(b, 240, 2);
    // Must not be below the three ranked games, or the save counts as faulty.
    Put32(b, 244, 20);
    Put32(b, 252, 1);
    return b;
}

// Ranking entry i (from 0) set to {score, chain, level}.
std::function<void(Bytes&)> Entry(int i, int score, int chain, int level) {
    // Captures by value, because the function runs after Entry has returned. The entry's reserved
    // fields and the games played keep what the image had.
    return [=](Bytes& b) {
        Put32(b, 24 * i + 0, score);
        Put32(b, 24 * i + 4, chain);
        Put32(b, 24 * i + 8, level);
    };
}
// Puts one integer at an absolute byte offset, for changes Entry cannot make. For example, 2 * 24
// + 20 is the last reserved field of the third entry.
std::function<void(Bytes&)> At(size_t offset, int32_t value) {
    return [=](Bytes& b) { Put32(b, offset, value); };
}

// Most limits are tested from both sides. 300 points allow level 5 but not 6, level 1 allows a
// chain of 6 but not 7, and the special game fits 13 games played but not 12. Entry counts places
// from 0 while the reasons count from 1, so Entry(2, ...) is reported as "ranking entry 3".
TEST(SaveData, TellsEverySaveTheGameCannotHaveWritten) {
    const struct {
        const char* name;
        // Works on a fresh sound image. Some rows throw that image away with assign and start from
        // 256 zeros instead.
        std::function<void(Bytes&)> change;
        const char* fault;  // a part of the reason; empty: sound
    } cases[] = {
        {"as the game writes it", [](Bytes&) {}, ""},
        {"all zero: no game, no music", [](Bytes& b) { b.assign(256, 0); }, ""},
        {"a game without a line", [](Bytes& b) { b.assign(256, 0), Put32(b, 8, 1), Put32(b, 244, 1); }, ""},
        {"cut short", [](Bytes& b) { b.resize(100); }, "cut short at 100 bytes"},
        {"one byte short", [](Bytes& b) { b.resize(255); }, "cut short at 255 bytes"},
        {"empty", [](Bytes& b) { b.clear(); }, "cut short at 0 bytes"},
        {"longer", [](Bytes& b) { b.push_back(0); }, "longer than 256 bytes"},
        {"negative score", Entry(2, -5, 4, 3), "ranking entry 3: negative score -5"},
        {"the largest score", Entry(0, INT32_MAX, 1, 1), ""},
        {"below the one after it", At(24 + 0, 9101), "ranking entry 2: scored above"},
        {"two equal scores", At(24 + 0, 9100), ""},
        {"a reserved field set", At(2 * 24 + 20, 1), "ranking entry 3: reserved"},
        {"score in an empty place", At(5 * 24 + 0, 1), "ranking entry 6: score or chain without a level"},
        {"chain in an empty place", At(5 * 24 + 4, 1), "ranking entry 6: score or chain"},
        {"a game below an empty place",
         [](Bytes& b) { Put32(b, 3 * 24 + 8, 1), Put32(b, 24 + 8, 0), Put32(b, 24, 0), Put32(b, 28, 0); },
         "ranking entry 3: a game below an empty place"},
        {"negative level", Entry(0, 9100, 4, -1), "level -1 out of range"},
        {"the highest level 300 points reach", Entry(2, 300, 1, 5), ""},
        {"a level 300 points cannot reach", Entry(2, 300, 1, 6), "ranking entry 3: level 6 out of reach of score 300"},
        {"negative chain", Entry(0, 9100, -1, 3), "chain -1"},
        {"chain 4 from 10 + 20 + 30 + 40", Entry(2, 100, 4, 1), ""},
        {"chain 4 a point short", Entry(2, 99, 4, 1), "chain 4 does not fit score 99"},
        {"points without a chain", Entry(2, 50, 0, 1), "chain 0 does not fit score 50"},
        {"the longest chain of level 1", Entry(0, 100000, 6, 1), ""},
        {"a chain longer than level 1 holds", Entry(0, 100000, 7, 1), "chain 7 out of reach of level 1"},
        {"ten-digit garbage", Entry(0, 1987654321, 1987654321, 3), "chain 1987654321"},
        {"no music", At(240, 0), ""},
        {"the last music", At(240, 4), ""},
        {"music 5", At(240, 5), "music 5 out of range"},
        {"music -1", At(240, -1), "music -1 out of range"},
        {"games played negative", At(244, -1), "3 ranked games but -1 played"},
        {"fewer games than ranked", At(244, 2), "3 ranked games but 2 played"},
        {"ending flag 2", At(252, 2), "ending flag 2"},
        {"ending flag -1", At(252, -1), "ending flag -1"},
        {"special game flag 2", At(248, 2), "special game flag 2"},
        {"the special game as the 13th", [](Bytes& b) { Put32(b, 248, 1), Put32(b, 244, 13); }, ""},
        {"the special game too early", [](Bytes& b) { Put32(b, 248, 1), Put32(b, 244, 12); },
         "special game played after 12 games"},
        {"an ending without a game", [](Bytes& b) { b.assign(256, 0), Put32(b, 252, 1); },
         "ending seen with no game played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so one row's damage cannot reach the next.
        Bytes b = SoundSave();
        c.change(b);
        const std::string fault = FindSaveFault(b.data(), b.size());
        // Sound rows need an exact comparison: searching for an empty text succeeds in any string,
        // so the find below would accept whatever fault was reported.
        if (*c.fault == 0)
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

// Every kept game's result, as the play scene enters it, makes a sound save:
// the bounds hold for real games (the idle one sits on the chain bound).
TEST(SaveData, EveryRecordedGameIsASoundEntry) {
    TestServices services;
    std::ifstream in(ZELM_SOURCE_DIR "/tests/fixtures/replays/expected.txt");
    std::string line;
    int games = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        long long seed = 0, frames = 0, gameOverFrame = 0;
        int score = 0, chain = 0, level = 0;
        // The columns are read by position, and the test stops at the first line that does not
        // parse, since its numbers would mean nothing.
        ASSERT_TRUE(fields >> file >> seed >> frames >> gameOverFrame >> score >> chain >> level) << line;
        SCOPED_TRACE(file);
        SaveData& s = *TheRun().saveData;
        // Clears the ranking of the game before. The file then holds one ranked game, which
        // matches the one game played set below; older entries would outnumber it and be a fault
        // of their own.
        s = SaveData();
        s.gamesPlayed = 1;
        s.InsertRanking({score, chain, level, {}});
        s.Write(CurrentPlatform().GameFiles());
        const Bytes b = services.ReadFile("savedata.dat");
        EXPECT_EQ(FindSaveFault(b.data(), b.size()), "");
        ++games;
    }
    // Guards the loop itself: if the list could not be opened or were short, the checks above
    // would run too rarely, or not at all, and still pass.
    EXPECT_EQ(games, 10);
}

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on each run and
// platform, and a failing row can be repeated.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (unsigned char& c : b) c = static_cast<unsigned char>(random());
    return b;
}

// What a start finds: the save, the backup and an older damaged file (empty:
// none), against what Read makes of them and leaves on disk.
TEST(SaveData, ADamagedSaveIsKeptAsideAndReplaced) {
    // Differs from SoundSave in the games played alone, 7 against 20, so that number tells which
    // of the two files was read. Seven is still enough for the three ranked games.
    Bytes older = SoundSave();
    Put32(older, 244, 7);  // the backup: seven games
    // Its own seed, so these bytes differ from the damaged saves in the table.
    const Bytes earlierDamage = RandomBytes(256, 1);
    Bytes cutShort = SoundSave();
    cutShort.resize(100);
    const struct {
        const char* name;
        Bytes save, backup, damaged;
        SaveReadOutcome::Kind kind;
        int gamesPlayed;  // as read
        // False where an earlier damaged file already holds the name and the new one is not kept.
        // It is expected to be true for sound and missing saves too, where there is nothing to put
        // aside.
        bool keptAside;
    } cases[] = {
        {"random bytes, no backup", RandomBytes(256, 7), {}, {}, SaveReadOutcome::DamagedStartedFresh, 0, true},
        {"cut to 100 bytes, sound backup", cutShort, older, {}, SaveReadOutcome::DamagedRestored, 7, true},
        {"random bytes, damaged backup",
         RandomBytes(256, 8),
         RandomBytes(256, 9),
         {},
         SaveReadOutcome::DamagedStartedFresh,
         0,
         true},
        {"an earlier damaged save is kept", RandomBytes(256, 10), older, earlierDamage,
         SaveReadOutcome::DamagedRestored, 7, false},
        {"sound", SoundSave(), older, {}, SaveReadOutcome::Sound, 20, true},
        {"missing, with a backup: a first start", {}, older, {}, SaveReadOutcome::Missing, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made per row: a row that lists no backup or no damaged file counts on none being there
        // from the row before.
        TestServices services;
        const bool present = !c.save.empty();
        if (present) services.WriteFile("savedata.dat", c.save);
        if (!c.backup.empty()) services.WriteFile("savedata.dat.bak", c.backup);
        if (!c.damaged.empty()) services.WriteFile("savedata.dat.damaged", c.damaged);
        SaveData& s = *TheRun().saveData;
        s.Read(CurrentPlatform().GameFiles());
        EXPECT_EQ(s.lastRead.kind, c.kind);
        EXPECT_EQ(s.gamesPlayed, c.gamesPlayed);
        EXPECT_EQ(s.lastRead.keptAside, c.keptAside);
        const bool damaged =
            c.kind == SaveReadOutcome::DamagedStartedFresh || c.kind == SaveReadOutcome::DamagedRestored;
        // A reason is given for the two damaged outcomes and stays empty for the others.
        EXPECT_EQ(s.lastRead.fault.empty(), !damaged);
        if (c.kind == SaveReadOutcome::DamagedStartedFresh) ExpectDefaults(s);
        // The first damaged file found stays as it was.
        if (damaged) {
            // Without an earlier damaged file, the bad save's own bytes must be there. In the row
            // with both, the bytes of seed 1 stay and those of seed 10 are given up.
            EXPECT_EQ(services.ReadFile("savedata.dat.damaged"), c.damaged.empty() ? c.save : c.damaged);
        }
        if (!damaged) {
            EXPECT_FALSE(fs::exists("savedata.dat.damaged"));
        }
        // The backup is never used up; a damaged save is replaced on disk at once.
        if (!c.backup.empty()) {
            EXPECT_EQ(services.ReadFile("savedata.dat.bak"), c.backup);
        }
        if (c.kind == SaveReadOutcome::DamagedRestored) {
            // Restoring copies the backup byte for byte, reserved block included.
            EXPECT_EQ(services.ReadFile("savedata.dat"), c.backup);
        }
        if (present) {
            // A second start, with no Write in between. It must find a sound save with the same
            // count, so Read itself has already put the backup or the defaults on disk. Otherwise
            // each start would report the damage again.
            SaveData again;
            again.Read(CurrentPlatform().GameFiles());
            EXPECT_EQ(again.lastRead.kind, SaveReadOutcome::Sound);
            EXPECT_EQ(again.gamesPlayed, c.gamesPlayed);
        } else {
            // Read alone does not create a save on a first start; that is left to Write.
            EXPECT_FALSE(fs::exists("savedata.dat"));
        }
    }
}

// A folder under the save's name stands for a file that exists but cannot be read. It counts as
// missing and not as damaged, so it is neither moved aside nor replaced, and the game starts from
// defaults.
TEST(SaveData, AFileThatCannotBeReadIsLeftWhereItIs) {
    TestServices services;
    fs::create_directory("savedata.dat");
    TheRun().saveData->Read(CurrentPlatform().GameFiles());
    EXPECT_EQ(TheRun().saveData->lastRead.kind, SaveReadOutcome::Missing);
    ExpectDefaults(*TheRun().saveData);
    EXPECT_TRUE(fs::is_directory("savedata.dat"));
    EXPECT_FALSE(fs::exists("savedata.dat.damaged"));
}

TEST(SaveData, EachWriteKeepsTheSaveBeforeItAsTheBackup) {
    TestServices services;
    SaveData& s = *TheRun().saveData;
    // Changes the count alone. The ranking stays empty, so these saves are sound and may become
    // the backup.
    auto writeGames = [&](int games) {
        s.gamesPlayed = games;
        s.Write(CurrentPlatform().GameFiles());
    };
    // Gives -1 unless the file has its full 256 bytes, so that Le32 does not read past the end of
    // a short one.
    auto gamesIn = [&](const char* file) {
        const Bytes b = services.ReadFile(file);
        return b.size() == 256 ? Le32(b, 244) : -1;
    };
    writeGames(1);
    EXPECT_FALSE(fs::exists("savedata.dat.bak")) << "nothing to keep before the first save";
    writeGames(2);
    EXPECT_EQ(gamesIn("savedata.dat"), 2);
    EXPECT_EQ(gamesIn("savedata.dat.bak"), 1);
    writeGames(3);
    EXPECT_EQ(gamesIn("savedata.dat.bak"), 2);

    // A damaged file on disk never becomes the backup.
    services.WriteFile("savedata.dat", RandomBytes(256, 3));
    // The save with 3 games was overwritten by the random bytes, so the backup does not move on to
    // 3. It keeps 2, the last sound save it was given.
    writeGames(4);
    EXPECT_EQ(gamesIn("savedata.dat"), 4);
    EXPECT_EQ(gamesIn("savedata.dat.bak"), 2);
    EXPECT_FALSE(fs::exists("savedata.dat.bak.tmp"));

    // After the save is damaged, the next start takes the backup.
    services.WriteFile("savedata.dat", Bytes(100, 0));
    SaveData next;
    // 100 bytes are too few for a save, so the backup is used. The count falls back from 4 to 2,
    // because the backup was not renewed by the write over the damaged file.
    next.Read(CurrentPlatform().GameFiles());
    EXPECT_EQ(next.lastRead.kind, SaveReadOutcome::DamagedRestored);
    EXPECT_EQ(next.gamesPlayed, 2);
}

// Lists the six places in order, empty ones as 0, so one comparison covers both the order and what
// dropped out.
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
    // An empty place has score 0 and a tie goes to the new game, so 0 takes the first place. The
    // chain of 2 shows that it was really entered, which the score could not.
    EXPECT_EQ(s.InsertRanking({0, 2, 1, {}}), 1);
    EXPECT_EQ(s.ranking[0].maxChain, 2);

    // Entered out of order. The chain, score / 100, labels each game so that equal scores can be
    // told apart later. The six games also push out the 0 entered above.
    for (int score : {300, 100, 600, 200, 500, 400}) s.InsertRanking({score, score / 100, 1, {}});
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 500, 400, 300, 200, 100}));

    // Equal to first place: the new game stands in front.
    EXPECT_EQ(s.InsertRanking({600, 99, 7, {}}), 1);
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 600, 500, 400, 300, 200}));
    EXPECT_EQ(s.ranking[0].maxChain, 99);
    // The older 600 carries chain 6 and has moved down one place; the 100 at the end is gone.
    EXPECT_EQ(s.ranking[1].maxChain, 6);

    // Lower than the sixth of a full table: nothing changes.
    EXPECT_EQ(s.InsertRanking({199, 1, 1, {}}), 0);
    EXPECT_EQ(Scores(s), (std::vector<int>{600, 600, 500, 400, 300, 200}));
    // Equal to the sixth: enters at the last place, the old one drops out.
    EXPECT_EQ(s.InsertRanking({200, 42, 1, {}}), 1);
    // The old 200 had chain 2, so 42 proves that the new game took its place.
    EXPECT_EQ(s.ranking[5].maxChain, 42);
}

// The file on disk after every write is a complete save of one counter value.
[[maybe_unused]] Bytes SaveOf(int k) {
    SaveData s;
    for (RankingRecord& r : s.ranking) r = {k, k, k, {k, k, k}};
    for (uint8_t& c : s.reservedBlock) c = static_cast<uint8_t>(k);
    s.musicIndex = k % 5;
    s.gamesPlayed = k;
    s.specialGamePlayed = k;
    s.endingOneSeen = k;
    Bytes b(256);
    // Fills the reserved fields of the entries as well: six integers of four bytes make up the 24
    // bytes of an entry.
    for (int i = 0; i < 6; ++i)
        for (int f = 0; f < 6; ++f) Put32(b, 24 * i + 4 * f, k);
    for (int i = 144; i < 240; ++i) b[i] = static_cast<uint8_t>(k);
    // Kept within 0 to 4, the range of music numbers. The reserved block above holds just the low
    // byte of k, so k = 300 gives 44 there.
    Put32(b, 240, k % 5);
    for (int at : {244, 248, 252}) Put32(b, at, k);
    return b;
}

// Has to set the same values as SaveOf, or the byte comparisons fail. The result is not a sound
// save, since the reserved fields are filled, so the tests compare raw bytes and do not read it
// back. On Windows the durability tests are skipped and nothing calls this, hence maybe_unused.
[[maybe_unused]] void WriteSaveOf(int k) {
    for (RankingRecord& r : TheRun().saveData->ranking) r = {k, k, k, {k, k, k}};
    for (uint8_t& c : TheRun().saveData->reservedBlock) c = static_cast<uint8_t>(k);
    TheRun().saveData->musicIndex = k % 5;
    TheRun().saveData->gamesPlayed = TheRun().saveData->specialGamePlayed = TheRun().saveData->endingOneSeen = k;
    TheRun().saveData->Write(CurrentPlatform().GameFiles());
}

TEST(SaveDataDurability, KilledInTheMiddleOfWritingLeavesTheOldOrTheNewFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: writers ended by fork and SIGKILL";
#else
    TestServices services;
    WriteSaveOf(1);
    std::mt19937 random(2024);
    // The highest counter found on disk so far. The child of each round starts one above it, so
    // the counter grows across rounds.
    int lastSeen = 1;
    int changed = 0;
    for (int round = 0; round < 100; ++round) {
        // The child inherits the working folder and a copy of the run, so it writes the same file
        // while the parent's own state stays unchanged.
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
        // Waits until the child is gone, so no write is still under way when the file is read.
        waitpid(child, &status, 0);

        Bytes b = services.ReadFile("savedata.dat");
        ASSERT_EQ(b.size(), 256u) << "round " << round;
        int k = Le32(b, 244);
        // The counter may stand still if the kill came before the first new save was in place, but
        // a lower one would mean that an older save had come back.
        ASSERT_GE(k, lastSeen) << "round " << round;
        ASSERT_EQ(b, SaveOf(k)) << "round " << round;  // complete, not torn
        // Adds 1 for a round that left a newer save than the one before.
        changed += k != lastSeen;
        lastSeen = k;
    }
    EXPECT_GT(changed, 10);  // the kills did land during real writing
#endif
}

TEST(SaveDataDurability, FailedWriteLeavesTheOldFileAndNoTemporary) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a full disk made by fork and setrlimit";
#else
    TestServices services;
    WriteSaveOf(5);
    const Bytes old = services.ReadFile("savedata.dat");
    // The file size limit is set in a child because it holds for the whole process and would hit
    // the rest of the tests too.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk is full after 100 bytes.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit in bytes. With the signal ignored, writing past byte 100 fails with
        // an error and does not kill the child, so Write has to deal with an incomplete file of
        // 256 bytes.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteSaveOf(6);
        // Leaves at once, without running destructors or the rest of the test. The child must not
        // clean up files that the parent is about to check.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have ended by itself: a signal would mean that the failed write brought the
    // process down.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(services.ReadFile("savedata.dat"), old);
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));

    // Nowhere to rename to: the old entry (here a folder) stays, the temporary goes.
    fs::remove("savedata.dat");
    fs::create_directory("savedata.dat");
    // Something inside the folder shows that it was left alone, and not removed and made again.
    fs::create_directory("savedata.dat/keep");
    // Runs in the parent, where no size limit applies, so what fails here is putting the finished
    // file in place.
    WriteSaveOf(7);
    EXPECT_TRUE(fs::is_directory("savedata.dat/keep"));
    EXPECT_FALSE(fs::exists("savedata.dat.tmp"));
#endif
}

}  // namespace
