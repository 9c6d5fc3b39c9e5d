// Entry point of the game in a browser tab. The page (tools/web/shell) runs
// main as soon as the code is in, with the game's data preloaded at /data and
// the player's storage (IndexedDB) mounted and read in at /save: the game
// loads its pictures and sounds and draws its first frame under the page's
// start frame, and the next frames run once the player clicks it (browsers
// let sound start only after a click or a key). The browser owns the loop:
// its frame callback runs the game's frames at 40 per second through the
// same viewer and scene runner as the desktop window.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/GameScenes.h"
#include "app/ReplayViewer.h"
#include "app/start/DamagedSave.h"
#include "app/start/Places.h"
#include "core/KeptStatistics.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "core/Settings.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "scenes/Scene_Title.h"

namespace {

// The browser's frame callback paces the frames; the runner's own wait is none.
class BrowserClock : public Pacer {
public:
    void WaitFrame() override {}
};

// Everything of the one game in this page; the callbacks take no context.
struct Page {
    SdlPlatform sdl;  // the run stands on it, and goes before it
    Platform& platform = sdl.GetPlatform();
    RunState run{platform};
    ViewerGame game{run, SceneId::Title};
    BrowserClock clock;
    PlayerSettings inFile;
    bool shown = false;    // the first frame is drawn
    bool started = false;  // the player has clicked the start frame
    double last = 0;
    double owed = 0;
};
Page* page = nullptr;

void RememberPlayerChange() {
    PlayerSettings now = page->inFile;
    now.options = page->platform.GetPlayerOptions();
    WritePlayerSettings(page->platform.GameFiles(), page->inFile, now);
}

// The settings page's way to the player's settings; fullscreen is the browser's.
void KeepSettingsOfThePage() {
    SettingsKeeper& keeper = page->run.Memory<SettingsKeeper>();
    keeper.current = [] {
        PlayerSettings now = page->inFile;
        now.options = page->platform.GetPlayerOptions();
        return now;
    };
    keeper.keep = [](const PlayerSettings& now) { WritePlayerSettings(page->platform.GameFiles(), page->inFile, now); };
    keeper.windowChoice = false;
}

void RememberLanguage() {
    const Platform& platform = *page->run.platform;
    platform.GameFiles().WriteSettings({{"OPTION", "language", platform.GameLanguage().Code()}}, kSettingsFile);
}

std::string LanguageSetting(const Files& files) {
    std::string text;
    if (files.ReadSettingText("OPTION", "language", &text, kSettingsFile) != 1) return "auto";
    const std::string word = text.substr(0, text.find_first_of(" \t;#"));
    return word.empty() ? "auto" : word;
}

void End() {
    emscripten_cancel_main_loop();
    delete page;  // the save is written, the platform ended
    page = nullptr;
    EM_ASM(if (Module.zelmEnded) Module.zelmEnded(););
}

// What the title's first frame does not need: the sound (opening it makes the
// page's audio context) and the play scene's shared pictures. Before any
// frame after the first.
void FinishLoading() {
    page->sdl.OpenSound();
    page->run.pictures.LoadPlayPart(*page->run.platform);
}

// One frame of the game; false once it has ended.
bool RunFrame() {
    const double began = emscripten_get_now();
    if (!page->game.Frame()) {
        End();
        return false;
    }
    // What a frame costs in the page, for the figures (tests/web/page_test.js);
    // after the first, the page fetches the music and finishes the loading.
    EM_ASM(
        {
            var s = Module.zelmFrames || (Module.zelmFrames = {count : 0, total : 0, max : 0, first : $1});
            s.count++;
            s.total += $0;
            s.max = Math.max(s.max, $0);
            if (s.count == 1) {
                performance.mark('zelm first frame drawn');
                if (Module.zelmFirstFrame) Module.zelmFirstFrame();
            }
        },
        emscripten_get_now() - began, began);
    return true;
}

// The first frame comes at once, for the player to see the title while the
// start frame waits. The rest fall due every 25 ms of the page's clock from
// the click; a callback runs those that are due. A tab in the background gets
// no callbacks: the time it was away is not made up in a burst.
void Tick() {
    if (!page->shown) {
        page->shown = true;
        if (!RunFrame()) return;
    }
    if (!page->started) return;
    const double now = emscripten_get_now();
    page->owed += now - page->last;
    page->last = now;
    if (page->owed > 4 * kFramePeriodMs) page->owed = kFramePeriodMs;
    while (page->owed >= kFramePeriodMs) {
        page->owed -= kFramePeriodMs;
        if (!RunFrame()) return;
    }
}

}  // namespace

