/*
 * Decides which folders the game reads from and writes to. FindPlaces picks the data folder and
 * the player's folders, and the other functions work from the Places it returns: ApplyPlaces hands
 * them to the platform layer as path rules, PrepareUserDir creates and tests the writable ones,
 * and TellUnwritable words what that test found. CopyOldFiles needs the folders PrepareUserDir
 * makes. A zelm.portable file beside the program switches nearly all of this to one single folder.
 */
#include "app/start/Places.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/Language.h"
#include "platform/Platform.h"

#ifndef ZELM_INSTALLED_DATA_DIR
// Used when the build defines no folder of its own.
#define ZELM_INSTALLED_DATA_DIR "/usr/local/share/zelm"
#endif

namespace fs = std::filesystem;

namespace {

// IsDataDir asks for each of these and ApplyPlaces makes path rules from them, so a change here
// reaches both.
constexpr const char* kDataFolders[] = {"grp", "sound", "bgm", "dat"};

// Variables are read through env, so the caller decides where they come from. An unset or empty
// HOME leads to the user's passwd entry, and without one to "/".
fs::path HomeDir(const char* (*env)(const char*)) {
    const char* home = env("HOME");
    if (home && *home) return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? fs::path(pw->pw_dir) : fs::path("/");
}

// An XDG folder: the variable when it holds an absolute path (relative ones
// are to be ignored), else the default under the home folder.
fs::path XdgDir(const char* (*env)(const char*), const char* variable, const char* fallback) {
    const char* value = env(variable);
    // XDG_CONFIG_HOME=/x/cfg gives /x/cfg/zelm; with "cfg", or unset, the result is .config/zelm
    // under the home folder.
    if (value && value[0] == '/') return fs::path(value) / "zelm";
    return HomeDir(env) / fallback / "zelm";
}

void LookAt(Places* places, const fs::path& dir, const char* why) {
    // The first folder that fits wins, so the order of calls in FindPlaces is the order of
    // preference. Later places are not even listed in searched.
    if (!places->dataDir.empty()) return;
    std::string lacking;
    if (IsDataDir(dir, &lacking)) {
        std::error_code ec;
        fs::path found = fs::canonical(dir, ec);
        places->dataDir = ec ? dir : found;
    }
    // Reads like "/opt/zelm (installed: no bgm/)".
    places->searched.push_back(dir.string() + " (" + why + ": " + (lacking.empty() ? "found" : lacking) + ")");
}

// True when a file can be made, written and removed in dir.
bool CanWriteIn(const fs::path& dir) {
    fs::path probe = dir / (".zelm-write-test-" + std::to_string(getpid()));
    // O_EXCL fails on a name that already exists, so no file is overwritten, and the process id
    // keeps two running copies apart.
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // A whole block, so a full disk shows here and not at the first save.
    static const char block[4096] = {};
    bool ok = write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block) && fsync(fd) == 0;
    // close and unlink stand before "&& ok", so they run even after a failed write and the probe
    // does not stay behind.
    ok = close(fd) == 0 && ok;
    ok = unlink(probe.c_str()) == 0 && ok;
    return ok;
}

}  // namespace

fs::path ProgramDir() {
    std::error_code ec;
    // This link points to the running program however it was started; when it cannot be read, the
    // current folder stands in.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

bool IsDataDir(const fs::path& dir, std::string* lacking) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (lacking) *lacking = "no such folder";
        return false;
    }
    std::string missing;
    for (const char* folder : kDataFolders) {
        if (fs::is_directory(dir / folder, ec)) continue;
        // Missing sound and bgm give "no sound/, bgm/". With nothing missing the text stays empty,
        // which LookAt takes as found.
        missing += missing.empty() ? "no " : ", ";
        missing += std::string(folder) + "/";
    }
    if (lacking) *lacking = missing;
    return missing.empty();
}

// Only looks, and creates nothing. Relative folders are resolved against the current one, so this
// comes before ApplyPlaces. dataDir stays empty when no place fits.
Places FindPlaces(const fs::path& programDir, const std::string& dataDirOption, const char* (*env)(const char*)) {
    Places places;
    places.programDir = programDir;
    std::error_code ec;
    places.mode = fs::exists(programDir / "zelm.portable", ec) ? RunMode::Portable : RunMode::Installed;

    // A named folder that lacks something is no error: it is noted in searched and the search goes
    // on.
    if (!dataDirOption.empty()) LookAt(&places, fs::absolute(dataDirOption, ec), "--data-dir");
    const char* fromEnv = env("ZELM_DATA_DIR");
    if (fromEnv && *fromEnv) LookAt(&places, fs::absolute(fromEnv, ec), "ZELM_DATA_DIR");
    if (places.mode == RunMode::Portable) {
        LookAt(&places, programDir, "the program's folder");
        // All three paths are equal here, which lets PrepareUserDir test the folder once.
        places.configDir = places.userDir = places.stateDir = programDir;
    } else {
        // For a program in /usr/bin this is /usr/share/zelm.
        LookAt(&places, (programDir / ".." / "share" / "zelm").lexically_normal(), "beside the program");
        LookAt(&places, ZELM_INSTALLED_DATA_DIR, "installed");
        places.configDir = XdgDir(env, "XDG_CONFIG_HOME", ".config");
        places.userDir = XdgDir(env, "XDG_DATA_HOME", ".local/share");
        places.stateDir = XdgDir(env, "XDG_STATE_HOME", ".local/state");
    }
    return places;
}

