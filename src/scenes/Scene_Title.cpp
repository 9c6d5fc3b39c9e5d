#include "scenes/Scene_Title.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/RunState.h"
#include "core/DailySeed.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/PointerSteering.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "core/SceneFactory.h"
#include "core/Settings.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"
#include "objects/Obj_Notice.h"
#include "objects/Obj_Ranking.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "scenes/TitlePages.h"

namespace {

// Block icons: seven along the bottom, four at the top right.
constexpr int kBlockIconPlaces[kTitleBlockIcons][2] = {
    {185, 430}, {250, 430}, {315, 430}, {380, 430}, {445, 430}, {510, 430},
    {575, 430}, {385, 25},  {450, 25},  {515, 25},  {580, 25},
};

constexpr int kHeroineAX[13] = {260, 260, 260, 260, 260, 260, 260, 270, 280, 300, 320, 340, 360};
constexpr int kHeroineBX[13] = {465, 460, 455, 450, 445, 440, 430, 440, 450, 470, 490, 510, 530};

constexpr int kRankingRowX = 155;
constexpr int kRankingTopY = 180;
constexpr int kRankingRowStep = 40;

// Under the story button, left of the heroine.
constexpr int kDailyLineX = 50;
constexpr int kDailyLineY = 388;
constexpr int kDailyLineWidth = 250;  // up to the heroine's arm
constexpr int kDailyLineStep = 18;    // the mark's own line, when the line has no room for it

// The ranking's statistics button: right of the rows, where the heroines were.
constexpr int kStatisticsButtonX = 484;
constexpr int kStatisticsButtonY = 340;
// The settings button: above the exit, left of the daily line.
constexpr int kSettingsButtonX = 8;
constexpr int kSettingsButtonY = 382;

// A refused replay, in words the player can act on: which file, and why.
void NoticeRefusedReplay(RunState& run, ReplayFault fault, const std::string& nativePath) {
    if (fault == ReplayFault::None) return;
    const Language& spoken = run.platform->GameLanguage();
    // TRANSLATORS: a dropped file is refused, after its name; one line over the title, fits in 628 pixels
    const std::string notReplay = spoken.Tr("リプレイファイルではありません");
    // TRANSLATORS: a dropped replay is refused, after its name; fits in 628 pixels
    const std::string damaged = spoken.Tr("リプレイファイルが壊れています");
    // TRANSLATORS: a dropped replay is refused, after its name; fits in 628 pixels
    const std::string cutShort = spoken.Tr("リプレイファイルが途中で切れています");
    // TRANSLATORS: a replay named on the command line is not there, after its name; fits in 628 pixels
    const std::string missing = spoken.Tr("リプレイファイルが見つかりません");
    // TRANSLATORS: a replay file that cannot be read, after its name; fits in 628 pixels
    const std::string unreadable = spoken.Tr("リプレイファイルを読み込めません");
    const std::string& text = fault == ReplayFault::CutShort     ? cutShort
                              : fault == ReplayFault::Damaged    ? damaged
                              : fault == ReplayFault::Missing    ? missing
                              : fault == ReplayFault::Unreadable ? unreadable
                                                                 : notReplay;
    // The name alone, short enough to leave the reason on the line.
    std::string name = run.platform->System().Utf8ToCp932(std::filesystem::path(nativePath).filename().string());
    if (name.size() > 40) {
        CutCp932(&name, 37);
        name += "...";
    }
    ShowTitleNotice(run, name + ": " + text, kTitleNoticeFrames);
}

// TRANSLATORS: under the title's menu: T starts today's daily game, which the score board ranks; fits in 250 pixels
std::string DailyLineRanked(const Language& spoken) { return spoken.Tr("T：デイリー（ランキング対象）"); }
// TRANSLATORS: under the title's menu: T starts today's daily game, which no board ranks (none set, or it did not
// answer); fits in 250 pixels
std::string DailyLineUnranked(const Language& spoken) { return spoken.Tr("T：デイリー（ランク外）"); }
// TRANSLATORS: under the title's menu: the score board is being asked for today's daily game; fits in 250 pixels
std::string DailyLineAsking(const Language& spoken) { return spoken.Tr("T：デイリー（問い合わせ中…）"); }

// Today's daily game: played or not, its best score, and the days in a row.
std::string DailyMark(const Language& spoken, const PlayerStatistics& statistics, int32_t today) {
    char text[160];
    const int streak = statistics.CurrentStreak(today);
    if (const DailyDay* played = statistics.DailyOn(today)) {
        // TRANSLATORS: beside or under the title's daily line: today's daily game is played, its best score and the
        // days in a row with a daily game; fits in 250 pixels (drawn at 16)
        std::snprintf(text, sizeof text, spoken.Tr("本日済 %d点・%d日連続").c_str(), played->bestScore, streak);
    } else if (streak > 0) {
        // TRANSLATORS: beside or under the title's daily line: today's daily game is not played yet, and the days in a
        // row so far; fits in 250 pixels (drawn at 16)
        std::snprintf(text, sizeof text, spoken.Tr("本日まだ・%d日連続中").c_str(), streak);
    } else {
        // TRANSLATORS: beside or under the title's daily line: today's daily game is not played yet; fits in 250
        // pixels (drawn at 16)
        return spoken.Tr("本日まだ");
    }
    return text;
}

}  // namespace

