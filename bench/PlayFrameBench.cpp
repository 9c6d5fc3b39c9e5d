// The cost of one play-scene frame (Draw and the page flip) on the real SDL
// renderer: a full board in a cascade with 100 particles in flight, and the
// special game's show with 700 rain blocks. Needs a display (run it under
// Xvfb with bench/run_frame_bench.sh) and the game data: the folder in
// ZELM_GAME_DIR, else the build's game folder.
//
// Reports the median and 90th percentile of single frames, in ms of wall time
// and as a share of the 25 ms frame, and the median CPU time of this thread
// per frame (steadier than wall time on a busy machine; the X server's copy
// of the frame is not in it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/Obj_Vanish.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/sdl/SdlPlatform.h"
#include "play/Scene_Play.h"

namespace {

bool servicesUp = false;
SdlPlatform* sdl = nullptr;  // made by main, ended there

// The benchmarks' one run of the game, for the whole process.
RunState& Run() {
    static RunState run{CurrentPlatform()};
    return run;
}

bool StartServices() {
    if (servicesUp) return true;
    const char* dir = std::getenv("ZELM_GAME_DIR");
    std::filesystem::path game = dir ? dir : ZELM_BUILD_DIR "/game";
    std::error_code error;
    std::filesystem::current_path(game, error);
    if (error || !std::filesystem::exists("grp")) {
        std::fprintf(stderr, "no game data in %s (set ZELM_GAME_DIR)\n", game.c_str());
        return false;
    }
    setenv("ZELM_RENDERER", "software", 0);
    sdl = new SdlPlatform();
    ChangeWindowMode(1);
    SetLogFileEnabled(0);
    if (PlatformInit() == -1) {
        std::fprintf(stderr, "no window (is DISPLAY set?)\n");
        return false;
    }
    SetDrawScreen(-2);
    Run().Open(RunStateParts{});  // the save at its defaults, never written
    Run().pictures.Load(*Run().platform);
    Run().saveData->endingOneSeen = 0;
    Run().saveData->specialGamePlayed = 0;
    Run().saveData->gamesPlayed = 0;
    servicesUp = true;
    return true;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Timing {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::chrono::steady_clock::time_point start;
    double cpuStart = 0;

    void Begin() {
        start = std::chrono::steady_clock::now();
        cpuStart = ThreadCpuMs();
    }
    void End() {
        cpuMs.push_back(ThreadCpuMs() - cpuStart);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    void Report(benchmark::State& state) {
        std::sort(ms.begin(), ms.end());
        std::sort(cpuMs.begin(), cpuMs.end());
        double median = ms[ms.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["median_share_of_25ms_pct"] = median / 25.0 * 100.0;
        state.counters["median_cpu_ms"] = cpuMs[cpuMs.size() / 2];
    }
};

// Every cell holds a block; the upper rows fall in, a line fades, and 100
// particles fly. The state is put back before every frame.
void FullBoardCascade(benchmark::State& state) {
    if (!StartServices()) {
        state.SkipWithError("no display or no game data");
        return;
    }
    SeedRandom(99);
    auto* scene = new PlayScene(Run());
    scene->Initialize();
    Field& field = *scene->field;
    for (int c = 0; c < field.board.Columns(); ++c)
        for (int r = 0; r < field.board.Rows() - 1; ++r) {
            FieldCell& cell = field.board.At(c, r);
            cell.color = 2 + (c * 3 + r * 5) % 5;
            cell.vanish = 0;
            cell.fallOffset = r < 3 ? 512 - 120 * r : 0;
            cell.slideX = cell.slideY = 0;
        }
    for (int c = 1; c < 5; ++c) field.board.At(c, 5).vanish = 101;
    int particleImage = Run().cache->Get("vanish_r.dat", kImage);
    for (int i = 0; i < 100; ++i) {
        VanishParticle* p = Run().Memory<ParticlePool>().Next();
        p->Init(Run().random, 171 + 42 * (i % 7), 49 + 42 * (1 + i % 6), particleImage);
        scene->particles.push_back(p);
    }
    const std::vector<VanishParticle*> flying = scene->particles;
    std::vector<VanishParticle> saved;
    for (VanishParticle* p : flying) saved.push_back(*p);
    Run().input->mouseX = 250;
    Run().input->mouseY = 200;

    Timing timing;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < flying.size(); ++i) *flying[i] = saved[i];
        scene->particles = flying;
        state.ResumeTiming();
        timing.Begin();
        scene->Update();
        scene->Render(CurrentPlatform());
        PresentFrame();
        timing.End();
    }
    timing.Report(state);
    delete scene;
}

// The special game's show just before its finale: the sign and 700 blocks.
void SpecialShow700Rain(benchmark::State& state) {
    if (!StartServices()) {
        state.SkipWithError("no display or no game data");
        return;
    }
    SeedRandom(7);
    Run().saveData->gamesPlayed = 12;
    auto* scene = new PlayScene(Run());
    scene->Initialize();
    Run().saveData->gamesPlayed = 0;
    scene->ArrangeRules().mainGauge = 0;
    scene->ArrangeRules().subGauge = 0;
    scene->TickGauge();  // the game-over sign, the music, state 5
    for (int i = 0; i < 700; ++i) scene->StateGameOver();

    Timing timing;
    for (auto _ : state) {
        timing.Begin();
        scene->Update();
        scene->Render(CurrentPlatform());
        PresentFrame();
        timing.End();
    }
    timing.Report(state);
    state.counters["rain_blocks"] = scene->Show().RainCount();
    delete scene;
}

}  // namespace

BENCHMARK(FullBoardCascade)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(SpecialShow700Rain)->Unit(benchmark::kMillisecond)->Iterations(400);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Run().Close();
    delete sdl;  // SDL ends here, not during static destruction
    return 0;
}
