// zelm-replay verify FILE...: plays each replay through the play scene, as
// the title plays a dropped file, and compares the result with its header.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PlayServices.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "app/ReplayRunner.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int RunVerifyCommand(int argc, char** argv) {
    std::vector<const char*> files;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stats") == 0)
            stats = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "zelm-replay verify: unknown option %s\n", argv[i]);
            return 1;
        } else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "Usage: zelm-replay verify FILE... [--stats]\n");
        return 1;
    }

    StartHeadlessServices();
    int status = 0;
    long long frames = 0;
    for (const char* file : files) {
        *theSaveData = SaveData();  // every game starts from the defaults
        ReplayRun run = RunReplay(file);
        headless::ClearSoundLog();  // the sound log grows even with the draw log off
        nlohmann::json line;
        line["file"] = file;
        if (!run.isReplay) {
            line["error"] = "not a replay: " + run.reason;
            std::fprintf(stderr, "zelm-replay verify: %s: not a replay: %s\n", file, run.reason.c_str());
            line["match"] = false;
            status = 2;
        } else {
            line["seed"] = run.seed;
            line["frames"] = run.frames;
            line["gameOverFrame"] = run.gameOverFrame;
            line["score"] = run.score;
            line["maxChain"] = run.maxChain;
            line["level"] = run.level;
            line["endingOneSeen"] = run.endingOneSeen;
            line["header"] = {{"score", run.headerScore}, {"maxChain", run.headerMaxChain}, {"level", run.headerLevel}};
            line["match"] = run.match == 1;
            frames += run.gameOverFrame + 1;  // play-scene frames run
            if (!run.match && status == 0) status = 1;
        }
        std::printf("%s\n", line.dump().c_str());
    }
    StopHeadlessServices();

    if (stats) {
        // The whole process, start-up included.
        double cpu = ProcessCpuSeconds();
        double perSecond = cpu > 0 ? frames / cpu : 0;
        std::fprintf(stderr,
                     "verify: %lld play frames in %.3f s of CPU: %.0f frames per CPU second, %.0f times real time "
                     "(24000 frames in %.1f ms)\n",
                     frames, cpu, perSecond, perSecond / 40.0, perSecond > 0 ? 24000.0 / perSecond * 1000.0 : 0.0);
    }
    return status;
}