// Called by the page when the player clicks its start frame: the next frame at once.
extern "C" EMSCRIPTEN_KEEPALIVE void zelm_start() {
    if (!page || page->started) return;
    FinishLoading();
    page->started = true;
    page->last = emscripten_get_now();
    page->owed = kFramePeriodMs;
}

// Called by the page once the first frame is on the screen (or by the click).
extern "C" EMSCRIPTEN_KEEPALIVE void zelm_finish_loading() {
    if (page) FinishLoading();
}

// Called by the page when the music package is in.
extern "C" EMSCRIPTEN_KEEPALIVE void zelm_music_arrived() {
    if (page) page->sdl.MusicArrived();
}

// Called by the page with a file it wrote into the file system: a dropped
// .rpy, or the one named by ?replay=URL. Plays as if dropped onto the title.
extern "C" EMSCRIPTEN_KEEPALIVE void zelm_play_file(const char* path) {
    if (page) page->platform.AddDroppedFile(path);
}

int main() {
    // Marks for the start-up's figures (bench/web_first_frame.js).
    EM_ASM(performance.mark('zelm main'));
    // The page's folders: the data package and the player's storage. Like a
    // portable copy, every player file lives in one folder; no other copy
    // of the game shares it, so no single-instance lock is taken.
    Places places;
    places.programDir = places.userDir = places.configDir = places.stateDir = "/save";
    places.dataDir = "/data";
    page = new Page;
    Platform& platform = page->sdl.GetPlatform();
    if (!ApplyPlaces(places, platform.GameFiles())) return 1;
    PrepareUserDir(places, platform.System());

    platform.SetLanguage(LanguageSetting(platform.GameFiles()));
    platform.SetLanguageHandler(RememberLanguage);
    // SDL's own renderer, drawing into the canvas: a WebGL context takes
    // Chromium a tenth of a second to make and, without a GPU, every new
    // texture and shader weighs on the first frame, while this game's frame
    // costs a few milliseconds in software.
    platform.System().SetEnv("ZELM_RENDERER", "software", false);
    page->sdl.DeferSound();
    RegisterGameScenes(page->run);
    page->inFile = ReadPlayerSettings(platform.GameFiles());
    page->platform.SetPlayerOptions(page->inFile.options);
    std::vector<std::string> keyProblems;
    page->platform.SetBindings(ReadKeyBindings(platform.GameFiles(), &keyProblems));
    for (const std::string& problem : keyProblems) page->platform.WriteLog(problem.c_str());
    page->run.flags.gentleEffects = page->inFile.gentleEffects != 0;
    page->platform.SetPlayerOptionsHandler(RememberPlayerChange);
    KeepSettingsOfThePage();
    // The page is the window: no start question, and fullscreen is the browser's.
    page->game.startFullscreen = 0;
    page->game.playPicturesLater = true;
    if (!page->game.Initialize()) {
        End();
        return 1;
    }
    EM_ASM(performance.mark('zelm platform and shared pictures'));
    if (!page->game.Open(page->clock)) {
        End();
        return 1;
    }
    EM_ASM(performance.mark('zelm title loaded'));
    const DamagedSaveNotice damaged = TellDamagedSave(page->run.saveData->lastRead, platform);
    if (!damaged.line.empty()) {
        std::fprintf(stderr, "zelm: %s\n", damaged.line.c_str());
        ShowTitleNotice(page->run, platform.System().Utf8ToCp932(damaged.title), 2 * kTitleNoticeFrames);
    }
    if (const std::string fault = OpenKeptStatistics(page->run); !fault.empty()) {
        std::fprintf(stderr, "zelm: %s\n", fault.c_str());
        if (damaged.title.empty())
            ShowTitleNotice(page->run, DamagedStatisticsNotice(fault, platform), 2 * kTitleNoticeFrames);
    }
    // The very first visit explains the game, once, as the desktop's first
    // start does; not over a replay the link names.
    const bool linkedReplay = EM_ASM_INT(return new URLSearchParams(location.search).has('replay') ? 1 : 0);
    if (!linkedReplay && !HowToPlayShown(platform.GameFiles()) && page->run.saveData &&
        page->run.saveData->gamesPlayed == 0) {
        AskHowToPlay(page->run);
        RememberHowToPlayShown(platform.GameFiles());
    }
    emscripten_set_main_loop(Tick, 0, 0);
    EM_ASM(if (Module.zelmReady) Module.zelmReady(););
    return 0;
}
