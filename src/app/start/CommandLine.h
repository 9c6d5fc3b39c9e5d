// The command line of `zelm`.
#pragma once

#include <string>

struct CommandLine {
    std::string dataDir;     // --data-dir DIR
    std::string language;    // --lang CODE
    std::string replayFile;  // the whole command line names a file (there or not): its absolute path
    std::string word;        // the other words as one text, the way "debug" and "midi" are told
    bool version = false;    // --version
    bool help = false;       // --help
    bool daily = false;      // --daily: today's daily game at once
    std::string board;       // --board URL: the score board this time (else zelm.ini's [ONLINE] board)
    std::string error;       // a command line that cannot be followed
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// What `zelm --help` prints.
const char* UsageText();