// Returns false only when a portable copy cannot make its own folder the current one.
bool ApplyPlaces(const Places& places) {
    std::vector<PathRule> rules;
    if (places.mode == RunMode::Portable) {
        std::error_code ec;
        fs::current_path(places.programDir, ec);
        if (ec) return false;
        // Data named elsewhere (--data-dir) is read from there; the rest stays here.
        if (!places.dataDir.empty() && !fs::equivalent(places.dataDir, places.programDir, ec)) {
            for (const char* folder : kDataFolders) rules.push_back({folder, places.dataDir.string()});
        }
        SetPathRoots(rules, "");
        return true;
    }
    for (const char* folder : kDataFolders) rules.push_back({folder, places.dataDir.string()});
    rules.push_back({"zelm.ini", places.configDir.string()});
    rules.push_back({"zelm.log", places.stateDir.string()});
    SetPathRoots(rules, places.userDir.string());
    return true;
}

Writable PrepareUserDir(const Places& places) {
    auto ready = [](const fs::path& dir) {
        std::error_code ec;
        // No error is reported for a folder that is already there, so later starts pass here as
        // well.
        fs::create_directories(dir, ec);
        return !ec && CanWriteIn(dir);
    };
    const bool userDirOk = ready(places.userDir);
    Writable writable;
    // Saving needs both folders; when the first one fails, Replay is not attempted.
    writable.save = userDirOk && ready(places.userDir / "Replay");
    // A portable copy keeps all three in one folder: one look is enough.
    writable.settings = places.configDir == places.userDir ? userDirOk : ready(places.configDir);
    writable.log = places.stateDir == places.userDir ? userDirOk : ready(places.stateDir);
    return writable;
}

// Words the same losses twice: title is one translated sentence naming all of them, while lines
// has one English line per folder. If a portable copy loses progress and settings, the single line
// ends in "cannot be written: progress and settings will not be saved". The log counts only if
// withLog is set.
UnwritableNotice TellUnwritable(const Places& places, const Writable& writable, bool withLog) {
    struct Lost {
        bool lost;
        const fs::path& folder;
        const char* what;
        std::string words;  // on the title, cp932
    };
    const Lost all[] = {
        // TRANSLATORS: this and the next two: what is lost, in the unwritable-folder notice on the title
        {!writable.save, places.userDir, "progress", Tr("進み具合")},
        {!writable.settings, places.configDir, "settings", Tr("設定")},
        {withLog && !writable.log, places.stateDir, "the log", Tr("ログ")},
    };
    UnwritableNotice notice;
    std::string titleWords;
    std::vector<fs::path> told;
    for (const Lost& one : all) {
        if (!one.lost) continue;
        // TRANSLATORS: joins two of the notice's words, "progress と settings"
        titleWords += (titleWords.empty() ? "" : Tr("と")) + one.words;
        bool seen = false;
        // Folders are compared by path, so losses that share one are reported at the first of them
        // and skipped afterwards.
        for (const fs::path& folder : told) seen = seen || folder == one.folder;
        if (seen) continue;
        told.push_back(one.folder);
        // Every loss in this folder, in one line.
        std::string what;
        for (const Lost& other : all) {
            if (!other.lost || other.folder != one.folder) continue;
            what += (what.empty() ? "" : " and ") + std::string(other.what);
        }
        notice.lines.push_back(one.folder.string() + " cannot be written: " + what + " will not be saved");
    }
    if (!titleWords.empty()) {
        // TRANSLATORS: the notice on the title when the player's files cannot be written; %s: what is lost
        const std::string format = Tr("保存先に書き込めないため、%sは保存されません");
        // Large enough, since the words replace the %s and one byte is left for the ending zero. A
        // translation has to keep exactly that one %s.
        std::vector<char> line(format.size() + titleWords.size() + 1);
        std::snprintf(line.data(), line.size(), format.c_str(), titleWords.c_str());
        notice.title = Cp932ToUtf8(line.data());
    }
    return notice;
}

// Takes effect once: after the copy the user folder has a savedata.dat, and the test for it ends
// later calls. Returns the message to show, or "" when savedata.dat was not copied.
std::string CopyOldFiles(const Places& places, const fs::path& fromDir) {
    std::error_code ec;
    if (places.mode != RunMode::Installed) return "";
    if (fs::exists(places.userDir / "savedata.dat", ec) || !fs::is_regular_file(fromDir / "savedata.dat", ec))
        return "";
    if (fs::equivalent(fromDir, places.userDir, ec)) return "";
    if (!fs::copy_file(fromDir / "savedata.dat", places.userDir / "savedata.dat", ec)) return "";
    int replays = 0;
    // Without a Replay folder the iterator is at its end straight away, and the message says 0
    // replays.
    for (const fs::directory_entry& entry : fs::directory_iterator(fromDir / "Replay", ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".rpy") continue;
        std::error_code copyError;
        // copy_file does not overwrite by default, so a replay of the same name stays as it is and
        // is not counted; a failed copy does not stop the loop.
        if (fs::copy_file(entry.path(), places.userDir / "Replay" / entry.path().filename(), copyError)) ++replays;
    }
    return "copied savedata.dat and " + std::to_string(replays) + " replays from " + fromDir.string() + " to " +
           places.userDir.string();
}

std::string LockName(const Places& places) {
    std::error_code ec;
    // Resolves links and accepts a folder that does not exist yet, so two spellings of one folder
    // give one name.
    fs::path place = fs::weakly_canonical(places.userDir, ec);
    if (ec) place = places.userDir;
    // FNV-1a: the same folder gives the same name in every build of the game.
    uint64_t hash = 14695981039346656037ull;
    // The product wraps at 64 bits, as the hash requires. unsigned char keeps bytes above 127 from
    // being sign-extended, which would change the result where char is signed.
    for (unsigned char c : place.string()) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    // 5 characters, 16 hex digits and the ending zero take 22 of the 32 bytes.
    std::snprintf(name, sizeof name, "Zelm-%016" PRIx64, hash);
    return name;
}