int PickTitleBlock(RunState& run) {
    const SaveData& save = *run.saveData;
    TitleMemory& m = run.Memory<TitleMemory>();
    const int n = save.endingOneSeen ? 6 : 5;
    if (!m.blockRotorStarted) {
        m.blockRotor = run.random.RandomInt(n - 1) + 2;
        m.blockRotorStarted = 1;
    }
    m.blockRotor += 1;
    if (!save.endingOneSeen) {
        const int r = run.random.RandomInt(11);
        if (r < save.gamesPlayed || save.specialGamePlayed) {
            const int picture = m.specialBlockCounter % 5 + 8;
            m.specialBlockCounter += 1;
            return picture;
        }
    }
    return m.blockRotor % n + 2;
}

void ShowTitleNotice(RunState& run, const std::string& cp932Text, int frames) {
    TitleMemory& m = run.Memory<TitleMemory>();
    m.noticeText = cp932Text;
    m.noticeFrames = frames;
}

void AskHowToPlay(RunState& run) { run.Memory<TitleMemory>().howToPlayAsked = true; }

TitleScene::TitleScene(RunState& run) : Scene(run), pages(run) {}

TitleScene::~TitleScene() {
    if (markFont != -1) run->platform->DeleteFont(markFont);
}

int TitleScene::Initialize() {
    run->cache->ReleaseIdle(0);

    startButton = std::make_unique<ImageButton>(*run);
    startButton->Setup(55, 165, "menu_start.dat", "menu_start_on.dat", 1.0);
    rankingButton = std::make_unique<ImageButton>(*run);
    rankingButton->Setup(55, 245, "menu_ranking.dat", "menu_ranking_on.dat", 1.0);
    storyButton = std::make_unique<ImageButton>(*run);
    storyButton->Setup(55, 325, "menu_story.dat", "menu_story_on.dat", 1.0);
    exitButton = std::make_unique<ImageButton>(*run);
    exitButton->Setup(15, 420, "menu_exit.dat", "menu_exit_on.dat", 1.0);

    musicSelector = std::make_unique<MusicSelector>(*run);
    musicSelector->Init(110, -100, run->pictures.musicImages, run->saveData->musicIndex);
    musicSelector->SetTarget(110.0, 415.0);
    musicSelector->ay = 1.0;

    heroineA = std::make_unique<ImageButton>(*run);
    heroineB = std::make_unique<ImageButton>(*run);
    PlaceHeroines(run->saveData->gamesPlayed);

    for (int i = 0; i < kTitleBlockIcons; ++i) {
        const int picture = PickTitleBlock(*run);
        blockIcons[i] = std::make_unique<ImageButton>(*run);
        blockIcons[i]->Init(kBlockIconPlaces[i][0], kBlockIconPlaces[i][1], run->pictures.blockImages[picture], 0, 1.0);
    }

    const struct {
        std::unique_ptr<ImageButton>* header;
        int x;
        int image;
    } headers[] = {
        {&scoreHeader, 195, run->pictures.rankScoreImage},
        {&chainHeader, 299, run->pictures.rankChainImage},
        {&levelHeader, 374, run->pictures.rankLevelImage},
    };
    for (const auto& h : headers) {
        *h.header = std::make_unique<ImageButton>(*run);
        (*h.header)->Init(h.x, 155, h.image, h.image, 1.0);
        (*h.header)->y = -40;  // waits above the screen; home stays at 155
    }

    for (int i = 0; i < kTitleRankingRows; ++i) {
        const RankingRecord& record = run->saveData->ranking[i];
        rankingEntries[i] = std::make_unique<RankingEntry>(*run);
        rankingEntries[i]->Setup(kRankingRowX, kRankingTopY + kRankingRowStep * i, record.score, record.maxChain,
                                 record.level);
        rankingEntries[i]->y = -50;
    }

    rankingState = kRankingHidden;
    if (run->Memory<StatisticsMemory>().kept) {
        statisticsButton = std::make_unique<ImageButton>(*run);
        statisticsButton->Setup(kStatisticsButtonX, kStatisticsButtonY, "menu_stats.dat", "menu_stats_on.dat", 1.0);
    }

    run->platform->SetMainWindowTitle("Zelm");
    run->platform->SetFileDropEnabled(1);
    run->input->StopRecording();
    run->input->CloseReplay();
    return 1;
}

