// zelm-render: the drawing half of `zelm-replay render`, which starts it and
// alone knows its command line. It plays a replay through the one frame loop
// on the SDL backend offscreen (software renderer, no window, no display) and
// writes what the window would show and play: the pictures of the chosen
// frames as raw 640 x 480 BGRA on standard output, and the mixed sound of the
// chosen stretch as 48000 Hz stereo float to a file. The replay plays on into
// its game-over show, as the game played live.
//
//   zelm-render --data-dir DIR --work DIR --from F --to T --every N --sound FILE REPLAY
//
// Frames count from the play scene's first (0); pictures of frames F, F+N,
// F+2N, ... below T; sound of frames F to T-1. Exit status 0 done, 1 failure,
// 2 not a replay.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/GameScenes.h"
#include "game/ReplayRunner.h"
#include "core/RunState.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "core/SceneRunner.h"
#include "objects/MusicSelector.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kSamplesPerFrame = kOffscreenSamplesPerSecond * kFramePeriodMs / 1000;
constexpr int kMusicLoops = 3;

struct Options {
    std::string dataDir, workDir, soundFile, replay;
    long long from = 0, to = 0, every = 1;
};

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--data-dir" && hasValue) {
            o->dataDir = argv[++i];
        } else if (word == "--work" && hasValue) {
            o->workDir = argv[++i];
        } else if (word == "--sound" && hasValue) {
            o->soundFile = argv[++i];
        } else if (word == "--from" && hasValue) {
            o->from = std::atoll(argv[++i]);
        } else if (word == "--to" && hasValue) {
            o->to = std::atoll(argv[++i]);
        } else if (word == "--every" && hasValue) {
            o->every = std::atoll(argv[++i]);
        } else if (word[0] != '-' && o->replay.empty()) {
            o->replay = word;
        } else {
            return false;
        }
    }
    return !o->dataDir.empty() && !o->workDir.empty() && !o->soundFile.empty() && !o->replay.empty() && o->from >= 0 &&
           o->to > o->from && o->every >= 1;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "zelm-render: %s\n", what);
    return 1;
}

// The game's pictures, sounds and music from the data folder; anything else
// it would read or write (a save, settings) in the private work folder, so
// the player's files are never touched and the save is at its defaults.
void PointPathsAt(const Options& o, Files& files) {
    std::vector<PathRule> rules;
    for (const char* folder : {"grp", "sound", "bgm", "dat"}) rules.push_back({folder, o.dataDir});
    files.SetPathRoots(rules, o.workDir);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) return Fail("wrong command line (it is started by zelm-replay render)");
    std::FILE* sound = std::fopen(o.soundFile.c_str(), "wb");
    if (!sound) return Fail(("cannot write " + o.soundFile + ": " + std::strerror(errno)).c_str());

    long long frame = 0;
    bool soundKept = false;
    bool soundWritten = true;
    SdlPlatform sdl([&](const float* samples, int frames) {
        if (soundKept &&
            std::fwrite(samples, sizeof(float) * 2, static_cast<size_t>(frames), sound) != static_cast<size_t>(frames))
            soundWritten = false;
    });
    Platform& platform = sdl.GetPlatform();
    PointPathsAt(o, platform.GameFiles());
    platform.SetLogFileEnabled(0);
    if (platform.PlatformInit() == -1) return Fail("cannot start SDL offscreen");
    platform.SetDrawScreen(-2);
    RunState state(platform);
    RegisterGameScenes(state);
    state.Open(RunStateParts{});  // save data at its defaults, never read or written
    state.pictures.Load(*state.platform);
    UseDefaultGaugeColors(state);

    // The title's music at its default choice, started as the game starts.
    if (const char* music = MusicFileOfChoice(state.saveData->musicIndex, state.flags.useMidi))
        platform.PlayMusicFile(music, kMusicLoops);
    VirtualPacer pacer(platform);
    SceneRunner runner(pacer);
    std::unique_ptr<Scene> game = StartGameScene(state, o.replay.c_str());
    PlayScene* play = AsPlay(game.get());
    if (!play) {
        std::fprintf(stderr, "zelm-render: %s: not a replay: %s\n", o.replay.c_str(),
                     state.input->OpenFailure().c_str());
        return 2;
    }
    play->PlayOnIntoShow();
    runner.Continue(std::move(game));
    const long long playing = runner.Scenes();

    std::vector<uint32_t> pixels;
    for (frame = 0; frame < o.to; ++frame) {
        const bool shown = frame >= o.from && (frame - o.from) % o.every == 0;
        const int alive = runner.Step(shown);
        if (!alive || runner.Scenes() != playing) return Fail("the replay ended before its game over");
        if (shown) {
            if (platform.ReadScreenPixels(&pixels) != 0) return Fail("cannot read the picture back");
            // 0xAARRGGBB words, little-endian: B, G, R, A in memory.
            if (!WriteAll(STDOUT_FILENO, pixels.data(), pixels.size() * sizeof(uint32_t)))
                return Fail("the video encoder took no more pictures");
        }
        soundKept = frame >= o.from;
        if (!sdl.RunSound(kSamplesPerFrame)) return Fail("the sound mixer stopped");
        if (!soundWritten) return Fail(("cannot write " + o.soundFile).c_str());
    }
    if (std::fclose(sound) != 0) return Fail(("cannot write " + o.soundFile).c_str());
    state.Close();
    platform.PlatformEnd();
    return 0;
}
