// Entry point of the game.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/online/BoardKey.h"
#include "app/online/DailyFetch.h"
#include "app/online/OnlineUploads.h"
#include "app/start/CommandLine.h"
#include "app/start/DamagedSave.h"
#include "app/start/Places.h"
#include "core/FinishedGame.h"
#include "core/Game.h"
#include "core/KeptStatistics.h"
#include "core/RunState.h"
#include "core/ReplayFormat.h"
#include "core/SaveData.h"
#include "core/Settings.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "game/GameScenes.h"
#include "app/ReplayViewer.h"
#include "core/SceneFactory.h"
#include "scenes/Scene_Title.h"

namespace {

// The platform's hooks take no context: the one game of this process.
RunState* gameRun = nullptr;

// The display went away under the game: keep the save, as a normal end would.
void WriteSaveOnDisplayLost() {
    if (gameRun && gameRun->saveData) gameRun->saveData->Write(gameRun->platform->GameFiles());
}

// The player's choices, kept in "zelm.ini" for the next start.
PlayerSettings remembered;
PlayerSettings inFile;  // what the file holds, as read or last written
int shownWindowed = 0;  // IsWindowMode as the player last saw it
bool settingsLossTold = false;

// Folders that cannot take the player's files: said once, on standard error
// and on the title.
void TellUnwritableOnce(const Places& places, const Writable& writable) {
    const Platform& platform = *gameRun->platform;
    const UnwritableNotice notice = TellUnwritable(places, writable, gameRun->flags.debugMode != 0, platform);
    for (const std::string& line : notice.lines) std::fprintf(stderr, "zelm: %s\n", line.c_str());
    if (!notice.title.empty())
        ShowTitleNotice(*gameRun, platform.System().Utf8ToCp932(notice.title), kTitleNoticeFrames);
    if (!writable.settings) settingsLossTold = true;
}

void WriteRemembered() {
    const Files& files = gameRun->platform->GameFiles();
    if (WritePlayerSettings(files, inFile, remembered) || settingsLossTold) return;
    Places configOnly;
    std::error_code ec;
    configOnly.configDir =
        std::filesystem::absolute(files.NativePath(kSettingsFile), ec).lexically_normal().parent_path();
    Writable lost;
    lost.settings = false;
    TellUnwritableOnce(configOnly, lost);
}

// F11, Alt+Enter and M are remembered at once. Only a switch of the window
// counts as a choice: debug's window does not, until the player switches.
void RememberPlayerChange(Platform& platform) {
    if (platform.IsWindowMode() != shownWindowed) {
        shownWindowed = platform.IsWindowMode();
        remembered.fullscreen = shownWindowed ? 0 : 1;
    }
    remembered.options = platform.GetPlayerOptions();
    WriteRemembered();
}

// The settings page's way to the player's settings: applied by the page, remembered and written here.
void KeepSettingsOfThePage(RunState& run) {
    SettingsKeeper& keeper = run.Memory<SettingsKeeper>();
    keeper.current = [&run] {
        PlayerSettings now = remembered;
        now.options = run.platform->GetPlayerOptions();
        return now;
    };
    keeper.keep = [&run](const PlayerSettings& now) {
        remembered = now;
        shownWindowed = run.platform->IsWindowMode();
        WriteRemembered();
    };
}

// [OPTION] language: "auto" (the locale's), or a code such as "ja" or "en".
std::string LanguageSetting(const Files& files) {
    std::string text;
    if (files.ReadSettingText("OPTION", "language", &text, kSettingsFile) != 1) return "auto";
    std::string word = text.substr(0, text.find_first_of(" \t;#"));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word.empty() ? "auto" : word;
}

// [ONLINE] board= and name=: text up to a comment (" ;"), blanks trimmed.
std::string OnlineSetting(const Files& files, const char* key) {
    std::string text;
    if (files.ReadSettingText("ONLINE", key, &text, kSettingsFile) != 1) return "";
    for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', at + 1)) {
        if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
            text.erase(at);
            break;
        }
    }
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The score board, when the player has set one (--board, or [ONLINE] board=):
// every finished game's replay is queued and sent in the background; the
// answers show on the title. Without one, nothing is ever sent.
std::unique_ptr<OnlineUploads> StartUploads(RunState& run, const std::string& commandLineBoard) {
    const Files& files = run.platform->GameFiles();
    const std::string url = commandLineBoard.empty() ? OnlineSetting(files, "board") : commandLineBoard;
    if (url.empty()) return nullptr;
    BoardAddress board;
    std::string why;
    if (!ParseBoardUrl(url, &board, &why)) {
        std::fprintf(stderr, "zelm: score board %s: %s; nothing is sent\n", url.c_str(), why.c_str());
        return nullptr;
    }
    std::string name = OnlineSetting(files, "name");
    if (name.empty()) name = "player";
    auto uploads = std::make_unique<OnlineUploads>(board, name, files.NativePath(kUploadFolder),
                                                   files.NativePath(kBoardKeyFile), files);
    run.Memory<FinishedGameHook>().take = [&run, u = uploads.get()](const std::vector<uint8_t>& replay) {
        AwaitBoardAnswer(u->Pending(), &run.Memory<BoardAnswer>());
        u->Submit(replay);
    };
    return uploads;
}

