// How fast `zelm-replay render` makes a video: frames of video per second of
// wall time, the whole command timed as a player runs it (the replay's check,
// the offscreen drawing and mixing, FFmpeg's encoding and muxing). Real time
// is 40 frames per second; the aim for .webm at 640 x 480 is four times that.
//
//   RenderSpeed [REPLAY] [RUNS] [EXT]     (the 60-turn fixture, 3 runs, webm; prints the median)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kShowFrames = 200;

int Run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    // Its progress lines are left out of the report.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The video's frames: the play to its game over, then the show.
long long VideoFrames(const std::string& replay) {
    const std::string command = std::string("'") + ZELM_REPLAY_TOOL + "' verify '" + replay + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    const char* at = read ? std::strstr(line, "\"gameOverFrame\":") : nullptr;
    return at ? std::atoll(at + 16) + 1 + kShowFrames : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string replay = argc > 1 ? argv[1] : ZELM_SOURCE_DIR "/tests/fixtures/replays/bot-greedy-12-60turns.rpy";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string ext = argc > 3 ? argv[3] : "webm";
    const long long frames = VideoFrames(replay);
    if (frames <= 0) {
        std::fprintf(stderr, "%s: not a replay that ends\n", replay.c_str());
        return 1;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelm-render-speed-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / ("video." + ext)).string();
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Run({ZELM_REPLAY_TOOL, "render", replay, "--out", out});
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0) {
            std::fprintf(stderr, "render failed with status %d\n", status);
            std::filesystem::remove_all(dir);
            return 1;
        }
    }
    const auto size = std::filesystem::file_size(out);
    std::filesystem::remove_all(dir);
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double perSecond = static_cast<double>(frames) / median;
    std::printf("replay: %s\n", replay.c_str());
    std::printf("video: %lld frames (%.1f s) as .%s, 640 x 480, %.1f MB\n", frames, frames / 40.0, ext.c_str(),
                static_cast<double>(size) / 1e6);
    std::printf("render: %.2f s of wall time (median of %d): %.0f video frames per second, %.1f times real time\n",
                median, runs, perSecond, perSecond / 40.0);
    return 0;
}
