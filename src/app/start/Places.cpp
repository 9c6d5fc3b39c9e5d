/*
 * Turns the program's folder, the --data-dir option and the environment into one Places value that
 * the other functions work from. FindPlaces only looks at the disk; ApplyPlaces then points the
 * game's file names at the result, and in portable mode moves the working folder. PrepareUserDir
 * makes the player's folders, so it has to run before CopyOldFiles, which creates none. Its
 * Writable answer is what TellUnwritable puts into words. LockName needs only the user folder,
 * which may not exist yet.
 */
#include "app/start/Places.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/Language.h"
#include "platform/Platform.h"

#ifndef ZELM_INSTALLED_DATA_DIR
#define ZELM_INSTALLED_DATA_DIR "/usr/local/share/zelm"
#endif

namespace fs = std::filesystem;

namespace {

// IsDataDir requires each of these and ApplyPlaces maps each of them, so a name added here becomes
// both required and redirected.
constexpr const char* kDataFolders[] = {"grp", "sound", "bgm", "dat"};

// The first folder that passes wins: later calls return at once and leave no entry in searched. So
// more than one entry means that the first choice failed, which main uses to report a --data-dir
// without data.
void LookAt(Places* places, const fs::path& dir, const char* why) {
    if (!places->dataDir.empty()) return;
    std::string lacking;
    if (IsDataDir(dir, &lacking)) {
        std::error_code ec;
        fs::path found = fs::canonical(dir, ec);
        places->dataDir = ec ? dir : found;
    }
    places->searched.push_back(dir.string() + " (" + why + ": " + (lacking.empty() ? "found" : lacking) + ")");
}

}  // namespace

// lacking may be null; on success it is set to empty, which LookAt reports as "found". A folder
// with only grp and dat gives "no sound/, bgm/".
bool IsDataDir(const fs::path& dir, std::string* lacking) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (lacking) *lacking = "no such folder";
        return false;
    }
    std::string missing;
    for (const char* folder : kDataFolders) {
        if (fs::is_directory(dir / folder, ec)) continue;
        missing += missing.empty() ? "no " : ", ";
        missing += std::string(folder) + "/";
    }
    if (lacking) *lacking = missing;
    return missing.empty();
}

Places FindPlaces(const fs::path& programDir, const std::string& dataDirOption, const OsServices& os) {
    Places places;
    places.programDir = programDir;
    std::error_code ec;
    // A marker that cannot be looked at counts as absent, so the game then runs as installed.
    places.mode = fs::exists(programDir / "zelm.portable", ec) ? RunMode::Portable : RunMode::Installed;

    // Made absolute now, against the folder the player started in, because ApplyPlaces may change
    // the working folder later.
    if (!dataDirOption.empty()) LookAt(&places, fs::absolute(dataDirOption, ec), "--data-dir");
    const char* fromEnv = os.GetEnv("ZELM_DATA_DIR");
    if (fromEnv && *fromEnv) LookAt(&places, fs::absolute(fromEnv, ec), "ZELM_DATA_DIR");
    if (places.mode == RunMode::Portable) {
        LookAt(&places, programDir, "the program's folder");
        places.configDir = places.userDir = places.stateDir = programDir;
    } else {
        if (os.InstalledDataBesideProgram()) {
            LookAt(&places, programDir, "beside the program");
        } else {
            // Worked out on the text alone: /opt/bin gives /opt/share/zelm.
            LookAt(&places, (programDir / ".." / "share" / "zelm").lexically_normal(), "beside the program");
            LookAt(&places, ZELM_INSTALLED_DATA_DIR, "installed");
        }
        const OsServices::PlayerFolders folders = os.InstalledPlayerFolders();
        places.configDir = folders.config;
        places.userDir = folders.user;
        places.stateDir = folders.state;
    }
    return places;
}

bool ApplyPlaces(const Places& places, Files& files) {
    std::vector<PathRule> rules;
    if (places.mode == RunMode::Portable) {
        std::error_code ec;
        fs::current_path(places.programDir, ec);
        // Leaves before SetPathRoots, so a failure changes no path rules.
        if (ec) return false;
        // Data named elsewhere (--data-dir) is read from there; the rest stays here.
        if (!places.dataDir.empty() && !fs::equivalent(places.dataDir, places.programDir, ec)) {
            for (const char* folder : kDataFolders) rules.push_back({folder, places.dataDir.string()});
        }
        files.SetPathRoots(rules, "");
        return true;
    }
    for (const char* folder : kDataFolders) rules.push_back({folder, places.dataDir.string()});
    rules.push_back({"zelm.ini", places.configDir.string()});
    rules.push_back({"zelm.log", places.stateDir.string()});
    files.SetPathRoots(rules, places.userDir.string());
    return true;
}

