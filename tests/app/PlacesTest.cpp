// The command line, the two modes, where data and the player's files are
// looked for, the first-run copy and the lock's place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/start/CommandLine.h"
#include "app/start/Places.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/posix/PosixServices.h"

namespace {

namespace fs = std::filesystem;

// The environment a test gives FindPlaces.
std::map<std::string, std::string> env;
// Answers as getenv does, with null for a name that is not set. The pointer leads into the map's
// own string, so it holds only until that entry is changed or erased.
const char* TestEnv(const char* name) {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}
// The system's services over that environment.
const OsServices* TestOs() {
    // Built once for all tests. It is given the function and not the values, so a test may change
    // env between two calls of FindPlaces and the second sees the change.
    static const std::unique_ptr<OsServices> os = MakePosixServices(TestEnv);
    return os.get();
}

// Gives each test an empty folder of its own and a known environment, and puts back the working
// folder and the path roots afterwards. Both belong to the whole process, so a test that left them
// changed would alter the next one.
class PlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelm-places-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Links in the temporary folder's path are resolved here, because the tests compare these
        // paths with fs::current_path(), which gives the resolved form.
        dir = fs::canonical(dir);
        old = fs::current_path();
        // The map is shared by all tests of the file. With only HOME set, each starts with no XDG
        // folder and no ZELM_DATA_DIR.
        env.clear();
        env["HOME"] = (dir / "home").string();
    }
    void TearDown() override {
        // Leaves the test folder before it is removed; otherwise the process would stand in a
        // deleted folder and the next SetUp could not read its working folder.
        fs::current_path(old);
        SetPathRoots({}, "");
        fs::remove_all(dir);
    }
    // The four default folders together make a data folder; a test passes fewer to make one that
    // is incomplete.
    void MakeData(const fs::path& at, std::vector<std::string> folders = {"grp", "sound", "bgm", "dat"}) {
        for (const std::string& folder : folders) fs::create_directories(at / folder);
    }
    void Write(const fs::path& path, const std::string& text) {
        // Makes the folders above the file, so a test can name a deep path at once. When the
        // parent is meant to be missing or a file, this is not the helper to use.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir, old;
};

// Puts a program name in front, as in a real argv, where the words begin at index 1. The list is
// taken by value, so the table's row stays as it was. It has no null at its end: the count alone
// says where it stops.
CommandLine Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "zelm");
    return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

// Each row gives the words and all that must come of them. The word field keeps every plain word
// as typed, joined by spaces, while the replay is an absolute path with "folder/.." resolved. A
// replay is taken only from a single word: "a game.rpy" with "debug" after it gives none.
TEST_F(PlacesTest, CommandLineWordsKeepTheirMeaningAndAFileIsAReplay) {
    Write(dir / "a game.rpy", "x");
    fs::create_directories(dir / "folder");
    // The relative names in the table are looked up from here, so this must come before the first
    // Parse.
    fs::current_path(dir);
    const struct {
        std::vector<const char*> words;
        std::string word, replay, dataDir;
        bool version, help, error;
    } cases[] = {
        {{}, "", "", "", false, false, false},
        {{"debug"}, "debug", "", "", false, false, false},
        {{"midi"}, "midi", "", "", false, false, false},
        {{"Debug"}, "Debug", "", "", false, false, false},
        {{"debug", "midi"}, "debug midi", "", "", false, false, false},
        {{"--version"}, "--version", "", "", true, false, false},
        {{"--help"}, "--help", "", "", false, true, false},
        {{"--data-dir", "/d", "debug"}, "debug", "", "/d", false, false, false},
        {{"--data-dir=/d"}, "", "", "/d", false, false, false},
        {{"--data-dir"}, "", "", "", false, false, true},
        {{"a game.rpy"}, "a game.rpy", (dir / "a game.rpy").string(), "", false, false, false},
        {{"./folder/../a game.rpy"}, "./folder/../a game.rpy", (dir / "a game.rpy").string(), "", false, false, false},
        {{"folder"}, "folder", "", "", false, false, false},  // a folder is no file
        // Named as a path or a replay, a file that is not there (or a folder) is
        // still taken: the game says what is wrong with it.
        {{"missing.rpy"}, "missing.rpy", (dir / "missing.rpy").string(), "", false, false, false},
        {{"./folder"}, "./folder", (dir / "folder").string(), "", false, false, false},
        {{"/nowhere/A GAME.RPY"}, "/nowhere/A GAME.RPY", "/nowhere/A GAME.RPY", "", false, false, false},
        {{"missing"}, "missing", "", "", false, false, false},
        {{"a game.rpy", "debug"}, "a game.rpy debug", "", "", false, false, false},
    };
    for (const auto& c : cases) {
        CommandLine line = Parse(c.words);
        // Names the row in a failure; rows with equal words are told apart by their data folder.
        std::string label = c.word + " / " + c.dataDir;
        EXPECT_EQ(line.word, c.word) << label;
        EXPECT_EQ(line.replayFile, c.replay) << label;
        EXPECT_EQ(line.dataDir, c.dataDir) << label;
        EXPECT_EQ(line.version, c.version) << label;
        EXPECT_EQ(line.help, c.help) << label;
        // Only whether there is an error is checked, not its wording.
        EXPECT_EQ(!line.error.empty(), c.error) << label;
    }
}

