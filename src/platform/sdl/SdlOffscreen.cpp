// SDL backend without a window, for turning a game into a video: the same
// drawing code on SDL's software renderer, whose target is a surface in
// memory, and the same mixer on SDL's disk driver, run in lock-step with the
// frames so every sound starts on the sample of the frame that started it.
// No display, no sound device, no waits on the real clock.
#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

// Far more than the mixer ever needs for a frame: only a stuck audio thread
// takes this long.
constexpr auto kMixerPatience = std::chrono::seconds(30);

}  // namespace

void SdlBackend::SetOffscreen(SoundLockStep::Sink sink) {
    offscreen = true;
    lockStep = std::make_unique<SoundLockStep>(std::move(sink));
}

bool SdlBackend::RunSound(int frames) { return lockStep && lockStep->Advance(frames); }

int SdlBackend::StartOffscreen() {
    // A signal ends the program at once: there is no game to keep.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "zelm: cannot start SDL (%s)\n", SDL_GetError());
        return -1;
    }
    offscreenTarget.reset(SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (offscreenTarget) renderer.reset(SDL_CreateSoftwareRenderer(offscreenTarget.get()));
    if (!renderer || !CreateScreen()) {
        std::fprintf(stderr, "zelm: cannot start SDL's software renderer (%s)\n", SDL_GetError());
        screen.reset();
        renderer.reset();
        offscreenTarget.reset();
        SDL_Quit();
        return -1;
    }
    videoUp = true;
    quitRequested = false;
    active = true;
    if (TTF_Init() == 0) {
        ttfUp = true;
        OpenDefaultFont();
    }
    // The disk driver warns at the critical level that it writes a file.
    const SDL_LogPriority priority = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    const bool sound = OpenAudio();
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, priority);
    if (!sound) {
        std::fprintf(stderr, "zelm: cannot mix the sound offscreen (%s)\n", SDL_GetError());
        PlatformEnd();
        return -1;
    }
    ClearScreen();
    return 0;
}

bool SoundLockStep::Start() {
    std::unique_lock<std::mutex> lock(mutex);
    skipNext = true;
    active = true;
    return changed.wait_for(lock, kMixerPatience, [&] { return waiting; });
}

bool SoundLockStep::Advance(int frames) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!active || stopping) return false;
    allowed += frames;
    changed.notify_all();
    return changed.wait_for(lock, kMixerPatience, [&] { return waiting && mixed >= allowed; });
}

void SoundLockStep::Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    active = false;
    changed.notify_all();
}

void SoundLockStep::Run(const std::function<void()>& call) {
    if (std::this_thread::get_id() == audioThread.load()) {
        call();  // a mixer call made by a mixer call
        return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    task = &call;
    changed.notify_all();
    changed.wait(lock, [&] { return task == nullptr || stopping; });
}

void SoundLockStep::OnMixed(const float* samples, int frames) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!active) return;
    audioThread.store(std::this_thread::get_id());
    if (skipNext) {
        skipNext = false;
    } else {
        sink(samples, frames);
        mixed += frames;
    }
    while (!stopping && mixed >= allowed) {
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopping || task != nullptr || mixed < allowed; });
        if (task) {
            const std::function<void()>* call = task;
            lock.unlock();
            (*call)();
            lock.lock();
            task = nullptr;
            changed.notify_all();
        }
    }
    waiting = false;
}

}  // namespace platform
