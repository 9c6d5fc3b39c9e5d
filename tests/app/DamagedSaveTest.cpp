// What the player is told about a damaged save: where each file went, on
// standard error, and the one line on the title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/start/DamagedSave.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

namespace {

namespace fs = std::filesystem;

// Each row pairs one read outcome with the standard error line and the title text it must give.
// The two rows that need no telling expect both to be empty. The file on disk matters as well as
// the outcome: with the last flag false, a savedata.dat.damaged already there gives "holds an
// earlier damaged save", and none there gives "could not be kept".
TEST(DamagedSave, SaysWhatWasFoundWhereItWentAndWhatTheGameStartsWith) {
    // The process id in the name keeps two test runs at once out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zelm-damaged-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetPathRoots({}, dir.string());
    const std::string save = (dir / "savedata.dat").string();
    const std::string fresh = "セーブデータが壊れていたため、新しいセーブで始めます";
    const std::string restored = "セーブデータが壊れていたため、ひとつ前のセーブに戻しました";
    const struct {
        const char* name;
        SaveReadOutcome outcome;
        bool earlierDamage;  // savedata.dat.damaged is there
        std::string line, title;
    } cases[] = {
        {"no save", {SaveReadOutcome::Missing, "", true}, false, "", ""},
        {"sound", {SaveReadOutcome::Sound, "", true}, false, "", ""},
        {"kept, fresh",
         {SaveReadOutcome::DamagedStartedFresh, "music 5 out of range", true},
         true,
         save + " is damaged (music 5 out of range): kept as " + save + ".damaged; starting with a fresh save",
         fresh},
        {"an earlier one kept, restored",
         {SaveReadOutcome::DamagedRestored, "cut short at 100 bytes", false},
         true,
         save + " is damaged (cut short at 100 bytes): not kept, " + save +
             ".damaged holds an earlier damaged save; restored from " + save + ".bak",
         restored},
        {"not movable, fresh",
         {SaveReadOutcome::DamagedStartedFresh, "ending flag 2", false},
         false,
         save + " is damaged (ending flag 2): could not be kept as " + save + ".damaged; starting with a fresh save",
         fresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left; removing a file that is not there is no error.
        fs::remove(dir / "savedata.dat.damaged");
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the notice is made.
        if (c.earlierDamage) std::ofstream(dir / "savedata.dat.damaged") << "x";
        const DamagedSaveNotice notice = TellDamagedSave(c.outcome, CurrentPlatform());
        EXPECT_EQ(notice.line, c.line);
        EXPECT_EQ(notice.title, c.title);
    }
    // The path roots outlive this test, so they are emptied before the folder they name is gone.
    SetPathRoots({}, "");
    fs::remove_all(dir);
}

}  // namespace

namespace {

// An empty report gives an empty notice. The notice for a real one comes in CP932 and is turned
// into UTF-8 to compare it with the literal here.
TEST(DamagedSave, ADamagedStatisticsFileIsToldOnTheTitleAndASoundOneIsNot) {
    const Platform& platform = CurrentPlatform();
    EXPECT_EQ(DamagedStatisticsNotice("", platform), "");
    EXPECT_EQ(platform.System().Cp932ToUtf8(
                  DamagedStatisticsNotice("statistics.dat: cut short; the statistics start afresh", platform)),
              "統計ファイルが壊れていたため、統計を最初からつけ直します");
}

}  // namespace