// The empty zelm.portable beside the program is what chooses this mode; its content plays no part.
// Data and player's files then share the program's folder, and ApplyPlaces makes that the working
// folder. This is why the game's relative names need nothing but their backslashes turned.
TEST_F(PlacesTest, APortableCopyKeepsEverythingInItsFolderAndWorksThere) {
    fs::path program = dir / "game";
    MakeData(program);
    Write(program / "zelm.portable", "");
    Places places = FindPlaces(program, "", *TestOs());
    EXPECT_EQ(places.mode, RunMode::Portable);
    EXPECT_EQ(places.dataDir, program);
    EXPECT_EQ(places.userDir, program);
    ASSERT_TRUE(ApplyPlaces(places, CurrentPlatform().GameFiles()));
    EXPECT_EQ(fs::current_path(), program);
    // The game's names stay as they always were.
    EXPECT_EQ(NativePath("grp\\pointer.dat"), "grp/pointer.dat");
    EXPECT_EQ(NativePath("Replay\\a.rpy"), "Replay/a.rpy");
    EXPECT_EQ(NativePath(".\\zelm.ini"), "./zelm.ini");
}

// The order is the option, then ZELM_DATA_DIR, then share/zelm beside the program's bin, then the
// folder set at build time. Each step below takes away the place that won, so the next one has to
// be found.
TEST_F(PlacesTest, DataIsLookedForInOrderAndEveryFolderIsNamed) {
    fs::path program = dir / "prefix" / "bin";
    fs::create_directories(program);
    fs::path option = dir / "option", fromEnv = dir / "env", beside = dir / "prefix" / "share" / "zelm";
    MakeData(fromEnv);
    MakeData(beside);
    // The option comes first but lacks sound and bgm, so the search passes over it and goes on to
    // the environment's folder.
    MakeData(option, {"grp", "dat"});  // half a data folder does not count
    env["ZELM_DATA_DIR"] = fromEnv.string();

    Places places = FindPlaces(program, option.string(), *TestOs());
    EXPECT_EQ(places.mode, RunMode::Installed);
    EXPECT_EQ(places.dataDir, fromEnv);
    // Two places were looked at, the option and the environment's; the search ends at the first
    // that fits, so the one beside the program is not listed.
    ASSERT_EQ(places.searched.size(), 2u);
    // The entry tells which folders were missing, not just that the place was refused.
    EXPECT_NE(places.searched[0].find("no sound/, bgm/"), std::string::npos) << places.searched[0];

    env.erase("ZELM_DATA_DIR");
    EXPECT_EQ(FindPlaces(program, "", *TestOs()).dataDir, beside);

    fs::remove_all(beside);
    places = FindPlaces(program, "", *TestOs());
    // A machine with the game's data really installed would find it here, so the checks for
    // "nowhere" run only where that folder is no data folder. The two places searched are then the
    // one beside the program and the installed one.
    if (!IsDataDir(ZELM_INSTALLED_DATA_DIR_FOR_TESTS, nullptr)) {
        EXPECT_TRUE(places.dataDir.empty());
        ASSERT_EQ(places.searched.size(), 2u);
        EXPECT_NE(places.searched[0].find(beside.string() + " (beside the program: no such folder)"), std::string::npos)
            << places.searched[0];
    }
}

