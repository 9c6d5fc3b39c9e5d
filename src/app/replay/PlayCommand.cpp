// zelm-replay play --seed S --out FILE [--bot NAME] [--turns N]
// [--ending-one-seen]: the built-in
// player plays one game through the play scene and the real recording path,
// and the replay is written to FILE.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "game/PlayServices.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "play/Bot.h"
#include "game/ReplayRunner.h"

namespace fs = std::filesystem;

namespace {

bool ParseInt(const char* text, long long low, long long high, int* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = (int)v;
    return true;
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "zelm-replay play: %s\n"
                 "Usage: zelm-replay play --seed S --out FILE [--bot NAME] [--turns N] [--ending-one-seen]\n",
                 why);
    return 1;
}

}  // namespace

int RunPlayCommand(int argc, char** argv) {
    int seed = 0;
    bool haveSeed = false;
    const char* out = nullptr;
    const char* botName = "greedy";
    int turns = 150;
    int endingOneSeen = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--ending-one-seen") == 0) {
            endingOneSeen = 1;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--seed") == 0 && value) {
            if (!ParseInt(value, INT_MIN, INT_MAX, &seed)) return Usage("the seed must be a whole number");
            haveSeed = true;
        } else if (std::strcmp(arg, "--out") == 0 && value) {
            out = value;
        } else if (std::strcmp(arg, "--bot") == 0 && value) {
            botName = value;
        } else if (std::strcmp(arg, "--turns") == 0 && value) {
            if (!ParseInt(value, 0, 100000, &turns)) return Usage("--turns takes 0 to 100000");
        } else {
            return Usage("unknown or incomplete argument");
        }
        ++i;
    }
    if (!haveSeed || !out) return Usage("--seed and --out are required");
    if (!Bot::IsKnown(botName)) return Usage("unknown bot (greedy, idle)");

    // The game records through "Replay\ReplayData.tmp" and saves into
    // "Replay": both go to a working folder of our own, not the caller's.
    std::error_code error;
    fs::path target = fs::absolute(out, error);
    fs::path home = fs::current_path(error);
    std::string pattern = (fs::temp_directory_path(error) / "zelm-replay-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("zelm-replay play: temporary folder");
        return 3;
    }
    fs::path work = pattern;
    fs::create_directory(work / "Replay", error);
    fs::current_path(work, error);
    // The finished game keeps its replay by the settings' rule: with no
    // settings file and a fresh ranking, every game ranks, so it is kept.

    HeadlessPlatform headless;
    RunState run(headless.GetPlatform());
    StartHeadlessServices(run);
    run.saveData->endingOneSeen = endingOneSeen;  // the field's colours follow it; the header keeps it
    Bot bot(botName, turns);
    BotGame game = PlayBotGame(run, headless, seed, bot);
    StopHeadlessServices(run);

    fs::current_path(home, error);
    int status = 0;
    if (!game.ended || game.replayPath.empty()) {
        std::fprintf(stderr, "zelm-replay play: the game did not end, or its replay was not written\n");
        status = 3;
    } else {
        fs::path saved = work / game.replayPath;
        fs::rename(saved, target, error);
        if (error) {  // another file system: copy instead
            error.clear();
            fs::copy_file(saved, target, fs::copy_options::overwrite_existing, error);
        }
        if (error) {
            std::fprintf(stderr, "zelm-replay play: cannot write %s: %s\n", out, error.message().c_str());
            status = 3;
        }
    }
    fs::remove_all(work, error);
    if (status != 0) return status;

    nlohmann::json line = {{"file", out},
                           {"seed", game.seed},
                           {"botSeed", seed},
                           {"bot", botName},
                           {"score", game.score},
                           {"maxChain", game.maxChain},
                           {"level", game.level},
                           {"frames", game.frames},
                           {"gameOverFrame", game.gameOverFrame},
                           {"turns", game.turns},
                           {"endingOneSeen", endingOneSeen}};
    std::printf("%s\n", line.dump().c_str());
    return 0;
}