int TitleScene::HeroinePosition(int which, int* x, int* y, int* variant, int count) const {
    const SaveData& save = *run->saveData;
    // A damaged save may hold a negative count; it counts as no games.
    const int c = (count < 0 ? 0 : count) % 13;
    *y = 135;
    if (which == 0) {
        if (save.endingOneSeen) {
            *x = 345;
            *variant = save.ranking[0].score >= 200000 ? 2 : 0;
        } else if (save.specialGamePlayed) {
            *x = 260;
            *y = 1000;
            *variant = 0;
        } else {
            *x = kHeroineAX[c];
            *variant = c >= 6 ? 1 : 0;
        }
    } else {
        if (save.endingOneSeen || save.specialGamePlayed) {
            *x = 465;
            *y = 1000;
            *variant = 0;
        } else {
            *x = kHeroineBX[c];
            *variant = c == 12 ? 1 : 0;
        }
    }
    return 1;
}

int TitleScene::PlaceHeroines(int count) {
    int x = 0;
    int y = 0;
    int variant = 0;
    HeroinePosition(0, &x, &y, &variant, count);
    const char* pictureA = variant == 0 ? "title_nel.dat" : variant == 1 ? "title_nel2.dat" : "title_nel3.dat";
    heroineA->Setup(x, y, pictureA, pictureA, 1.0);
    HeroinePosition(1, &x, &y, &variant, count);
    const char* pictureB = variant == 0 ? "title_orka.dat" : "title_death.dat";
    heroineB->Setup(x, y, pictureB, pictureB, 1.0);
    return 1;
}

// Back to front: the order they move in is the order they are drawn in.
void TitleScene::ForEachSprite(const std::function<void(Sprite&)>& f) const {
    for (const auto& icon : blockIcons) f(*icon);
    for (Sprite* sprite : std::initializer_list<Sprite*>{
             startButton.get(), rankingButton.get(), storyButton.get(), exitButton.get(), heroineB.get(),
             heroineA.get(), musicSelector.get(), scoreHeader.get(), chainHeader.get(), levelHeader.get()})
        f(*sprite);
    for (const auto& entry : rankingEntries) f(*entry);
    if (settingsButton) f(*settingsButton);
}

void TitleScene::Render(Canvas& canvas) const {
    canvas.SetSamplingMode(0);
    canvas.DrawImage(0, 0, backgroundImage, 0);
    ForEachSprite([&canvas](Sprite& sprite) { sprite.Render(canvas); });
    // With the menu; the ranking's rows take its place.
    if (rankingState == kRankingHidden && !dailyLine.empty())
        canvas.DrawPlainText(kDailyLineX, kDailyLineY, dailyLine.c_str(), MakeColor(255, 243, 214),
                             MakeColor(58, 30, 8));
    if (rankingState == kRankingHidden && !dailyMark.empty())
        canvas.DrawPlainText(dailyMarkX, dailyMarkY, dailyMark.c_str(), MakeColor(255, 226, 140), MakeColor(58, 30, 8));
    if (statisticsButton && rankingState == kRankingShown) statisticsButton->Render(canvas);
    pages.Render(canvas);
    if (notice) notice->Render(canvas);
}

// The menu where it rests (it slides back after the ranking) and the music
// selector where it lands; start first. While the ranking shows, a click
// anywhere closes it.
void TitleScene::SteeringTargets(std::vector<SteeringTarget>& out) {
    if (pages.TopTargets(out)) return;
    // With the statistics button the ranking needs a target of its own: its rows, where a click closes it.
    if (statisticsButton && rankingState == kRankingShown && !pages.howToPlay) {
        const RankingEntry& top = *rankingEntries[0];
        out.push_back({kRankingRowX, (int)top.homeY, kStatisticsButtonX - 20 - kRankingRowX,
                       kRankingRowStep * kTitleRankingRows});
        out.push_back({(int)statisticsButton->homeX, (int)statisticsButton->homeY, statisticsButton->GetWidth(),
                       statisticsButton->GetHeight()});
    }
    if (rankingState != kRankingHidden || pages.MenuTargets(out)) return;
    for (ImageButton* button : {startButton.get(), rankingButton.get(), storyButton.get(), exitButton.get()})
        out.push_back({(int)button->homeX, (int)button->homeY, button->GetWidth(), button->GetHeight()});
    out.push_back({(int)musicSelector->targetX, (int)musicSelector->targetY, musicSelector->GetWidth(),
                   musicSelector->GetHeight()});
    if (settingsButton)
        out.push_back({(int)settingsButton->homeX, (int)settingsButton->homeY, settingsButton->GetWidth(),
                       settingsButton->GetHeight()});
}