// With a board set, T plays the board's seed of the day, asked for on a
// thread of its own; the title says whether the game will be ranked.
std::unique_ptr<DailyFetcher> StartDailyFetch(RunState& run, const std::string& commandLineBoard) {
    const std::string url =
        commandLineBoard.empty() ? OnlineSetting(run.platform->GameFiles(), "board") : commandLineBoard;
    BoardAddress board;
    std::string why;
    if (url.empty() || !ParseBoardUrl(url, &board, &why)) return nullptr;  // StartUploads has said why
    run.Memory<TitleMemory>().dailyKind = kDailyAsking;
    return std::make_unique<DailyFetcher>(
        [board](DailyAnswer* answer, std::string* error) { return FetchDaily(board, answer, error); });
}

void OfferDaily(RunState& run, DailyFetcher& daily) {
    const DailyOffer offer = daily.Offer(std::chrono::steady_clock::now());
    TitleMemory& memory = run.Memory<TitleMemory>();
    memory.dailyKind = offer.kind == DailyOffer::Ranked   ? kDailyRanked
                       : offer.kind == DailyOffer::Asking ? kDailyAsking
                                                          : kDailyUnranked;
    memory.dailySeed = offer.seed;
    if (const std::string why = daily.TakeError(); !why.empty())
        std::fprintf(stderr, "zelm: score board: no daily game from it (%s); T plays one that is not ranked\n",
                     why.c_str());
}

void ShowUploadOutcomes(RunState& run, OnlineUploads& uploads) {
    const std::vector<UploadOutcome> outcomes = uploads.TakeOutcomes();
    for (const UploadOutcome& o : outcomes) {
        if (o.kind == UploadOutcome::Ranked)
            std::fprintf(stderr, "zelm: score board: entry %lld, rank %lld of %lld\n", static_cast<long long>(o.id),
                         static_cast<long long>(o.rank), static_cast<long long>(o.total));
        else
            std::fprintf(stderr, "zelm: score board: %s\n", o.error.c_str());
        ShowTitleNotice(run, OutcomeNotice(o, run.platform->GameLanguage()), 2 * kTitleNoticeFrames);
    }
    TellBoardAnswer(outcomes, uploads.Idle(), run.platform->GameLanguage(), &run.Memory<BoardAnswer>());
}

// The title's language key: the language taken is the player's choice from now on.
void RememberLanguage(const Platform& platform) {
    platform.GameFiles().WriteSettings({{"OPTION", "language", platform.GameLanguage().Code()}}, kSettingsFile);
}

// Cut to lines of at most width bytes, at spaces or slashes where possible.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        size_t cut = rest.find_last_of(" /", width - 1);
        cut = cut == std::string::npos || cut == 0 ? width : cut + 1;
        lines.push_back(rest.substr(0, cut));
        rest = "    " + rest.substr(cut);
    }
    lines.push_back(rest);
    return lines;
}