// First with HOME alone, then with the XDG variables set, and last the names the game uses, each
// sent to the folder of its kind.
TEST_F(PlacesTest, InstalledGameKeepsThePlayersFilesInTheXdgFolders) {
    fs::path program = dir / "prefix" / "bin";
    MakeData(dir / "prefix" / "share" / "zelm");
    fs::create_directories(program);
    fs::path home = env["HOME"];

    Places places = FindPlaces(program, "", *TestOs());
    EXPECT_EQ(places.userDir, home / ".local/share/zelm");
    EXPECT_EQ(places.configDir, home / ".config/zelm");
    EXPECT_EQ(places.stateDir, home / ".local/state/zelm");

    env["XDG_DATA_HOME"] = (dir / "data").string();
    // A relative path in an XDG variable counts as not set, and so does the empty one below. Both
    // fall back to the folder under HOME, while the absolute XDG_DATA_HOME is used.
    env["XDG_CONFIG_HOME"] = "relative/is/ignored";
    env["XDG_STATE_HOME"] = "";
    places = FindPlaces(program, "", *TestOs());
    EXPECT_EQ(places.userDir, dir / "data" / "zelm");
    EXPECT_EQ(places.configDir, home / ".config/zelm");
    EXPECT_EQ(places.stateDir, home / ".local/state/zelm");

    // Set to a folder that is none of the places, so the check after ApplyPlaces can show that the
    // working folder was left alone.
    fs::current_path(dir);
    ASSERT_TRUE(ApplyPlaces(places, CurrentPlatform().GameFiles()));
    EXPECT_EQ(fs::current_path(), dir) << "an installed game stays where it was started";
    const std::string data = (dir / "prefix" / "share" / "zelm").string();
    // From here the name decides the root: grp and bgm go to the data folder, zelm.ini to the
    // configuration, zelm.log to the state, and the save and Replay to the player's data. A
    // leading ".\" makes no difference to that.
    EXPECT_EQ(NativePath("grp\\pointer.dat"), data + "/grp/pointer.dat");
    EXPECT_EQ(NativePath("bgm\\a.mp3"), data + "/bgm/a.mp3");
    EXPECT_EQ(NativePath(".\\zelm.ini"), (home / ".config/zelm/zelm.ini").string());
    EXPECT_EQ(NativePath("zelm.log"), (home / ".local/state/zelm/zelm.log").string());
    EXPECT_EQ(NativePath("savedata.dat"), (dir / "data/zelm/savedata.dat").string());
    EXPECT_EQ(NativePath("Replay\\ReplayData.tmp"), (dir / "data/zelm/Replay/ReplayData.tmp").string());
    EXPECT_EQ(NativePath("/home/ソ/a.rpy"), "/home/ソ/a.rpy") << "a dropped file stays where it is";
}

// PrepareUserDir makes the folders and tries to write in them, and tells for the save, the
// settings and the log apart whether it worked. The first part takes good folders, the second
// spoils one at a time, the third puts all three in one.
TEST_F(PlacesTest, ThePlayersFoldersAreMadeAndOneThatCannotTakeFilesIsTold) {
    Places places;
    places.userDir = dir / "data" / "zelm";
    places.configDir = dir / "config" / "zelm";
    places.stateDir = dir / "state" / "zelm";
    Writable writable = PrepareUserDir(places, *TestOs());
    EXPECT_TRUE(writable.save && writable.settings && writable.log);
    for (const fs::path& made : {places.userDir / "Replay", places.configDir, places.stateDir}) {
        EXPECT_TRUE(fs::is_directory(made)) << made;
        EXPECT_TRUE(fs::is_empty(made)) << made << ": the write test leaves nothing behind";
    }

    // A file where a folder should be: each folder is told apart.
    const struct {
        // A pointer to the member, so one loop can spoil a different folder in each row.
        fs::path Places::*folder;
        std::string file;  // relative to the folder
        bool save, settings, log;
    } cases[] = {
        {&Places::userDir, "", false, true, true},
        {&Places::userDir, "Replay", false, true, true},
        {&Places::configDir, "", true, false, true},
        {&Places::stateDir, "", true, true, false},
    };
    for (const auto& c : cases) {
        // Starts from the good folders each time, so the one replaced is the only cause of a
        // false.
        Places broken = places;
        // The row's index makes the path new for each row: row 0 uses broken-0/zelm. A file left
        // by one row cannot spoil another.
        broken.*c.folder = dir / ("broken-" + std::to_string(&c - cases)) / "zelm";
        // With no file named, the folder's own path becomes a file. With "Replay", the folder is
        // real and only the Replay inside it is a file; that still counts against the save.
        Write(c.file.empty() ? broken.*c.folder : broken.*c.folder / c.file, "a file where a folder should be");
        writable = PrepareUserDir(broken, *TestOs());
        EXPECT_EQ(writable.save, c.save) << broken.*c.folder;
        EXPECT_EQ(writable.settings, c.settings) << broken.*c.folder;
        EXPECT_EQ(writable.log, c.log) << broken.*c.folder;
    }

    // A portable copy: one folder for all, a Replay file spoils only the replays.
    places.userDir = places.configDir = places.stateDir = dir / "portable";
    // Write makes the portable folder itself, so it can take files and only Replay cannot be made.
    // Settings and log stay true although they share the folder with the failed save.
    Write(places.userDir / "Replay", "a file where Replay should be");
    writable = PrepareUserDir(places, *TestOs());
    EXPECT_FALSE(writable.save);
    EXPECT_TRUE(writable.settings && writable.log);
}

