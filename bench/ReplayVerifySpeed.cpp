// Replay verification speed of `zelm-replay verify`, measured on the whole
// process (start-up included) by the CPU time the kernel charges it.
// Records bot games with `zelm-replay play` first.
//
//   ReplayVerifySpeed [GAMES] [RUNS]     (10 games, 5 runs by default)
//
// Prints play frames per CPU second, the factor over real time (40 frames a
// second) and what a ten-minute game (24,000 frames) costs; and the fixed
// start-up cost of the process on its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Games are recorded to a temporary folder first, one child process per seed, so that recording
// stays out of the measured time. One command then verifies all the files together, and is
// repeated for the median. Its output supplies the frame count and the kernel's accounting the CPU
// time. A last set of runs on an empty file gives the start-up cost, which is subtracted to get
// the steady rate.
const char* const kTool = ZELM_REPLAY_TOOL;

struct ChildRun {
    int status = -1;
    double cpuSeconds = 0;
    std::string out;
};

ChildRun RunChild(const std::vector<std::string>& args) {
    ChildRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        // Only standard output goes into the pipe; the child's error messages still reach the
        // terminal.
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit keeps the forked copy from flushing the parent's
        // buffered output a second time.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop would never see end of file.
    // Reading to the end before waiting also matters: a child blocked on a full pipe would never
    // exit.
    close(pipeFd[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, (size_t)n);
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier children do not add to the figure.
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds =
        usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// A plain text search, not a JSON parse: the number must follow the colon. A key that is not found
// gives 0.
long long SumField(const std::string& out, const char* key) {
    long long sum = 0;
    std::string pattern = std::string("\"") + key + "\":";
    for (size_t at = out.find(pattern); at != std::string::npos; at = out.find(pattern, at + 1))
        sum += std::atoll(out.c_str() + at + pattern.size());
    return sum;
}

// Sorts its own copy and needs at least one value. An even count gives the upper middle: of 4
// values, the third smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int games = argc > 1 ? std::atoi(argv[1]) : 10;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!fs::exists(kTool)) {
        std::fprintf(stderr, "build zelm-replay first (%s)\n", kTool);
        return 1;
    }
    fs::path dir = fs::temp_directory_path() / ("zelm-verify-speed-" + std::to_string(getpid()));
    fs::create_directories(dir);

    std::vector<std::string> verify = {kTool, "verify"};
    for (int seed = 1; seed <= games; ++seed) {
        std::string file = (dir / ("bot" + std::to_string(seed) + ".rpy")).string();
        ChildRun play = RunChild({kTool, "play", "--seed", std::to_string(seed), "--out", file});
        if (play.status != 0) {
            std::fprintf(stderr, "zelm-replay play failed for seed %d\n", seed);
            return 1;
        }
        verify.push_back(file);
    }

    std::vector<double> cpu;
    // Set anew by each run, not added up, to match the median CPU time of a single run.
    long long frames = 0;
    for (int i = 0; i < runs; ++i) {
        ChildRun run = RunChild(verify);
        if (run.status != 0) {
            std::fprintf(stderr, "zelm-replay verify exited with %d\n", run.status);
            return 1;
        }
        // gameOverFrame is 0-based: the frames played are one more.
        frames = SumField(run.out, "gameOverFrame") + games;
        cpu.push_back(run.cpuSeconds);
    }
    std::string notReplay = (dir / "empty.txt").string();
    std::FILE* f = std::fopen(notReplay.c_str(), "w");
    if (f) std::fclose(f);
    std::vector<double> startCpu;
    for (int i = 0; i < runs; ++i) startCpu.push_back(RunChild({kTool, "verify", notReplay}).cpuSeconds);
    fs::remove_all(dir);

    double c = Median(cpu);
    double start = Median(startCpu);
    double perSecond = frames / c;
    // The floor avoids a zero or negative divisor when noise makes start-up look as costly as the
    // whole. With 240000 frames, c = 0.5 and start = 0.02, this gives 500000 frames per second.
    double steady = frames / std::max(1e-9, c - start);
    std::printf("zelm-replay verify, %d bot games, %lld play frames, median of %d runs\n", games, frames, runs);
    std::printf(
        "  whole process: %.1f ms CPU, %.0f frames per CPU second, %.0f x real time, "
        "24000 frames in %.1f ms\n",
        c * 1000, perSecond, perSecond / 40.0, 24000.0 / perSecond * 1000.0);
    std::printf("  start-up alone (a file that is not a replay): %.1f ms CPU\n", start * 1000);
    std::printf("  without start-up: %.0f frames per CPU second, %.0f x real time, 24000 frames in %.1f ms\n", steady,
                steady / 40.0, 24000.0 / steady * 1000.0);
    std::printf("  one 24000-frame game as its own process: about %.1f ms CPU\n",
                start * 1000 + 24000.0 / steady * 1000.0);
    return 0;
}
