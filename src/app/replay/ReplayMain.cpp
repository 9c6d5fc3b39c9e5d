// zelm-replay: a command table, help, and dispatch. The commands live in
// their own files and are listed in Commands.inc.
#include <cstdio>
#include <cstring>

// Commands.inc is read twice, with two meanings of this macro. Here an entry becomes a
// declaration: one whose Name is Info declares RunInfoCommand, at global scope, where the
// command's own file defines it.
#define ZELM_REPLAY_COMMAND(name, Name, usage, help) int Run##Name##Command(int argc, char** argv);
#include "Commands.inc"
#undef ZELM_REPLAY_COMMAND

namespace {

struct Command {
    const char* name;
    const char* usage;
    const char* help;
    int (*run)(int argc, char** argv);
};

// In the second reading the same entry becomes a table row, with #name as the word typed on the
// command line. One entry thus gives a command its declaration, its dispatch and its help.
const Command kCommands[] = {
#define ZELM_REPLAY_COMMAND(name, Name, usage, help) {#name, usage, help, &Run##Name##Command},
#include "Commands.inc"
#undef ZELM_REPLAY_COMMAND
};

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "help") == 0;
}

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "zelm-replay: reads Zelm replay files (.rpy) without a window.\n"
                 "\n"
                 "Usage: zelm-replay COMMAND [ARGUMENTS]\n"
                 "       zelm-replay COMMAND --help\n"
                 "       zelm-replay --help\n"
                 "\n"
                 "Commands:\n");
    for (const Command& c : kCommands) {
        std::fprintf(out, "\n  %s\n", c.usage);
        // Indent every line of the help text.
        const char* line = c.help;
        // Prints up to a newline and steps over it: for "ab\nc" length is 2 and line moves by 3,
        // then both are 1. A newline at the very end adds no blank line.
        while (*line) {
            const char* end = std::strchr(line, '\n');
            int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
            std::fprintf(out, "      %.*s\n", length, line);
            line += length + (end ? 1 : 0);
        }
    }
    std::fprintf(out,
                 "\n"
                 "Exit status: 0 done, 1 wrong command line, 2 the file is not a replay;\n"
                 "a command's own help names any other status it uses.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return 1;
    }
    if (IsHelp(argv[1])) {
        PrintHelp(stdout);
        return 0;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // Only the word right after the command counts as a call for help; later ones are left to
        // the command.
        if (argc >= 3 && IsHelp(argv[2])) {
            std::printf("Usage: zelm-replay %s\n\n%s\n", c.usage, c.help);
            return 0;
        }
        // Shifted by one, so the command finds its own name in argv[0] and its arguments from
        // index 1.
        return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "zelm-replay: unknown command \"%s\" (see zelm-replay --help)\n", argv[1]);
    return 1;
}
