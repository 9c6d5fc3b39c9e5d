// zelm-replay submit FILE... --board URL --name NAME [--key-file PATH]: the game's upload, from the shell,
// with the game's key (the player's own file unless --key-file names another).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online/BoardClient.h"
#include "app/online/BoardKey.h"
#include "app/start/Places.h"
#include "core/ReplayFormat.h"
#include "platform/OsServices.h"

namespace {

// Where the game keeps its key: the player's folder as the game finds it.
std::string GameKeyFile() {
    const std::unique_ptr<OsServices> os = MakeOsServices();
    return (FindPlaces(os->ProgramDir(), "", *os).userDir / "Replay" / "board.key").string();
}

// The board's texts may hold anything: never let one stop the line.
std::string Dumped(const nlohmann::json& line) {
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int RunSubmitCommand(int argc, char** argv) {
    std::vector<const char*> files;
    std::string url, name, keyFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--board") == 0 && i + 1 < argc) {
            url = argv[++i];
        } else if (std::strcmp(argv[i], "--key-file") == 0 && i + 1 < argc) {
            keyFile = argv[++i];
        } else if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            name = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "zelm-replay submit: unknown option %s\n", argv[i]);
            return 1;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || url.empty() || name.empty()) {
        std::fprintf(stderr, "Usage: zelm-replay submit FILE... --board URL --name NAME [--key-file PATH]\n");
        return 1;
    }
    if (keyFile.empty()) keyFile = GameKeyFile();
    BoardAddress board;
    std::string why;
    if (!ParseBoardUrl(url, &board, &why)) {
        std::fprintf(stderr, "zelm-replay submit: %s\n", why.c_str());
        return 1;
    }
    std::string key;
    if (!LoadOrMakeBoardKey(keyFile, &key, &why)) {
        std::fprintf(stderr, "zelm-replay submit: %s\n", why.c_str());
        return 1;
    }
    int status = 0;
    for (const char* file : files) {
        nlohmann::json line = {{"file", file}};
        std::vector<uint8_t> bytes;
        if (ReadReplayFileBytes(file, &bytes, &why) != ReplayFault::None) {
            line["status"] = 0;
            line["error"] = why;
            std::printf("%s\n", Dumped(line).c_str());
            status = std::max(status, 2);
            continue;
        }
        const UploadOutcome o = UploadReplay(board, bytes, name, key);
        line["status"] = o.status;
        if (o.kind == UploadOutcome::Ranked) {
            line["id"] = o.id;
            line["rank"] = o.rank;
            line["total"] = o.total;
            line["daily"] = o.daily.empty() ? nlohmann::json() : nlohmann::json(o.daily);
        } else {
            line["error"] = o.error;
            if (!o.reason.empty()) line["reason"] = o.reason;
            // 3: not taken, and sending it again cannot help; 4: try again later.
            status = std::max(status, o.kind == UploadOutcome::Retry ? 4 : 3);
        }
        std::printf("%s\n", Dumped(line).c_str());
    }
    return status;
}