// No data: what is missing and every folder looked at, on standard error and
// in a window that a key or a click closes. Exit status 1.
int ShowDataMissing(Platform& platform, const Places& places) {
    std::vector<std::string> text = {"The game's data was not found (the folders grp/, sound/, bgm/ and dat/).",
                                     "Looked in:"};
    for (const std::string& folder : places.searched) text.push_back("  " + folder);
    text.push_back("Install the game with its data, or name the data folder with --data-dir DIR or ZELM_DATA_DIR.");
    for (const std::string& line : text) std::fprintf(stderr, "zelm: %s\n", line.c_str());

    // TRANSLATORS: the first line of the window that says the data is missing; fits in 640 pixels
    const std::string heading =
        platform.GameLanguage().Tr("ゲームのデータが見つかりません（クリックかキーで終わります）");
    platform.ChangeWindowMode(1);
    platform.SetMainWindowTitle("Zelm");
    if (platform.PlatformInit() == -1) return 1;
    std::vector<std::string> screen = {heading};
    for (const std::string& line : text)
        for (const std::string& part : Wrap(line, 78)) screen.push_back(platform.System().Utf8ToCp932(part));
    // Drawn twice: the window may not be on the screen yet at the first present.
    for (int pass = 0; pass < 2; pass++) {
        platform.ClearScreen();
        int y = 0;
        for (size_t i = 0; i < screen.size() && y < 460; i++, y += 20)
            platform.DrawPlainText(0, y, screen[i].c_str(), i == 0 ? MakeColor(255, 0, 0) : MakeColor(255, 255, 255),
                                   0);
        platform.PresentFrame();
        if (pass == 0) platform.WaitMilliseconds(200);
    }
    platform.WaitAnyKey();
    platform.PlatformEnd();
    return 1;
}

}  // namespace

