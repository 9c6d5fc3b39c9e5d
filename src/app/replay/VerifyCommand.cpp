// zelm-replay verify FILE... [-j N]: plays each replay through the play scene,
// as the title plays a dropped file, and compares the result with its header.
// N threads verify at once, each with its own run state; the lines come out
// in the order of the files, as one thread gives them.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/Verify.h"
#include "core/ReplayFormat.h"

namespace {

// Adds user and system time over all threads, so with several of them it can exceed the time on
// the clock. 1.5 s user and 0.75 s system give 1 + 1250000 / 1e6 = 2.25.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One slot per file. A single thread fills it, and the main thread reads the result only after all
// workers have been joined.
struct VerifyJob {
    const char* file = nullptr;
    VerifyResult result;
    bool strict = false;
};

// A file that cannot be read gets only its reason; the rest of the result stays as constructed.
// Nothing is printed here, because several threads may be in this function at once.
void Verify(VerifyJob& job) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (ReadReplayFileBytes(job.file, &bytes, &reason) != ReplayFault::None) {
        job.result.reason = reason;
        return;
    }
    VerifyLimits limits;
    limits.strict = job.strict;
    job.result = VerifyReplay(bytes.data(), bytes.size(), limits);
}

// hardware_concurrency may return 0 when the number is not known; the lower bound then leaves one
// thread.
int DefaultThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

// Reads the options, verifies all files, then prints one JSON line per file. Returns 0 when every
// replay matches, 1 for a mismatch or a wrong command line, and 2 once any file is not a replay.
int RunVerifyCommand(int argc, char** argv) {
    std::vector<const char*> files;
    bool stats = false;
    bool strict = false;
    int threads = DefaultThreads();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stats") == 0) {
            stats = true;
        } else if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // The whole word must be a number: "4x" stops at the x and is refused, as are 0 and
            // 257.
            if (*end != '\0' || n < 1 || n > 256) {
                std::fprintf(stderr, "zelm-replay verify: -j takes a number of threads from 1 to 256\n");
                return 1;
            }
            threads = static_cast<int>(n);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "zelm-replay verify: unknown option %s\n", argv[i]);
            return 1;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "Usage: zelm-replay verify FILE... [-j N] [--stats] [--strict]\n");
        return 1;
    }

    // Sized once before any thread starts and never resized after, so the references the workers
    // hold stay valid and each slot needs no lock.
    std::vector<VerifyJob> jobs(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        jobs[i].file = files[i];
        jobs[i].strict = strict;
    }
    std::atomic<size_t> nextJob{0};
    auto work = [&] {
        // fetch_add gives each index to exactly one thread, so a slow replay does not hold up the
        // others. A worker ends when it draws an index past the last job.
        for (size_t i; (i = nextJob.fetch_add(1)) < jobs.size();) Verify(jobs[i]);
    };
    std::vector<std::thread> pool;
    // The calling thread works too, hence one less, and there are never more threads than files: 8
    // threads for 3 files start 2 extra ones.
    const int extra = std::min<int>(threads, static_cast<int>(jobs.size())) - 1;
    for (int t = 0; t < extra; ++t) pool.emplace_back(work);
    work();
    // The results may be read only after this; the workers also use jobs and nextJob by reference,
    // so they must end before the function does.
    for (std::thread& t : pool) t.join();

    int status = 0;
    long long frames = 0;
    for (const VerifyJob& job : jobs) {
        const VerifyResult& run = job.result;
        nlohmann::json line;
        line["file"] = job.file;
        if (!run.isReplay) {
            line["error"] = "not a replay: " + run.reason;
            std::fprintf(stderr, "zelm-replay verify: %s: not a replay: %s\n", job.file, run.reason.c_str());
            line["match"] = false;
            // 2 outranks 1: it replaces an earlier mismatch, and a later mismatch sets 1 only
            // while the status is still 0.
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
            const bool live = run.notLive.empty();
            // A replay with a notLive reason does not match even if its result agrees with the
            // header. The reason itself is printed only with --strict.
            line["match"] = run.match == 1 && live;
            if (strict) {
                line["live"] = live;
                if (!live) line["notLive"] = run.notLive;
            }
            // Frames count from 0, so a game over at frame 99 adds 100.
            frames += run.gameOverFrame + 1;  // play-scene frames run
            if ((!run.match || !live) && status == 0) status = 1;
        }
        std::printf("%s\n", line.dump().c_str());
    }

    if (stats) {
        // The whole process, start-up included, all threads together.
        double cpu = ProcessCpuSeconds();
        // Guards the division when no CPU time was measured.
        double perSecond = cpu > 0 ? static_cast<double>(frames) / cpu : 0;
        // Real time is 40 frames a second, one per 25 ms. At 80000 frames per CPU second this
        // prints 2000 times real time and 300.0 ms for 24000 frames. It goes to standard error,
        // leaving only JSON lines on standard output.
        std::fprintf(stderr,
                     "verify: %lld play frames in %.3f s of CPU: %.0f frames per CPU second, %.0f times real time "
                     "(24000 frames in %.1f ms)\n",
                     frames, cpu, perSecond, perSecond / 40.0, perSecond > 0 ? 24000.0 / perSecond * 1000.0 : 0.0);
    }
    return status;
}
