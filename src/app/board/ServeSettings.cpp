/*
 * Builds the settings of the serve command in layers: defaults from the environment, then a
 * settings file, then the command line, each overwriting the one before. The file and the flags
 * both end in ApplyServeSetting, so a key has the same checks and limits in either place. Errors
 * travel back as text, with an empty string for success, and each level adds its context, such as
 * the file's path or the leading dashes. After an error the settings may be partly changed and
 * should not be used.
 */
#include "app/board/ServeSettings.h"

// Bytes pass through: paths and URLs are taken as written.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>

namespace {

// Takes only a whole number within low to high, with nothing before or after it. *out may already
// hold an out-of-range number when this returns false.
bool ParseInt(const std::string& text, long long low, long long high, long long* out) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, *out);
    return !text.empty() && ec == std::errc() && at == end && *out >= low && *out <= high;
}

// "127.0.0.1:8080", "[::1]:8080", "localhost:0"
bool ParseListen(const std::string& text, std::string* host, int* port) {
    // The last colon splits host from port, because an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]", then "::1" without its brackets, and 8080.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    // The port is parsed into a local, and both outputs are set only once host and port have
    // passed, so a refused text leaves the earlier values in place.
    long long p = 0;
    if (h.empty() || !ParseInt(text.substr(colon + 1), 0, 65535, &p)) return false;
    *host = h;
    *port = static_cast<int>(p);
    return true;
}

// Flags that take no value on the command line; in the file "true" or "false".
bool IsSwitch(const std::string& key) { return key == "trust-forwarded-for"; }

std::string ReadSettingsFile(const std::string& path, ServeSettings* settings) {
    // The second argument keeps repeated keys as several values. Without it a key given twice
    // would silently become one, and the check below could not see it.
    CSimpleIniA ini(false, true, false);
    if (ini.LoadFile(path.c_str()) < 0) return "cannot read " + path;
    std::list<CSimpleIniA::Entry> sections;
    ini.GetAllSections(sections);
    // Any other section is an error, so that settings under a misspelt heading aren't quietly
    // ignored.
    for (const CSimpleIniA::Entry& section : sections)
        if (std::strcmp(section.pItem, "serve") != 0)
            return path + ": the settings are in [serve], not [" + section.pItem + "]";
    std::list<CSimpleIniA::Entry> keys;
    ini.GetAllKeys("serve", keys);
    // Back into the file's order, so that the first mistake reported is the first one in the file.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const CSimpleIniA::Entry& key : keys) {
        std::list<CSimpleIniA::Entry> values;
        ini.GetAllValues("serve", key.pItem, values);
        if (values.size() > 1) return path + ": " + key.pItem + " is given twice";
        std::string value = values.front().pItem;
        if (IsSwitch(key.pItem)) {
            if (value != "true" && value != "false") return path + ": " + key.pItem + " is true or false";
            // ApplyServeSetting can only turn a switch on, so "false" is skipped and leaves the
            // default. "true" goes on with an empty value, just as the flag arrives from the
            // command line.
            if (value == "false") continue;
            value.clear();
        }
        if (const std::string why = ApplyServeSetting(key.pItem, value, settings); !why.empty())
            return path + ": " + why;
    }
    // Set only after every key was accepted; Serve names this file in its start line.
    settings->settingsFile = path;
    return "";
}

}  // namespace

ServeSettings DefaultServeSettings() {
    ServeSettings s;
    const char* env = std::getenv("ZELM_BOARD_DATABASE");
    s.database = env && *env ? env : "sqlite:zelm-board.db";
    std::string state;
    // STATE_DIRECTORY may list several folders: "/srv/a:/srv/b" gives "/srv/a/daily.secret". When
    // it is unset or empty, the secret's file is relative to the working directory.
    if (const char* dirs = std::getenv("STATE_DIRECTORY"); dirs && *dirs) {
        state = dirs;
        state = state.substr(0, state.find(':'));  // the first of a list
    }
    s.dailySecret = state.empty() ? "zelm-board.secret" : state + "/daily.secret";
    return s;
}

