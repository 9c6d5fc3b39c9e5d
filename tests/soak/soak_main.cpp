// Long runs of the real game: the real Game object and scene cycle (title,
// play, game over, ending, epilogue or title) with the built-in bot as the
// player, in the current directory (a game folder).
//
//   zelm_soak headless [--games N] [--tour] [--report-every N] [--digest]
//       N games on the headless backend as fast as they run (default 200).
//       --digest prints one number for every picture drawn and sound
//       played (ScreenDigest.h), to compare two builds.
//   zelm_soak window [--seconds S] [--report-seconds S] [--tour]
//       the real window (needs DISPLAY, an X server with XTEST) for S seconds
//       (default 3600) at the game's own 40 frames a second; the bot's mouse
//       and clicks go through the X server as a player's would.
//
// --tour: before the first game, open and close the ranking and watch the
// story for a while, so every scene runs at least once (memcheck).
//
// Prints one line per report: games finished, resident memory, open file
// descriptors, cache entries, and the cost of the frames since the last
// report. Headless: exit status 1 when memory at the last game is more than
// 10 % above game 10, descriptors grew, or the cache holds more entries than
// there are pictures and sounds.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/GameScenes.h"
#include "core/Game.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "core/SceneRunner.h"
#include "core/Settings.h"
#include "objects/ImageButton.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "play/Bot.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Story.h"
#include "scenes/Scene_Title.h"
#include "ScreenDigest.h"

#ifdef ZELM_SOAK_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeyR = 0x13;

struct Options {
    bool window = false;
    int games = 200;
    int seconds = 3600;
    int reportSeconds = 60;
    int reportEvery = 10;
    bool tour = false;
    bool digest = false;
};

// What the player does this frame: mouse, buttons, the R key.
struct Move {
    int x = 320;
    int y = 240;
    int buttons = 0;
    bool keyR = false;
};

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int n = 0;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n - 1;  // the one opendir holds
}

struct Sample {
    int games = 0;
    double seconds = 0;
    long rssKb = 0;
    int fds = 0;
    size_t cacheEntries = 0;
    size_t cacheLoaded = 0;
    long frames = 0;
    double meanUs = 0;
    double maxUs = 0;
};

// The player: which scene is up and how long it has been up decide the input.
class Driver {
public:
    explicit Driver(const Options& o) : tourPending(o.tour) {}

    Move Decide(Scene* scene, bool swapped) {
        sceneFrames = swapped ? 0 : sceneFrames + 1;
        Move m;
        if (auto* play = dynamic_cast<PlayScene*>(scene)) {
            if (swapped) bot = std::make_unique<Bot>("greedy", 200);
            if (play->Rules().state == kStateGameOver) {
                m.buttons = sceneFrames % 2;  // click through the show
            } else {
                BotInput in = bot->Decide(*play);
                m.x = in.mouseX;
                m.y = in.mouseY;
                m.buttons = in.buttons;
            }
        } else if (dynamic_cast<EndingScene*>(scene)) {
            if (swapped) ++gamesFinished;
            m.buttons = sceneFrames > 10 ? sceneFrames % 2 : 0;
        } else if (dynamic_cast<StoryScene*>(scene)) {
            if (swapped) storyFromTitle = cameFromTitle;
            if (swapped && cameFromTitle) tourPending = false;
            // The story from the menu is skipped with R after a while; an epilogue runs to its end
            // (R only if it has not ended after two minutes of frames).
            const int skipAt = storyFromTitle ? 400 : 4800;
            m.keyR = sceneFrames >= skipAt && sceneFrames < skipAt + 4;
        } else if (auto* title = dynamic_cast<TitleScene*>(scene)) {
            cameFromTitle = true;
            if (tourPending) {
                // Ranking opened, closed with a click once it has dropped in, then the story button
                // once the menu is back.
                if (tourStep == 0 && Click(m, 10, 155, 275)) {
                    if (sceneFrames == 11) tourStep = 1;
                } else if (tourStep == 1 && title->rankingState == kRankingShown) {
                    m.buttons = 1;
                    tourStep = 2;
                    stepAt = sceneFrames;
                } else if (tourStep == 2 && title->rankingState == kRankingHidden &&
                           title->storyButton->x == title->storyButton->homeX) {
                    tourStep = 3;  // the menu has flown back in
                    stepAt = sceneFrames;
                } else if (tourStep == 3) {
                    Click(m, stepAt + 5, 155, 355);
                }
                return m;
            } else if (Click(m, 10 + sceneFrames / 80 * 80, 155, 195)) {
                return m;  // the start button, again every 2 s should a click be lost
            }
            return m;
        }
        cameFromTitle = false;
        return m;
    }