Writable PrepareUserDir(const Places& places, const OsServices& os) {
    auto ready = [&os](const fs::path& dir) {
        std::error_code ec;
        // The error code decides, not the return value, which is also false when the folder
        // already exists.
        fs::create_directories(dir, ec);
        return !ec && os.CanWriteIn(dir);
    };
    const bool userDirOk = ready(places.userDir);
    Writable writable;
    // Replay is not tried when its parent has failed.
    writable.save = userDirOk && ready(places.userDir / "Replay");
    // A portable copy keeps all three in one folder: one look is enough.
    writable.settings = places.configDir == places.userDir ? userDirOk : ready(places.configDir);
    writable.log = places.stateDir == places.userDir ? userDirOk : ready(places.stateDir);
    return writable;
}

// The title gets one sentence with all the losses, standard error one line per folder. With
// progress and settings both lost in /p, the single line reads "/p cannot be written: progress and
// settings will not be saved".
UnwritableNotice TellUnwritable(const Places& places, const Writable& writable, bool withLog,
                                const Platform& platform) {
    const Language& spoken = platform.GameLanguage();
    struct Lost {
        bool lost;
        const fs::path& folder;
        const char* what;
        std::string words;  // on the title, cp932
    };
    const Lost all[] = {
        // TRANSLATORS: this and the next two: what is lost, in the unwritable-folder notice on the title
        {!writable.save, places.userDir, "progress", spoken.Tr("進み具合")},
        {!writable.settings, places.configDir, "settings", spoken.Tr("設定")},
        {withLog && !writable.log, places.stateDir, "the log", spoken.Tr("ログ")},
    };
    UnwritableNotice notice;
    std::string titleWords;
    std::vector<fs::path> told;
    for (const Lost& one : all) {
        if (!one.lost) continue;
        // TRANSLATORS: joins two of the notice's words, "progress と settings"
        titleWords += (titleWords.empty() ? "" : spoken.Tr("と")) + one.words;
        bool seen = false;
        // A folder shared by several losses was already told in full at its first one.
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
        const std::string format = spoken.Tr("保存先に書き込めないため、%sは保存されません");
        // Room for a format with a single %s: the words replace those two bytes, and one more byte
        // holds the terminator.
        std::vector<char> line(format.size() + titleWords.size() + 1);
        std::snprintf(line.data(), line.size(), format.c_str(), titleWords.c_str());
        notice.title = platform.System().Cp932ToUtf8(line.data());
    }
    return notice;
}

std::string CopyOldFiles(const Places& places, const fs::path& fromDir) {
    std::error_code ec;
    if (places.mode != RunMode::Installed) return "";
    if (fs::exists(places.userDir / "savedata.dat", ec) || !fs::is_regular_file(fromDir / "savedata.dat", ec))
        return "";
    if (fs::equivalent(fromDir, places.userDir, ec)) return "";
    // The save goes first, and without it no replays are copied. An existing target makes
    // copy_file fail rather than be overwritten.
    if (!fs::copy_file(fromDir / "savedata.dat", places.userDir / "savedata.dat", ec)) return "";
    int replays = 0;
    // With no Replay folder the iterator starts at its end, and the line reports 0 replays.
    for (const fs::directory_entry& entry : fs::directory_iterator(fromDir / "Replay", ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".rpy") continue;
        // An error code of its own keeps one failed copy from mattering to the rest; that replay
        // is just not counted.
        std::error_code copyError;
        if (fs::copy_file(entry.path(), places.userDir / "Replay" / entry.path().filename(), copyError)) ++replays;
    }
    return "copied savedata.dat and " + std::to_string(replays) + " replays from " + fromDir.string() + " to " +
           places.userDir.string();
}

std::string LockName(const Places& places) {
    std::error_code ec;
    // Resolves links in the part that exists, so two spellings of one folder share a lock.
    fs::path place = fs::weakly_canonical(places.userDir, ec);
    if (ec) place = places.userDir;
    // FNV-1a: the same folder gives the same name in every build of the game.
    uint64_t hash = 14695981039346656037ull;
    // Unsigned, since a negative char would spread its sign into the upper bits and change the
    // name where char is signed.
    for (unsigned char c : place.string()) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "Zelm-%016" PRIx64, hash);
    return name;
}