void TitleScene::SteerAside(int target, int step) { pages.SteerAside(target, step); }

int TitleScene::Update() {
    Platform& platform = *run->platform;
    // The bindings page (over the settings page) takes every key while it is
    // open; the title's wait for theirs to be let go after it closes.
    if (pages.bindings) ForEachSprite([](Sprite& sprite) { sprite.Update(); });
    bool bindingsClosed = false;
    if (pages.UpdateBindings(&bindingsClosed)) {
        if (bindingsClosed) languageKeyHeld = keepKeyHeld = dailyKeyHeld = 1;
        return 1;
    }
    // L: the next language, pictures and all, remembered by the app.
    const int languageKey = platform.IsActionDown(Action::Language) == 1 && platform.IsWindowActive() == 1;
    if (languageKey && !languageKeyHeld) platform.SwitchLanguage();
    languageKeyHeld = languageKey;
    const bool settingsKept = run->Memory<SettingsKeeper>().Kept();
    pages.ReadKeys(statisticsButton != nullptr, settingsKept);
    if (settingsKept && !settingsButton) {
        settingsButton = std::make_unique<ImageButton>(*run);
        settingsButton->Setup(kSettingsButtonX, kSettingsButtonY, "menu_settings.dat", "menu_settings_on.dat", 1.0);
    }

    // T, or --daily once: today's daily game, the same field for every player
    // (UTC); not under the how-to-play page, which takes the keys while open.
    // With a board, its seed of the day once it has answered.
    const int dailyKey = platform.IsActionDown(Action::Daily) == 1 && platform.IsWindowActive() == 1;
    TitleMemory& titleMemory = run->Memory<TitleMemory>();
    if (!pages.MenuWaits() && dailyKey && !dailyKeyHeld) titleMemory.startDaily = true;
    dailyKeyHeld = dailyKey;
    if (!pages.MenuWaits() && titleMemory.startDaily && titleMemory.dailyKind != kDailyAsking) {
        titleMemory.startDaily = false;
        run->Memory<StatisticsMemory>().dailyDay = static_cast<int32_t>(TodaysUtcDay());
        StartSeededGame(*run, *this, titleMemory.dailyKind == kDailyRanked ? titleMemory.dailySeed : TodaysDailySeed());
    }
    dailyLine = titleMemory.dailyKind == kDailyRanked   ? DailyLineRanked(run->platform->GameLanguage())
                : titleMemory.dailyKind == kDailyAsking ? DailyLineAsking(run->platform->GameLanguage())
                                                        : DailyLineUnranked(run->platform->GameLanguage());
    UpdateDailyMark();

    std::string dropped;
    if (platform.GetDroppedFilePath(&dropped)) {
        platform.ClearDroppedFiles();
        if (!StartGame(*run, *this, dropped.c_str())) NoticeRefusedReplay(*run, run->input->OpenFault(), dropped);
    }

    // Everything on the screen moves here; the buttons read their clicks after.
    backgroundImage = run->cache->Get("back_title.dat", kImage);
    ForEachSprite([](Sprite& sprite) { sprite.Update(); });
    TitleMemory& memory = run->Memory<TitleMemory>();
    if (memory.noticeFrames > 0 && !notice) notice = std::make_unique<TitleNotice>(*run->platform);
    if (notice) notice->Update(memory.noticeText, memory.noticeFrames);
    if (memory.noticeFrames > 0) --memory.noticeFrames;

    if (pages.Update(settingsButton && settingsButton->pressed && rankingState == kRankingHidden,
                     &memory.howToPlayAsked))
        return 1;

    if (startButton->pressed) {
        run->Memory<StatisticsMemory>().dailyDay = -1;
        StartGame(*run, *this, nullptr);
    }
    if (rankingButton->pressed) OpenRanking();
    if (storyButton->pressed) HandOver(SceneId::Story);
    // A daily game still waiting for the board gives way to what the player chose meanwhile.
    if (GetNextScene()) titleMemory.startDaily = false;
    if (exitButton->pressed) return 0;

    if (rankingState == kRankingDropping && rankingEntries[kTitleRankingRows - 1]->IsInteractive()) {
        rankingState = kRankingShown;
    }
    if (statisticsButton && rankingState == kRankingShown) {
        statisticsButton->Update();
        if (statisticsButton->pressed) {
            pages.OpenStatistics();
            return 1;
        }
    }
    if (rankingState == kRankingShown && platform.GetMouseButtons() == 1 && !pages.ClickHeldFromPage()) CloseRanking();
    // E on the ranking: the last game's kept replay for the player to take along.
    const int keepKey = platform.IsActionDown(Action::Keep) == 1 && platform.IsWindowActive() == 1;
    if (keepKey && !keepKeyHeld && rankingState == kRankingShown && !run->input->SavedReplayPath().empty())
        platform.OfferFileDownload(run->input->SavedReplayPath().c_str());
    keepKeyHeld = keepKey;
    return 1;
}