// Exit status: 0 after a normal end (also when another copy already runs),
// 1 when the platform could not start, the data is missing or a fatal error
// ended the game, 2 for a command line that cannot be followed.
int main(int argc, char** argv) {
    CommandLine line = ParseCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "zelm: %s\n%s", line.error.c_str(), UsageText());
        return 2;
    }
    if (line.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("zelm %s\n", ZELM_VERSION);
        return 0;
    }

    // Owned here and ended explicitly: nothing of SDL or X runs in static destruction.
    // The window's platform first: the run stands on it, and goes before it.
    // It holds the system's services that every step of the start uses.
    SdlPlatform sdl;
    Platform& platform = sdl.GetPlatform();
    OsServices& os = platform.System();
    std::error_code ec;
    const std::filesystem::path startDir = std::filesystem::current_path(ec);
    const Places places = FindPlaces(os.ProgramDir(), line.dataDir, os);
    if (!ApplyPlaces(places, platform.GameFiles())) {
        std::fprintf(stderr, "zelm: cannot work in the program's folder %s\n", places.programDir.string().c_str());
        return 1;
    }
    // A replay opened from outside: what is wrong with it is said here, and
    // the title names it too.
    if (!line.replayFile.empty()) {
        ReplayData replay;
        std::string reason;
        if (LoadReplayFile(line.replayFile.c_str(), &replay, &reason) != ReplayFault::None)
            std::fprintf(stderr, "zelm: %s: not a replay: %s\n", line.replayFile.c_str(), reason.c_str());
    }
    if (!os.AcquireSingleInstance(LockName(places).c_str(), line.replayFile.c_str())) {
        if (line.replayFile.empty())
            std::fprintf(stderr, "zelm: the game is already running\n");
        else
            std::fprintf(stderr, "zelm: the game is already running: %s is handed over to it\n",
                         line.replayFile.c_str());
        return 0;
    }
    if (!line.language.empty() && !IsLanguageInstalled(platform.GameFiles(), line.language)) {
        std::string codes;
        for (const std::string& code : InstalledLanguages(platform.GameFiles()))
            codes += (codes.empty() ? "" : ", ") + code;
        std::fprintf(stderr, "zelm: no language %s here (there are: %s)\n", line.language.c_str(), codes.c_str());
        return 2;
    }
    platform.SetLanguage(line.language.empty() ? LanguageSetting(platform.GameFiles()) : line.language);
    platform.SetLanguageHandler([&platform] { RememberLanguage(platform); });
    if (places.dataDir.empty()) return ShowDataMissing(platform, places);
    RunState run(platform);
    gameRun = &run;
    run.flags.useMidi = line.word == "midi";
    run.flags.debugMode = line.word == "debug";
    if (!line.dataDir.empty() && places.searched.size() > 1) {
        std::fprintf(stderr, "zelm: no game data in %s\nzelm: playing with the data in %s\n",
                     places.searched.front().c_str(), places.dataDir.string().c_str());
    }

    const Writable writable = PrepareUserDir(places, os);
    const std::string copied = writable.save ? CopyOldFiles(places, startDir) : "";

    RegisterGameScenes(run);
    if (!copied.empty()) {
        std::fprintf(stderr, "zelm: %s\n", copied.c_str());
        platform.WriteLog(copied.c_str());
    }
    TellUnwritableOnce(places, writable);
    if (!line.replayFile.empty()) platform.AddDroppedFile(line.replayFile.c_str());
    platform.SetWindowIcon("grp\\icon.dat");

    platform.SetDisplayLostHook(WriteSaveOnDisplayLost);
    remembered = inFile = ReadPlayerSettings(platform.GameFiles());
    platform.SetPlayerOptions(remembered.options);
    std::vector<std::string> keyProblems;
    platform.SetBindings(ReadKeyBindings(platform.GameFiles(), &keyProblems));
    for (const std::string& problem : keyProblems) {
        std::fprintf(stderr, "zelm: %s\n", problem.c_str());
        platform.WriteLog(problem.c_str());
    }
    run.flags.gentleEffects = remembered.gentleEffects != 0;
    platform.SetYesNoDefault(remembered.fullscreen);
    platform.SetPlayerOptionsHandler([&platform] { RememberPlayerChange(platform); });
    KeepSettingsOfThePage(run);
    std::unique_ptr<OnlineUploads> uploads = StartUploads(run, line.board);
    if (line.daily) run.Memory<TitleMemory>().startDaily = true;
    Game* game = new ViewerGame(run, SceneId::Title);
    std::unique_ptr<DailyFetcher> daily = StartDailyFetch(run, line.board);
    if (uploads || daily)
        game->afterFrame = [&](Scene&, int) {
            if (uploads) ShowUploadOutcomes(run, *uploads);
            if (daily) OfferDaily(run, *daily);
        };
    // A replay opened from outside plays at once: in the mode last chosen, or a window.
    const bool asked = !run.flags.debugMode && line.replayFile.empty();
    if (!line.replayFile.empty())
        game->startFullscreen = HasRememberedAnswer(platform.GameFiles()) ? remembered.fullscreen : 0;
    int started = game->Initialize();
    if (started) {
        const DamagedSaveNotice damaged = TellDamagedSave(run.saveData->lastRead, platform);
        if (!damaged.line.empty()) {
            std::fprintf(stderr, "zelm: %s\n", damaged.line.c_str());
            ShowTitleNotice(run, os.Utf8ToCp932(damaged.title), 2 * kTitleNoticeFrames);
        }
        // Only this window keeps the player's statistics: the tools, the viewer and verification never open them.
        if (const std::string fault = OpenKeptStatistics(run); !fault.empty()) {
            std::fprintf(stderr, "zelm: %s\n", fault.c_str());
            // The save's notice, when there is one, matters more.
            if (damaged.title.empty())
                ShowTitleNotice(run, DamagedStatisticsNotice(fault, platform), 2 * kTitleNoticeFrames);
        }
        // The answer to the start question is the player's choice; debug's window is not.
        shownWindowed = platform.IsWindowMode();
        if (asked) remembered.fullscreen = shownWindowed ? 0 : 1;
        WriteRemembered();
        // The very first start explains the game, once. Not over a replay opened from outside, not in
        // debug's developer window (which leaves the player's choices alone), and not to a player with
        // finished games behind them.
        if (line.replayFile.empty() && !run.flags.debugMode && !HowToPlayShown(platform.GameFiles()) && run.saveData &&
            run.saveData->gamesPlayed == 0) {
            AskHowToPlay(run);
            RememberHowToPlayShown(platform.GameFiles());
        }
        game->Run();
        // The window's size as the player left it: not written while it is dragged.
        remembered.options = platform.GetPlayerOptions();
        WriteRemembered();
    }
    int failed = !started || run.fatal.raised;
    delete game;
    run.Memory<FinishedGameHook>().take = nullptr;
    uploads.reset();
    daily.reset();
    platform.PlatformEnd();
    gameRun = nullptr;
    return failed ? 1 : 0;
}