// Each branch checks the value before it stores it, so a refused value leaves its field as it was.
// Messages start with the bare key, because the callers put the file's path or "--" in front.
std::string ApplyServeSetting(const std::string& key, const std::string& value, ServeSettings* settings) {
    BoardOptions& options = settings->options;
    long long n = 0;
    if (key == "trust-forwarded-for") {
        options.trustForwardedFor = true;
    } else if (key == "listen") {
        if (!ParseListen(value, &options.host, &options.port)) return "listen takes HOST:PORT";
    } else if (key == "game") {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(value) / "index.html", ec))
            return "game takes the browser version's folder (make web's build-web)";
        // Made absolute now, so the folder stays the same if the working directory changes later.
        options.gameDir = std::filesystem::absolute(value, ec).string();
    } else if (key == "database") {
        if (value.empty()) return "database takes sqlite:PATH or a PostgreSQL URL";
        settings->database = value;
    } else if (key == "daily-secret") {
        if (value.empty()) return "daily-secret takes a file";
        settings->dailySecret = value;
    } else if (key == "workers") {
        if (!ParseInt(value, 1, 256, &n)) return "workers takes 1 to 256";
        options.workers = static_cast<int>(n);
    } else if (key == "queue") {
        if (!ParseInt(value, 1, 100000, &n)) return "queue takes 1 to 100000";
        options.queue = static_cast<int>(n);
    } else if (key == "rate") {
        if (!ParseInt(value, 0, 1000000, &n)) return "rate takes 0 to 1000000 per minute";
        options.uploadsPerMinute = static_cast<double>(n);
    } else if (key == "burst") {
        if (!ParseInt(value, 1, 1000000, &n)) return "burst takes 1 to 1000000";
        options.uploadBurst = static_cast<int>(n);
    } else if (key == "max-cpu") {
        char* end = nullptr;
        const double s = std::strtod(value.c_str(), &end);
        // *end must be the terminator, so "2s" is refused; the empty text needs its own test, as
        // there end already points at one. Writing the range as !(...) refuses NaN too, for which
        // every comparison is false.
        if (value.empty() || *end != '\0' || !(s > 0 && s <= 600)) return "max-cpu takes seconds, more than 0, to 600";
        options.limits.maxCpuSeconds = s;
    } else {
        // ParseServeArguments looks for the words "unknown setting " at the start, so the two must
        // change together.
        return "unknown setting " + key;
    }
    return "";
}

std::string ParseServeArguments(int argc, const char* const* argv, ServeSettings* settings) {
    // The file first, wherever --config stands, so that every flag wins over it.
    std::string file;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") != 0) continue;
        if (i + 1 >= argc) return "missing value after --config";
        if (!file.empty()) return "give --config once";
        file = argv[i + 1];
    }
    std::error_code ec;
    // The default file is read only when it exists, whereas a file named with --config must be
    // readable or the start fails.
    if (file.empty() && std::filesystem::is_regular_file(kServeSettingsFile, ec)) file = kServeSettingsFile;
    if (!file.empty())
        if (std::string why = ReadSettingsFile(file, settings); !why.empty()) return why;

    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) return "unknown option " + arg;
        const std::string key = arg.substr(2);
        // Already handled by the first pass, which also made sure that a value follows; here both
        // are stepped over.
        if (key == "config") {
            ++i;
            continue;
        }
        std::string value;
        if (!IsSwitch(key)) {
            if (i + 1 >= argc) return "missing value after " + arg;
            value = argv[++i];
        }
        // Reworded for the command line: "unknown setting foo" becomes "unknown option --foo", and
        // "workers takes 1 to 256" becomes "--workers takes 1 to 256".
        if (std::string why = ApplyServeSetting(key, value, settings); !why.empty())
            return why.rfind("unknown setting ", 0) == 0 ? "unknown option " + arg : "--" + why;
    }
    return "";
}
