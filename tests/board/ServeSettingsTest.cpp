// zelm-board serve's settings: zelm-board.ini's [serve] read first, then the
// flags over it; every fault of the file named with the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "StoreUrls.h"
#include "app/board/ServeSettings.h"

namespace fs = std::filesystem;

namespace {

// Feeds ini texts and flag lists to ParseServeArguments and checks the settings it fills in or the
// reason it returns. WriteIni puts the file in the test's own folder, and the tests hand it over
// with --config or make that folder the current one. Parse turns plain strings into the argument
// array. The settings start from DefaultServeSettings, whose dependence on the environment the
// last test checks without the fixture.
class ServeSettingsTest : public ::testing::Test {
protected:
    TestDatabase folder{"sqlite"};  // a fresh folder
    // The URL is "sqlite:" followed by the path of board.db; dropping those seven characters and
    // the file name leaves the folder.
    fs::path Dir() { return fs::path(folder.url.substr(7)).parent_path(); }
    // The temporary stream closes at the end of its statement, so the file is complete before its
    // path is returned. A second call in the same test overwrites the first file.
    std::string WriteIni(const std::string& text) {
        const fs::path path = Dir() / "zelm-board.ini";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // "" when taken, else the reason.
    static std::string Parse(std::vector<std::string> args, ServeSettings* settings) {
        // The pointers refer to the strings in args, a copy that lives until the call returns.
        // There is no program name in front: the first element is already an option.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return ParseServeArguments(static_cast<int>(argv.size()), argv.data(), settings);
    }
};

TEST_F(ServeSettingsTest, TheFileIsReadFirstAndEveryFlagWinsOverIt) {
    const std::string ini = WriteIni(
        "; the board of board.example.org\n"
        "[serve]\n"
        "listen = 127.0.0.1:9000\n"
        "database = postgresql://zelm@127.0.0.1:5432/zelm_board\n"
        "workers = 3\n"
        "queue = 12\n"
        "rate = 5\n"
        "burst = 2\n"
        "max-cpu = 1.5\n"
        "trust-forwarded-for = true\n"
        "daily-secret = /var/lib/zelm-board/daily.secret\n");
    ServeSettings s = DefaultServeSettings();
    // --config after a flag: the flag still wins.
    ASSERT_EQ(Parse({"--workers", "7", "--config", ini, "--listen", "[::1]:8081"}, &s), "");
    // The flags decide host, port and workers: 7 wins over the file's 3 although --workers stands
    // before --config. The remaining values come from the file.
    EXPECT_EQ(s.settingsFile, ini);
    EXPECT_EQ(s.options.host, "::1");
    EXPECT_EQ(s.options.port, 8081);
    EXPECT_EQ(s.options.workers, 7);
    EXPECT_EQ(s.options.queue, 12);
    EXPECT_EQ(s.options.uploadsPerMinute, 5);
    EXPECT_EQ(s.options.uploadBurst, 2);
    EXPECT_EQ(s.options.limits.maxCpuSeconds, 1.5);
    EXPECT_TRUE(s.options.trustForwardedFor);
    EXPECT_EQ(s.database, "postgresql://zelm@127.0.0.1:5432/zelm_board");
    EXPECT_EQ(s.dailySecret, "/var/lib/zelm-board/daily.secret");

    ServeSettings off = DefaultServeSettings();
    // This overwrites the first ini, which has already been read into s.
    ASSERT_EQ(Parse({"--config", WriteIni("[serve]\ntrust-forwarded-for = false\n")}, &off), "");
    EXPECT_FALSE(off.options.trustForwardedFor);
}

TEST_F(ServeSettingsTest, AFaultOfTheFileOrOfAFlagIsNamed) {
    // The case "4 ; four" shows that a semicolon after a value belongs to the value; a comment
    // needs a line of its own, as in the test above.
    const struct {
        const char* ini;  // nullptr: no file
        std::vector<std::string> flags;
        std::string why;  // "FILE" stands for the file's path
    } cases[] = {
        {"[serve]\nlistne = 127.0.0.1:1\n", {}, "FILE: unknown setting listne"},
        {"[board]\nlisten = 127.0.0.1:1\n", {}, "FILE: the settings are in [serve], not [board]"},
        {"listen = 127.0.0.1:1\n", {}, "FILE: the settings are in [serve], not []"},
        {"[serve]\nworkers = 2\nworkers = 3\n", {}, "FILE: workers is given twice"},
        {"[serve]\nworkers = 0\n", {}, "FILE: workers takes 1 to 256"},
        {"[serve]\nworkers = 4 ; four\n", {}, "FILE: workers takes 1 to 256"},
        {"[serve]\nlisten = 8080\n", {}, "FILE: listen takes HOST:PORT"},
        {"[serve]\nmax-cpu = 0\n", {}, "FILE: max-cpu takes seconds, more than 0, to 600"},
        {"[serve]\ntrust-forwarded-for = yes\n", {}, "FILE: trust-forwarded-for is true or false"},
        {"[serve]\ndaily-secret =\n", {}, "FILE: daily-secret takes a file"},
        {"[serve]\nworkers = 2\n", {"--workers", "0"}, "--workers takes 1 to 256"},
        {nullptr, {"--bogus", "1"}, "unknown option --bogus"},
        {nullptr, {"workers", "1"}, "unknown option workers"},
        {nullptr, {"--listen"}, "missing value after --listen"},
        {nullptr, {"--config"}, "missing value after --config"},
        {nullptr, {"--config", "a.ini", "--config", "b.ini"}, "give --config once"},
        {nullptr, {"--config", "/nonexistent/zelm-board.ini"}, "cannot read /nonexistent/zelm-board.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = c.flags;
        std::string path;
        if (c.ini) {
            path = WriteIni(c.ini);
            // The file goes in front of the case's own flags, so a bad flag is reported after a
            // good file has been named, and without the file's path.
            args.insert(args.begin(), {"--config", path});
        }
        ServeSettings s = DefaultServeSettings();
        std::string want = c.why;
        // Replaces the leading word with the real path: "FILE: workers is given twice" becomes the
        // path followed by ": workers is given twice".
        if (want.rfind("FILE", 0) == 0) want = path + want.substr(4);
        EXPECT_EQ(Parse(args, &s), want);
    }
}

TEST_F(ServeSettingsTest, TheCurrentFoldersFileIsReadWhenNoneIsNamed) {
    WriteIni("[serve]\nworkers = 5\n");
    // The current folder belongs to the whole process. It is put back before the checks and before
    // the fixture removes the temporary folder, or later tests would run in a folder that is gone.
    const fs::path home = fs::current_path();
    fs::current_path(Dir());
    ServeSettings s = DefaultServeSettings();
    const std::string why = Parse({"--rate", "9"}, &s);
    fs::current_path(home);
    EXPECT_EQ(why, "");
    // The bare name, as looked up in the current folder, not a full path.
    EXPECT_EQ(s.settingsFile, "zelm-board.ini");
    EXPECT_EQ(s.options.workers, 5);
    EXPECT_EQ(s.options.uploadsPerMinute, 9);
}

// STATE_DIRECTORY may list several folders separated by colons; the first one counts. An empty
// value is treated like an unset one and gives a relative file name.
TEST(ServeDefaults, TheSecretLivesInSystemdsStateFolder) {
    const struct {
        const char* stateDirectory;  // nullptr: not set
        const char* secret;
    } cases[] = {
        {"/var/lib/zelm-board", "/var/lib/zelm-board/daily.secret"},
        {"/var/lib/zelm-board:/var/lib/other", "/var/lib/zelm-board/daily.secret"},
        {"", "zelm-board.secret"},
        {nullptr, "zelm-board.secret"},
    };
    for (const auto& c : cases) {
        if (c.stateDirectory)
            setenv("STATE_DIRECTORY", c.stateDirectory, 1);
        else
            unsetenv("STATE_DIRECTORY");
        // The defaults are built anew for each case, after the variable has been changed, because
        // they read it when called.
        EXPECT_EQ(DefaultServeSettings().dailySecret, c.secret) << (c.stateDirectory ? c.stateDirectory : "unset");
    }
    // Leaves the variable unset for later tests in this process, whatever the order of the cases
    // above.
    unsetenv("STATE_DIRECTORY");
}

}  // namespace
