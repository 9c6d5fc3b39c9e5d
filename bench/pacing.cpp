// Frame pacing of the real scene loop: 400 frames on the SDL backend (under
// its own Xvfb when there is no display), each frame drawing a busy screen.
// Reports how far each frame's release strays from 25 ms after the previous
// one. Target: 99 % of frames within 1 ms. A report, never a pass/fail.
//
//   pacing [frames]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/RunState.h"
#include "core/Scene.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/sdl/SdlPlatform.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int framesWanted = 400;
std::vector<Clock::time_point> releases;
std::vector<double> workMs;  // each frame's logic, drawing and page flip

// A screen about as busy as the play scene: many small fills and some text.
class PacingScene : public Scene {
public:
    using Scene::Scene;
    int Initialize() override { return 1; }
    int Update() override {
        releases.push_back(Clock::now());
        if (ProcessMessage() != 0 || static_cast<int>(releases.size()) > framesWanted) return 0;
        return 1;
    }
    // After the page flip: the frame's whole work.
    int LateUpdate() override {
        workMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - releases.back()).count());
        return 1;
    }
    void Render(Canvas& canvas) const override {
        canvas.ClearScreen();
        int f = static_cast<int>(releases.size());
        for (int i = 0; i < 200; i++) {
            int x = (i * 37 + f * 3) % 620, y = (i * 53 + f) % 460;
            canvas.DrawRectangle(x, y, x + 20, y + 20, MakeColor(i % 256, (i * 7) % 256, (f * 5) % 256), 1);
        }
        for (int i = 0; i < 8; i++)
            canvas.DrawPlainText(10, 10 + i * 20, "Zelm 0123456789", MakeColor(255, 255, 255), 0);
    }
};

std::unique_ptr<Scene> MakePacingScene(RunState& run, const SceneArgs&) {
    auto scene = std::make_unique<PacingScene>(run);
    scene->Initialize();
    return scene;
}

pid_t xvfb = -1;

// Starts Xvfb on a free display and sets DISPLAY; false when it cannot.
bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) return false;
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p * v.size())) - 1;
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) framesWanted = std::max(10, std::atoi(argv[1]));
    if (!std::getenv("DISPLAY") && !StartXvfb()) {
        std::fprintf(stderr, "pacing: no display and Xvfb could not start\n");
        return 1;
    }
    setenv("ZELM_RENDERER", std::getenv("ZELM_RENDERER") ? std::getenv("ZELM_RENDERER") : "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path().c_str(), 0);

    // The loop writes a save file at the end: keep it out of the way.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelm-pacing-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    RunState run{CurrentPlatform()};
    run.flags.debugMode = 1;
    run.RegisterScene(SceneId::Title, MakePacingScene);
    auto* sdl = new SdlPlatform();
    run.platform = &CurrentPlatform();  // the window's, installed only now
    Game* game = new Game(run, SceneId::Title);
    int ok = game->Initialize();
    if (ok) game->Run();
    delete game;
    delete sdl;
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (!ok || releases.size() < 3) {
        std::fprintf(stderr, "pacing: the loop did not run\n");
        return 1;
    }

    // Skip the first interval (start-up); each later one should be 25 ms.
    // Frames whose own work overran are late by design (no catch-up); they
    // are counted apart.
    std::vector<double> off;
    size_t overruns = 0;
    for (size_t i = 2; i < releases.size(); i++) {
        double ms = std::chrono::duration<double, std::milli>(releases[i] - releases[i - 1]).count();
        if (workMs[i - 1] >= 24.0) {
            overruns++;
            continue;
        }
        off.push_back(std::fabs(ms - 25.0));
        // Each miss on its own line: a regular pattern points at the clock, not the load.
        if (std::fabs(ms - 25.0) > 1.0)
            std::fprintf(stderr, "frame %zu: interval %.3f ms, work %.3f ms\n", i, ms, workMs[i - 1]);
    }
    if (off.empty()) {
        std::fprintf(stderr, "pacing: every frame overran\n");
        return 1;
    }
    size_t within = static_cast<size_t>(std::count_if(off.begin(), off.end(), [](double d) { return d <= 1.0; }));
    std::printf("frames: %zu paced, %zu overran their 25 ms (renderer %s)\n", off.size(), overruns,
                std::getenv("ZELM_RENDERER"));
    std::printf("frame work: median %.2f ms, 99th percentile %.2f ms\n", Percentile(workMs, 0.5),
                Percentile(workMs, 0.99));
    std::printf("release off the grid: median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", Percentile(off, 0.5),
                Percentile(off, 0.99), *std::max_element(off.begin(), off.end()));
    std::printf("within 1 ms: %.1f %% (target 99 %%)\n", 100.0 * within / off.size());
    return 0;
}