    int GamesFinished() const { return gamesFinished; }

private:
    // Over the button two frames before pressing, so a real pointer is there first; released after.
    bool Click(Move& m, int at, int x, int y) {
        if (sceneFrames < at - 2 || sceneFrames > at + 1) return false;
        m.x = x;
        m.y = y;
        m.buttons = sceneFrames == at ? 1 : 0;
        return true;
    }

    std::unique_ptr<Bot> bot;
    int sceneFrames = 0;
    int gamesFinished = 0;
    bool tourPending;
    int tourStep = 0;
    int stepAt = 0;
    bool cameFromTitle = false;
    bool storyFromTitle = false;
};

#ifdef ZELM_SOAK_XTEST
// The bot's hand on the real X pointer and keyboard.
class XHand {
public:
    ~XHand() {
        if (display) XCloseDisplay(display);
    }
    bool Open() {
        display = XOpenDisplay(nullptr);
        int event, error, major, minor;
        return display && XTestQueryExtension(display, &event, &error, &major, &minor);
    }
    // The game's window, found by its caption (the title scene sets "Zelm").
    bool FindWindow() {
        if (window) return true;
        Window root = DefaultRootWindow(display), parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
        for (unsigned int i = 0; i < count && !window; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name) {
                if (std::strcmp(name, "Zelm") == 0) window = children[i];
                XFree(name);
            }
        }
        if (children) XFree(children);
        return window != 0;
    }
    void Focus() {
        if (!window) return;
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    void Apply(const Move& m) {
        if (!window) return;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
        XTestFakeMotionEvent(display, -1, rx + m.x, ry + m.y, CurrentTime);
        for (int bit : {1, 2}) {
            bool down = (m.buttons & bit) != 0;
            if (down != ((buttons & bit) != 0)) XTestFakeButtonEvent(display, bit == 1 ? 1 : 3, down, CurrentTime);
        }
        buttons = m.buttons;
        if (m.keyR != keyR) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_r), m.keyR, CurrentTime);
            keyR = m.keyR;
        }
        XSync(display, False);
    }

private:
    Display* display = nullptr;
    Window window = 0;
    int buttons = 0;
    bool keyR = false;
};
#endif

size_t DataFileCount() {
    size_t n = 0;
    for (const char* folder : {"grp", "sound"}) {
        if (DIR* dir = opendir(folder)) {
            while (dirent* e = readdir(dir))
                if (e->d_name[0] != '.') ++n;
            closedir(dir);
        }
    }
    return n;
}

class SoakGame : public Game {
public:
    SoakGame(RunState& run, const Options& o) : Game(run, SceneId::Title), options(o), driver(o) {}

    int Run() override;
    bool Failed() const { return failed; }

private:
    void Report(bool force);
    Sample Take();
    bool Finished() const {
        return options.window ? Elapsed() >= options.seconds : driver.GamesFinished() >= options.games;
    }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

    const Options& options;
    Driver driver;
    Clock::time_point start = Clock::now();
    long framesSince = 0;
    double costSinceUs = 0;
    double maxSinceUs = 0;
    long totalFrames = 0;
    int lastReportedGames = -1;
    double lastReportAt = 0;
    std::vector<Sample> samples;
    bool failed = false;
};