// Only where the statistics are kept (the game's window): a tool's title has none to show.
void TitleScene::UpdateDailyMark() {
    const StatisticsMemory& statistics = run->Memory<StatisticsMemory>();
    if (!statistics.kept) {
        dailyMark.clear();
        return;
    }
    Platform& platform = *run->platform;
    // The plain text's own face and size, made only here so a title without the mark makes no font.
    if (markFont == -1) markFont = platform.CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0);
    dailyMark = " " + DailyMark(platform.GameLanguage(), statistics.statistics, static_cast<int32_t>(TodaysUtcDay()));
    // After the line when both fit in its width, else on a line of its own under it.
    const int lineWidth = platform.GetTextWidth(dailyLine.c_str(), markFont);
    const int markWidth = platform.GetTextWidth(dailyMark.c_str(), markFont);
    if (lineWidth + markWidth <= kDailyLineWidth) {
        dailyMarkX = kDailyLineX + lineWidth;
        dailyMarkY = kDailyLineY;
    } else {
        dailyMark.erase(0, 1);
        dailyMarkX = kDailyLineX;
        dailyMarkY = kDailyLineY + kDailyLineStep;
    }
}

bool TitleScene::HandlesEscape() const { return pages.HandlesEscape(); }

void TitleScene::OpenRanking() {
    rankingState = kRankingDropping;
    for (ImageButton* header : {scoreHeader.get(), chainHeader.get(), levelHeader.get()}) {
        header->y = -20 - run->random.RandomInt(100);
        header->ay = 1.5;
        header->SetTarget(header->homeX, header->homeY);
        header->delay = run->random.RandomInt(6);
    }
    for (auto& entry : rankingEntries) {
        entry->y = -50;
        entry->ay = 1.5;
        entry->SetTarget(kRankingRowX, entry->homeY);
        entry->DropIn();
    }
    const int menuDelays[3] = {2, 4, 6};
    ImageButton* menu[3] = {startButton.get(), rankingButton.get(), storyButton.get()};
    for (int i = 0; i < 3; ++i) {
        menu[i]->delay = menuDelays[i];
        menu[i]->vx = 15.0;
        menu[i]->SetTarget(1000.0, menu[i]->homeY);
    }
    for (ImageButton* heroine : {heroineA.get(), heroineB.get()}) {
        heroine->vx = 15.0;
        heroine->SetTarget(1000.0, heroine->homeY);
    }
}

void TitleScene::CloseRanking() {
    rankingState = kRankingHidden;
    for (ImageButton* header : {scoreHeader.get(), chainHeader.get(), levelHeader.get()}) {
        header->ay = 1.5;
        header->delay = 15;
        header->SetTarget(header->homeX, 2000.0);
    }
    for (int i = 0; i < kTitleRankingRows; ++i) {
        RankingEntry& entry = *rankingEntries[i];
        const int delay = (6 - i) * 2;  // the bottom row leaves first
        entry.delay = delay;
        entry.ay = 1.5;
        entry.SetTarget(kRankingRowX, 2000.0);
        entry.FallAway(delay);
    }
    const double menuStartX[3] = {-750.0, -800.0, -850.0};
    ImageButton* menu[3] = {startButton.get(), rankingButton.get(), storyButton.get()};
    for (int i = 0; i < 3; ++i) {
        menu[i]->x = menuStartX[i];
        menu[i]->vx = 15.0;
        menu[i]->SetTarget(menu[i]->homeX, menu[i]->homeY);
    }
    for (ImageButton* heroine : {heroineA.get(), heroineB.get()}) {
        heroine->x = -1000.0;
        heroine->vx = 30.0;
        heroine->SetTarget(heroine->homeX, heroine->homeY);
    }
}
