// Game paths, game files, code page 932, the settings read and the
// single-instance guard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/PlatformImpl.h"  // the holder's side of the hand-over
#include "support/TempWorkDir.h"

namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    TempWorkDir workDir{"zelm-files"};
    const fs::path& dir = workDir.Path();
};

TEST(NativePathTest, BackslashesBecomeSlashesButNotInsideDoubleByteCharacters) {
    EXPECT_EQ(NativePath("grp\\pointer.dat"), "grp/pointer.dat");
    EXPECT_EQ(NativePath(".\\zelm.ini"), "./zelm.ini");
    EXPECT_EQ(NativePath("Replay\\ReplayData.tmp"), "Replay/ReplayData.tmp");
    // "ソ" is 0x83 0x5C in cp932: its second byte is no separator.
    EXPECT_EQ(NativePath("dat\\\x83\x5c.dat"), "dat/ソ.dat");
    // A native UTF-8 path (a dropped file) stays as it is.
    EXPECT_EQ(NativePath("/home/ソ/a.rpy"), "/home/ソ/a.rpy");
    EXPECT_EQ(NativePath(nullptr), "");
}

TEST(TextTest, Cp932RoundTripsTheGamesCharacters) {
    const std::string utf8 = "エラーが発生しました（なにかキーを押してください）①～";
    std::string cp932 = Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.substr(0, 2), "\x83\x47");                      // エ
    EXPECT_EQ(cp932.substr(cp932.size() - 4), "\x87\x40\x81\x60");  // ① and the wave dash of cp932
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Cp932ToUtf8("abc"), "abc");
    EXPECT_EQ(Cp932ToUtf8(""), "");
    // A cut-off double-byte character does not lose the text before it.
    EXPECT_EQ(Cp932ToUtf8("ab\x83"), "ab?");
}

// Two path mappings side by side: each leads its own way.
TEST_F(TempDir, TwoMappingsLeadTheirOwnWay) {
    SystemServices installed, portable;
    installed.files.SetPathRoots({{"grp", "/data"}, {"zelm.ini", "/config"}}, "/user");
    EXPECT_EQ(installed.files.NativePath("grp\\menu.dat"), "/data/grp/menu.dat");
    EXPECT_EQ(installed.files.NativePath(".\\zelm.ini"), "/config/zelm.ini");
    EXPECT_EQ(installed.files.NativePath("Replay\\a.rpy"), "/user/Replay/a.rpy");
    EXPECT_EQ(installed.files.NativePath("/abs/a.rpy"), "/abs/a.rpy");
    EXPECT_EQ(portable.files.NativePath("grp\\menu.dat"), "grp/menu.dat");
    EXPECT_EQ(NativePath("Replay\\a.rpy"), "Replay/a.rpy") << "the process's own set is untouched";
}

// The system's services with a disk whose syncs fail, the rest as they are.
class SyncFails : public OsServices {
public:
    int AcquireSingleInstance(const char* name, const char* openFile) override {
        return real->AcquireSingleInstance(name, openFile);
    }
    int TakeRaiseRequest(std::vector<std::string>* files) override { return real->TakeRaiseRequest(files); }
    std::string Cp932ToUtf8(const std::string& cp932) const override { return real->Cp932ToUtf8(cp932); }
    std::string Utf8ToCp932(const std::string& utf8) const override { return real->Utf8ToCp932(utf8); }
    const char* GetEnv(const char* name) const override { return real->GetEnv(name); }
    void SetEnv(const char* name, const char* value, bool overwrite) override { real->SetEnv(name, value, overwrite); }
    fs::path ProgramDir() const override { return real->ProgramDir(); }
    PlayerFolders InstalledPlayerFolders() const override { return real->InstalledPlayerFolders(); }
    bool InstalledDataBesideProgram() const override { return real->InstalledDataBesideProgram(); }
    bool CanWriteIn(const fs::path& dir) const override { return real->CanWriteIn(dir); }
    std::string MakeTempFolder(const std::string& prefix) const override { return real->MakeTempFolder(prefix); }
    double ProcessCpuSeconds() const override { return real->ProcessCpuSeconds(); }
    double ThreadCpuSeconds() const override { return real->ThreadCpuSeconds(); }
    std::vector<std::string> PreferredLanguages() const override { return real->PreferredLanguages(); }
    std::tm LocalTime(std::time_t when) const override { return real->LocalTime(when); }
    bool SyncFile(std::FILE*) const override { return false; }
    void SyncFolderOf(const std::string& nativePath) const override { real->SyncFolderOf(nativePath); }
    std::string FindFontFile(const char* pattern) const override { return real->FindFontFile(pattern); }
    void InstallQuitHandlers() override {}
    void RemoveQuitHandlers() override {}
    bool QuitRequested() const override { return false; }
    void SetQuestionOpen(bool) override {}
    void WatchSessionEnd(void*, void (*)()) override {}

private:
    std::unique_ptr<OsServices> real = MakeOsServices();
};