Sample SoakGame::Take() {
    Sample s;
    s.games = driver.GamesFinished();
    s.seconds = Elapsed();
    s.rssKb = ResidentKb();
    s.fds = OpenDescriptors();
    s.cacheEntries = run.cache ? run.cache->EntryCount() : 0;
    s.cacheLoaded = run.cache ? run.cache->LoadedCount() : 0;
    s.frames = framesSince;
    s.meanUs = framesSince ? costSinceUs / framesSince : 0;
    s.maxUs = maxSinceUs;
    return s;
}

void SoakGame::Report(bool force) {
    Sample s = Take();
    std::printf(
        "games %4d  time %7.1f s  rss %7ld kB  fds %3d  cache %3zu (loaded %3zu)  frames %7ld  frame cost mean %7.1f "
        "us  "
        "max %8.1f us\n",
        s.games, s.seconds, s.rssKb, s.fds, s.cacheEntries, s.cacheLoaded, s.frames, s.meanUs, s.maxUs);
    std::fflush(stdout);
    samples.push_back(s);
    framesSince = 0;
    costSinceUs = 0;
    maxSinceUs = 0;
    lastReportAt = s.seconds;
    lastReportedGames = s.games;
    (void)force;
}

int SoakGame::Run() {
#ifdef ZELM_SOAK_XTEST
    XHand hand;
    if (options.window && !hand.Open()) {
        std::fprintf(stderr, "zelm_soak: no X display with XTEST\n");
        failed = true;
        return 1;
    }
#endif
    // The window runs on the real clock, the headless run on the virtual one;
    // both through core's runner, as the game runs.
    struct SoakPacer : Pacer {
        explicit SoakPacer(SoakGame& game) : game(game) {}
        void WaitFrame() override {
            if (game.options.window)
                game.WaitFrame(kFramePeriodMs);
            else
                virtualClock.WaitFrame();
        }
        SoakGame& game;
        VirtualPacer virtualClock{CurrentPlatform()};
    } pacer(*this);

    Clock::time_point t0 = Clock::now();
    Scene* last = nullptr;
    bool stop = false;
    InputFeed feed = [&](Scene& scene) {
        Scene* current = &scene;
        const bool swapped = current != last;
        last = current;
        Move m = driver.Decide(current, swapped);
        // Time is up in the middle of a game: R takes it back to the title, where the run ends
        // (a bot that plays well could otherwise keep one game going for minutes).
        if (options.window && Elapsed() >= options.seconds && dynamic_cast<PlayScene*>(current))
            m.keyR = (totalFrames / 4) % 2 == 0;
        if (swapped && std::getenv("ZELM_SOAK_TRACE"))
            std::fprintf(stderr, "frame %ld: %s\n", totalFrames, typeid(*current).name());
        if (swapped && dynamic_cast<EndingScene*>(current)) {
            const int g = driver.GamesFinished();
            if (!options.window && (g == 10 || g % options.reportEvery == 0 || g == options.games)) Report(false);
            if (options.window) Report(false);
        }
        if (options.window && Elapsed() - lastReportAt >= options.reportSeconds) Report(false);
        if (Finished() && dynamic_cast<TitleScene*>(current)) stop = true;
        if (options.window && Elapsed() >= options.seconds + 600) stop = true;  // a game that will not end
        if (options.window) {
#ifdef ZELM_SOAK_XTEST
            if (hand.FindWindow()) {
                if (totalFrames % 40 == 1 && !IsWindowActive()) hand.Focus();
                hand.Apply(m);
            }
#endif
        } else {
            headless::SetMouse(m.x, m.y);
            headless::SetButtons(m.buttons);
            headless::SetKey(kKeyR, m.keyR);
        }
        t0 = Clock::now();
    };
    SceneRunner runner(pacer, feed);
    runner.afterFrame = [&](Scene&, int go) {
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        ++framesSince;
        ++totalFrames;
        costSinceUs += us;
        maxSinceUs = std::max(maxSinceUs, us);
        if (!go) {
            std::fprintf(stderr, "zelm_soak: the game ended itself after %ld frames\n", totalFrames);
            failed = true;
        }
    };
    Report(true);
    runner.Start(run.MakeScene(SceneId::Title));
    last = runner.Current();
    t0 = Clock::now();
    while (!stop && runner.Step()) {
    }
    Report(true);

    if (!options.window && !failed) {
        const Sample* at10 = nullptr;
        for (const Sample& s : samples)
            if (s.games == 10 && !at10) at10 = &s;
        const Sample& last = samples.back();
        if (at10 && last.games > 10) {
            double growth = 100.0 * (last.rssKb - at10->rssKb) / at10->rssKb;
            std::printf(
                "resident memory: game 10 %ld kB, game %d %ld kB (%+.1f %%); fds %d -> %d; cache entries %zu -> %zu, "
                "loaded %zu -> %zu\n",
                at10->rssKb, last.games, last.rssKb, growth, at10->fds, last.fds, at10->cacheEntries, last.cacheEntries,
                at10->cacheLoaded, last.cacheLoaded);
            // Cache entries grow while progress unlocks pictures (the special game, rarer endings);
            // they must stay within the pictures and sounds there are.
            if (growth > 10.0 || last.fds > at10->fds || last.cacheEntries > DataFileCount()) {
                std::printf("FAILED: resources grew over the run\n");
                failed = true;
            }
        }
    }
    std::printf("%ld frames, %d games, %.1f s\n", totalFrames, driver.GamesFinished(), Elapsed());
    return 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zelm_soak headless [--games N] [--tour] [--report-every N] [--digest]\n"
                 "       zelm_soak window [--seconds S] [--report-seconds S] [--tour]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (argc < 2) return Usage();
    std::string mode = argv[1];
    if (mode == "window") {
        options.window = true;
    } else if (mode != "headless") {
        return Usage();
    }
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](int* out) {
            if (i + 1 >= argc) return false;
            *out = std::atoi(argv[++i]);
            return *out > 0;
        };
        bool ok = a == "--tour"             ? (options.tour = true)
                  : a == "--digest"         ? (options.digest = true)
                  : a == "--games"          ? value(&options.games)
                  : a == "--seconds"        ? value(&options.seconds)
                  : a == "--report-seconds" ? value(&options.reportSeconds)
                  : a == "--report-every"   ? value(&options.reportEvery)
                                            : false;
        if (!ok) return Usage();
    }
