// zelm-replay submit FILE... --board URL --name NAME: the game's upload, from the shell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online/BoardClient.h"
#include "core/ReplayFormat.h"

// Uploads the files one after another and prints one JSON object per line for each, in the order
// given. Nothing is sent before the command line is complete and the board's URL has been parsed.
int RunSubmitCommand(int argc, char** argv) {
    std::vector<const char*> files;
    std::string url, name;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--board") == 0 && i + 1 < argc) {
            url = argv[++i];
        } else if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            name = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // Also reached when --board or --name is the last word, with no value after it. A lone
            // "-" passes as a file name.
            std::fprintf(stderr, "zelm-replay submit: unknown option %s\n", argv[i]);
            return 1;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || url.empty() || name.empty()) {
        std::fprintf(stderr, "Usage: zelm-replay submit FILE... --board URL --name NAME\n");
        return 1;
    }
    BoardAddress board;
    std::string why;
    if (!ParseBoardUrl(url, &board, &why)) {
        std::fprintf(stderr, "zelm-replay submit: %s\n", why.c_str());
        return 1;
    }
    // The highest status wins, and a later success does not lower it: 2 for a file that cannot be
    // read as a replay, 3 for a refused upload, 4 for any other failed one. A refused file
    // followed by a ranked one ends in 3.
    int status = 0;
    for (const char* file : files) {
        nlohmann::json line = {{"file", file}};
        std::vector<uint8_t> bytes;
        if (ReadReplayFileBytes(file, &bytes, &why) != ReplayFault::None) {
            line["status"] = 0;
            line["error"] = why;
            std::printf("%s\n", line.dump().c_str());
            status = std::max(status, 2);
            continue;
        }
        const UploadOutcome o = UploadReplay(board, bytes, name);
        line["status"] = o.status;
        if (o.kind == UploadOutcome::Ranked) {
            line["id"] = o.id;
            line["rank"] = o.rank;
            line["total"] = o.total;
            // A default-made json value is null, so the key is there either way.
            line["daily"] = o.daily.empty() ? nlohmann::json() : nlohmann::json(o.daily);
        } else {
            line["error"] = o.error;
            status = std::max(status, o.kind == UploadOutcome::Refused ? 3 : 4);
        }
        std::printf("%s\n", line.dump().c_str());
    }
    return status;
}