// The paths need not exist: the notice is made from the Places and the flags given. Each folder
// gets one line, and the title joins everything lost into one sentence.
TEST_F(PlacesTest, WhatCannotBeWrittenIsToldOncePerFolder) {
    Places installed;
    installed.userDir = "/d/zelm";
    installed.configDir = "/c/zelm";
    installed.stateDir = "/s/zelm";
    Places portable;
    portable.userDir = portable.configDir = portable.stateDir = "/game";
    // Left at its defaults, which say that all can be written; the first row expects no notice
    // from it.
    const Writable all;
    const Writable none{false, false, false};
    const Writable noSettings{true, false, true};
    const struct {
        // Refers to the Places above, which must outlive the table.
        const Places& places;
        Writable writable;
        bool withLog;
        std::vector<std::string> lines;
        std::string title;
    } cases[] = {
        {installed, all, true, {}, ""},
        {installed,
         Writable{false, true, true},
         false,
         {"/d/zelm cannot be written: progress will not be saved"},
         "保存先に書き込めないため、進み具合は保存されません"},
        {installed,
         noSettings,
         false,
         {"/c/zelm cannot be written: settings will not be saved"},
         "保存先に書き込めないため、設定は保存されません"},
        {installed, Writable{true, true, false}, false, {}, ""},  // no log is written without debug
        {installed,
         none,
         true,
         {"/d/zelm cannot be written: progress will not be saved",
          "/c/zelm cannot be written: settings will not be saved",
          "/s/zelm cannot be written: the log will not be saved"},
         "保存先に書き込めないため、進み具合と設定とログは保存されません"},
        {portable,
         none,
         false,
         {"/game cannot be written: progress and settings will not be saved"},
         "保存先に書き込めないため、進み具合と設定は保存されません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // In the last row all three folders are "/game", so progress and settings share one line.
        // The log is lost there too, but withLog is false and neither the line nor the title
        // speaks of it.
        UnwritableNotice notice = TellUnwritable(c.places, c.writable, c.withLog, CurrentPlatform());
        EXPECT_EQ(notice.lines, c.lines);
        EXPECT_EQ(notice.title, c.title);
    }
}

// The copy is made only when the game is installed and the player has no save yet. The three calls
// below take the case where both hold, then one where a save is there, then one where the game is
// portable.
TEST_F(PlacesTest, TheFirstInstalledStartCopiesAnOldSaveAndItsReplaysOnce) {
    // Hides the fixture's member of the same name; TearDown still goes back to the folder kept in
    // the member.
    fs::path old = dir / "old";
    Write(old / "savedata.dat", "old save");
    Write(old / "Replay" / "zelm1.rpy", "one");
    Write(old / "Replay" / "notes.txt", "not a replay");
    Places places;
    places.mode = RunMode::Installed;
    places.userDir = places.configDir = places.stateDir = dir / "data";
    ASSERT_TRUE(PrepareUserDir(places, *TestOs()).save);

    std::string note = CopyOldFiles(places, old);
    // The count is of replays alone: notes.txt lies in the same folder but is neither counted nor
    // copied.
    EXPECT_NE(note.find("copied savedata.dat and 1 replays"), std::string::npos) << note;
    EXPECT_EQ(Read(places.userDir / "savedata.dat"), "old save");
    EXPECT_EQ(Read(places.userDir / "Replay" / "zelm1.rpy"), "one");
    EXPECT_FALSE(fs::exists(places.userDir / "Replay" / "notes.txt"));
    EXPECT_EQ(Read(old / "savedata.dat"), "old save") << "copied, not moved";

    Write(places.userDir / "savedata.dat", "newer save");
    EXPECT_EQ(CopyOldFiles(places, old), "") << "a save of the player's own is never replaced";
    EXPECT_EQ(Read(places.userDir / "savedata.dat"), "newer save");

    places.mode = RunMode::Portable;
    // With the save gone, the mode is the only thing left that can stop the copy.
    fs::remove(places.userDir / "savedata.dat");
    EXPECT_EQ(CopyOldFiles(places, old), "") << "a portable game copies nothing";
}

// The lock's name depends on the folder meant and not on how its path is spelled: "two/../one" and
// "one" give the same name, so two starts on the same files meet at one lock.
TEST_F(PlacesTest, OneLockPerPlace) {
    Places a, b, c;
    a.userDir = dir / "one";
    b.userDir = dir / "two" / ".." / "one";
    c.userDir = dir / "two";
    fs::create_directories(a.userDir);
    // The folder "two" must be on disk for "two/.." to be followed there.
    fs::create_directories(c.userDir);
    EXPECT_EQ(LockName(a), LockName(b));
    EXPECT_NE(LockName(a), LockName(c));
}

}  // namespace
