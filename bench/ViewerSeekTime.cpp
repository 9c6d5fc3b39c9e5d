// How long the replay viewer takes to seek: to the last frame of a replay
// from its first (run on), and to the last frame again from there (the game
// started again and re-run to it, the costliest seek there is). Headless
// backend, drawing and sound effects suppressed as in the window; the game
// data of the build's game folder (or ZELM_GAME_DIR). With --window, on the
// SDL backend in a real window (the event pump runs in every frame of a seek),
// as the game does: run it under Xvfb.
//
//   ViewerSeekTime REPLAY [RUNS] [--window]     (5 runs by default; prints the medians)
//
// Record a long replay with `zelm-replay play --seed 7 --turns 1000 --out long.rpy`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameScenes.h"
#include "app/ReplayViewer.h"
#include "core/RunState.h"
#include "core/GameStart.h"
#include "core/Scene.h"
#include "core/InputState.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ViewerSeekTime REPLAY [RUNS]\n");
        return 1;
    }
    const std::string replay = std::filesystem::absolute(argv[1]).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool window = argc > 3 && std::string(argv[3]) == "--window";
    const char* dir = std::getenv("ZELM_GAME_DIR");
    std::error_code error;
    std::filesystem::current_path(dir ? dir : ZELM_BUILD_DIR "/game", error);
    if (error || !std::filesystem::exists("grp")) {
        std::fprintf(stderr, "no game data (set ZELM_GAME_DIR)\n");
        return 1;
    }
    std::unique_ptr<SdlPlatform> sdl;
    if (window) {
        setenv("ZELM_RENDERER", "software", 0);
        sdl = std::make_unique<SdlPlatform>();
        ChangeWindowMode(1);
        SetLogFileEnabled(0);
    }
    if (PlatformInit() == -1) {
        std::fprintf(stderr, "no window (is DISPLAY set?)\n");
        return 1;
    }
    SetDrawScreen(-2);
    headless::SetLoggingEnabled(false);
    RunState state{CurrentPlatform()};
    state.Open(RunStateParts{});  // the save at its defaults, never written
    state.pictures.Load(*state.platform);
    RegisterGameScenes(state);

    std::vector<double> forward, again;
    long long length = 0;
    for (int run = 0; run < runs; ++run) {
        VirtualPacer clock{CurrentPlatform()};
        ViewerPacer pacer(clock);
        SceneRunner runner(pacer);
        state.input->CloseReplay();
        std::unique_ptr<Scene> play = StartGameScene(state, replay.c_str());
        if (!play) {
            std::fprintf(stderr, "%s: not a replay: %s\n", replay.c_str(), state.input->OpenFailure().c_str());
            return 2;
        }
        runner.Continue(std::move(play));
        ReplayViewer viewer(state, runner, pacer);
        viewer.Frame();
        length = viewer.Length();
        auto start = std::chrono::steady_clock::now();
        viewer.SeekTo(length - 1);
        forward.push_back(MsSince(start));
        start = std::chrono::steady_clock::now();
        viewer.SeekTo(length - 1);
        again.push_back(MsSince(start));
        if (viewer.Played() != length - 1) {
            std::fprintf(stderr, "the seek ended at frame %lld of %lld\n", viewer.Played(), length);
            return 3;
        }
    }
    const double perFrame = Median(again) / double(length - 1);
    std::printf("%s backend\n", window ? "SDL (window)" : "headless");
    std::printf("replay: %lld frames (%.1f min)\n", length, length / 40.0 / 60.0);
    std::printf("seek to the last frame, from the first:        %.1f ms (median of %d)\n", Median(forward), runs);
    std::printf("seek to the last frame again (from the start): %.1f ms\n", Median(again));
    std::printf("per frame %.2f us; a ten-minute replay (24000 frames) %.1f ms\n", perFrame * 1000.0,
                perFrame * 24000.0);
    state.Close();
    PlatformEnd();
    return 0;
}