// A write the disk does not confirm is no write: the old file stays, and no
// temporary file is left beside it.
TEST_F(TempDir, AWriteTheDiskDoesNotConfirmLeavesTheOldFile) {
    SyncFails os;
    Files files(os);
    Write("savedata.dat", "old");
    EXPECT_EQ(files.WriteGameFileAtomically("savedata.dat", "new", 3), -1);
    Write("part.tmp", "new");
    EXPECT_EQ(files.PublishGameFile("part.tmp", "savedata.dat"), -1);
    std::string bytes;
    ASSERT_TRUE(files.ReadWholeFile("savedata.dat", &bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_FALSE(fs::exists(dir / "savedata.dat.tmp"));
    EXPECT_FALSE(fs::exists(dir / "part.tmp"));
}

// Temporary folders are new and empty each time; a folder that is not there
// takes no files.
TEST_F(TempDir, TheSystemMakesTemporaryFoldersAndTellsWritableOnes) {
    const std::unique_ptr<OsServices> os = MakeOsServices();
    const std::string prefix = (dir / "work-").string();
    const std::string first = os->MakeTempFolder(prefix), second = os->MakeTempFolder(prefix);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.compare(0, prefix.size(), prefix), 0) << first;
    EXPECT_TRUE(fs::is_directory(first) && fs::is_empty(first));
    EXPECT_TRUE(os->CanWriteIn(first));
    EXPECT_TRUE(fs::is_empty(first)) << "the probe is removed";
    EXPECT_FALSE(os->CanWriteIn(dir / "not-there"));
    EXPECT_TRUE(os->MakeTempFolder((dir / "not-there" / "x-").string()).empty());
}

TEST_F(TempDir, GameFilesOpenAndRemoveThroughGamePaths) {
    fs::create_directory(dir / "Replay");
    std::FILE* f = OpenGameFile("Replay\\test.tmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir / "Replay" / "test.tmp"));
    EXPECT_EQ(RemoveGameFile("Replay\\test.tmp"), 0);
    EXPECT_FALSE(fs::exists(dir / "Replay" / "test.tmp"));
    EXPECT_EQ(RemoveGameFile("Replay\\test.tmp"), -1);
    EXPECT_EQ(OpenGameFile("nofolder\\x", "rb"), nullptr);
}

TEST_F(TempDir, SettingsReadLikeTheWindowsProfileRead) {
    Write("zelm.ini",
          "\xEF\xBB\xBF; gauge colours\r\n"
          "[GAUGE_COLOR]\r\n"
          "Main=12\r\n"
          "sub = 7 blue\r\n"
          "neg=-5\r\n"
          "word=abc\r\n"
          "empty=\r\n"
          "main=99\r\n"
          "big=99999999999\r\n"
          "[REPLAY_SAVE]\r\n"
          "SAVE=2\r\n");
    struct Case {
        const char* section;
        const char* key;
        int def;
        int expected;
    } cases[] = {
        {"GAUGE_COLOR", "MAIN", -1, 12},                                 // names in any case; first of two keys
        {"gauge_color", "Sub", -1, 7},                                   // leading integer only
        {"GAUGE_COLOR", "neg", 0, -5},   {"GAUGE_COLOR", "word", 3, 0},  // no number: 0, not the default
        {"GAUGE_COLOR", "empty", 3, 0},  {"GAUGE_COLOR", "big", 0, 2147483647}, {"GAUGE_COLOR", "missing", 4, 4},
        {"NO_SECTION", "SAVE", 5, 5},    {"REPLAY_SAVE", "SAVE", 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSetting(c.section, c.key, c.def, ".\\zelm.ini"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ReadSetting("REPLAY_SAVE", "SAVE", 6, ".\\missing.ini"), 6);
}

// The lock is taken in a fresh process (the death-test child runs this
// program again), which also shows the descriptor does not leak into it. The
// second copy asks the holder to come to the front, and hands over a file.
TEST_F(TempDir, SecondCopyIsRefusedHandsOverItsFileAndAnUnusableFolderDoesNotBlock) {
    // The child runs this test again up to the EXPECT_EXIT: it must find the
    // parent's folder, not make its own.
    bool parent = !std::getenv("ZELM_TEST_LOCK_DIR");
    if (parent) setenv("ZELM_TEST_LOCK_DIR", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", std::getenv("ZELM_TEST_LOCK_DIR"), 1);
    if (parent) {
        ASSERT_EQ(AcquireSingleInstance("ZelmTest"), 1);
        EXPECT_EQ(AcquireSingleInstance("ZelmTest"), 1) << "asking again in the same process is harmless";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(AcquireSingleInstance("ZelmTest") == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    std::vector<std::string> files;
    struct stat sock {};
    if (parent) {
        EXPECT_EQ(CurrentPlatform().System().TakeRaiseRequest(&files), 1) << "asked to come to the front";
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(CurrentPlatform().System().TakeRaiseRequest(&files), 0) << "asked once";
    }
    const std::string replay = "/home/プレイヤー/a replay.rpy";
    EXPECT_EXIT(std::exit(AcquireSingleInstance("ZelmTest", replay.c_str()) == 0 ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    if (parent) {
        EXPECT_EQ(CurrentPlatform().System().TakeRaiseRequest(&files), 1);
        EXPECT_EQ(files, std::vector<std::string>{replay}) << "the file handed over as it was named";
        EXPECT_EQ(stat((dir / "ZelmTest-").string().append(std::to_string(getuid())).append(".sock").c_str(), &sock),
                  0);
        EXPECT_EQ(sock.st_mode & 0777, 0600u) << "no other user can hand over files";
    }
    EXPECT_EXIT(std::exit(AcquireSingleInstance("OtherGame") == 1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    setenv("XDG_RUNTIME_DIR", (dir / "does" / "not" / "exist").c_str(), 1);
    EXPECT_EXIT(std::exit(AcquireSingleInstance("ZelmTest") == 1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("ZELM_TEST_LOCK_DIR");
}

}  // namespace