#ifndef ZELM_SOAK_XTEST
    if (options.window) {
        std::fprintf(stderr, "zelm_soak: built without XTEST; no window mode\n");
        return 2;
    }
#endif

    // The window's platform first: the run stands on it.
    std::unique_ptr<SdlPlatform> sdl;
    if (options.window) sdl = std::make_unique<SdlPlatform>();
    RunState run(sdl ? sdl->GetPlatform() : CurrentPlatform());
    RegisterGameScenes(run);
    run.flags.debugMode = 1;  // windowed, no question
    // As the player set it in the folder's zelm.ini: the soak runs with gentler effects too.
    run.flags.gentleEffects = ReadPlayerSettings(run.platform->GameFiles()).gentleEffects != 0;
    if (!options.window) {
        SelectBackend(Backend::Headless);
        headless::Reset();
        headless::SetLoggingEnabled(options.digest);
    }
    ScreenDigest digest;
    if (options.digest) headless::SetObserver(&digest);
    auto* game = new SoakGame(run, options);
    int started = game->Initialize();
    if (!started) {
        std::fprintf(stderr, "zelm_soak: the platform did not start\n");
        delete game;
        return 1;
    }
    game->Run();
    bool failed = game->Failed() || run.fatal.raised;
    if (run.fatal.raised)
        std::fprintf(stderr, "zelm_soak: fatal error raised: %s\n", Cp932ToUtf8(run.fatal.message).c_str());
    delete game;
    if (options.digest) {
        headless::SetObserver(nullptr);
        std::printf("digest %016llx of %lld draw calls, sounds %016llx\n",
                    static_cast<unsigned long long>(digest.Value()), digest.Calls(),
                    static_cast<unsigned long long>(digest.SoundValue()));
    }
    return failed ? 1 : 0;
}
