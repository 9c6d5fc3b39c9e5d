/*
 * Turns the game's arguments into a CommandLine and holds the usage text. Options with a meaning
 * of their own are taken out first, wherever they stand; the words left over are joined into one.
 * Only when a single word is left is it tried as --version, --help or a replay to open. Nothing is
 * printed or started here: a missing value comes back as a text in error, which the caller has to
 * look at before the other fields.
 */
#include "app/start/CommandLine.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that is there (not a folder), a path, or a name ending in .rpy;
// any other word is ignored, as a word the game does not know always was.
bool NamesAFile(const std::string& arg) {
    // With an error code, status does not throw. A path that cannot be examined is judged by its
    // spelling below.
    std::error_code ec;
    fs::file_status status = fs::status(arg, ec);
    // A folder counts only when written with a slash: an existing folder "old" is ignored, "old/"
    // is taken.
    if (!ec && fs::exists(status)) return !fs::is_directory(status) || arg.find('/') != std::string::npos;
    std::string extension = fs::path(arg).extension().string();
    // Makes ".RPY" count as ".rpy". tolower is undefined for negative values, which a plain char
    // above 127 can have, hence the cast to unsigned char first.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return arg.find('/') != std::string::npos || extension == ".rpy";
}

}  // namespace

// Stops at the first option without its value, so after an error the fields hold only what stood
// before it. When an option is repeated, the last one wins.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        if (arg == "--data-dir") {
            // The value is the next word, whatever it looks like; a missing or empty one is an
            // error.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                line.error = "--data-dir needs a folder";
                return line;
            }
            line.dataDir = argv[++i];
        } else if (arg == "--daily") {
            line.daily = true;
        } else if (arg == "--board" || arg.starts_with("--board=")) {
            if (arg == "--board" && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
                line.error = "--board needs the board's URL";
                return line;
            }
            // 8 is the length of "--board=", so "--board=URL" leaves "URL". The 11 and 7 at the
            // other options are counted the same way and must change with their names.
            line.board = arg == "--board" ? std::string(argv[++i]) : std::string(arg.substr(8));
        } else if (arg.starts_with("--data-dir=")) {
            line.dataDir = arg.substr(11);
        } else if (arg == "--lang" || arg.starts_with("--lang=")) {
            if (arg == "--lang" && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
                line.error = "--lang needs a language (ja, en)";
                return line;
            }
            line.language = arg == "--lang" ? std::string(argv[++i]) : std::string(arg.substr(7));
        } else {
            // Options not known above land here too and become part of the word.
            rest.emplace_back(arg);
        }
    }
    // "debug" and "midi" together give "debug midi"; with nothing left over the word stays empty.
    for (size_t i = 0; i < rest.size(); i++) line.word += (i ? " " : "") + rest[i];
    // With two or more words left, none is tried as a file, so a replay path with spaces must
    // arrive as one argument.
    if (rest.size() != 1) return line;
    const std::string& only = rest[0];
    // Other options may stand beside it: "--lang en --version" still sets the flag, while
    // "--version debug" leaves two words and does not.
    if (only == "--version") {
        line.version = true;
    } else if (only == "--help" || only == "-h") {
        line.help = true;
    } else if (only != "debug" && only != "midi" && NamesAFile(only)) {
        // As a desktop passes it when a replay is opened with the game. One
        // that is missing or no replay is still taken, so the player hears why.
        std::error_code ec;
        // Fixed against the current folder now, so a later change of folder cannot redirect it.
        // The tidying works on the text alone and needs no existing file: in /games/old,
        // "../a.rpy" becomes "/games/a.rpy".
        fs::path absolute = fs::absolute(only, ec);
        if (!ec) line.replayFile = absolute.lexically_normal().string();
    }
    return line;
}

// One string literal in pieces, valid for the whole run, so the caller must not free it. An option
// added to ParseCommandLine needs its line here by hand.
const char* UsageText() {
    return "usage: zelm [debug | midi | FILE.rpy] [--data-dir DIR] [--lang ja|en] [--daily] [--board URL]\n"
           "       zelm --version | --help\n"
           "\n"
           "  (nothing)       asks whether to play fullscreen, then starts\n"
           "  debug           no question, always a window; writes the log zelm.log\n"
           "  midi            music from the .mid tunes instead of the .mp3 ones\n"
           "  FILE.rpy        plays that replay, as if dropped onto the title\n"
           "  --data-dir DIR  reads the game's data (grp, sound, bgm, dat) from DIR\n"
           "  --lang ja|en    plays in that language this time (default: zelm.ini's\n"
           "                  [OPTION] language, else the locale's; L on the title switches)\n"
           "  --daily         starts today's daily game at once (T on the title): the\n"
           "                  same game for every player on a UTC day; with a board, the\n"
           "                  board's game of the day, which its daily board ranks\n"
           "  --board URL     uploads each finished game's replay to that score board\n"
           "                  (default: zelm.ini's [ONLINE] board; none: nothing is sent)\n"
           "  --version       prints the version\n"
           "  --help          prints this text\n"
           "\n"
           "Data is looked for in --data-dir, $ZELM_DATA_DIR, then beside the program\n"
           "(<program folder>/../share/zelm, or the program's folder when a file\n"
           "zelm.portable sits beside it). See zelm(6).\n";
}
