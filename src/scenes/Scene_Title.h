// The first scene: menu, music, ranking, progress pictures, dropped replays.
#pragma once

class Canvas;

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/Scene.h"
#include "scenes/TitlePages.h"

class ImageButton;
class Sprite;
class MusicSelector;
class RankingEntry;
class TitleNotice;

constexpr int kTitleBlockIcons = 11;
constexpr int kTitleRankingRows = 6;

enum RankingState { kRankingHidden = 0, kRankingDropping = 1, kRankingShown = 2 };

class TitleScene : public Scene {
public:
    explicit TitleScene(RunState& run);
    ~TitleScene() override;
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    int Initialize() override;
    int Update() override;
    void Render(Canvas& canvas) const override;
    void SteeringTargets(std::vector<SteeringTarget>& out) override;
    void SteerAside(int target, int step) override;
    bool HandlesEscape() const override;
    long long SteeringScreen() const override { return pages.Opened(); }
    // Place and picture variant of heroine which (0 or 1) after count finished games.
    int HeroinePosition(int which, int* x, int* y, int* variant, int count) const;
    int PlaceHeroines(int count);

    // Public like the sprites' fields: tests read the screen objects.
    std::unique_ptr<ImageButton> startButton;
    std::unique_ptr<ImageButton> rankingButton;
    std::unique_ptr<ImageButton> storyButton;
    std::unique_ptr<ImageButton> exitButton;
    std::unique_ptr<MusicSelector> musicSelector;
    std::unique_ptr<ImageButton> heroineA;
    std::unique_ptr<ImageButton> heroineB;
    std::array<std::unique_ptr<ImageButton>, kTitleBlockIcons> blockIcons;
    std::unique_ptr<ImageButton> scoreHeader;
    std::unique_ptr<ImageButton> chainHeader;
    std::unique_ptr<ImageButton> levelHeader;
    std::array<std::unique_ptr<RankingEntry>, kTitleRankingRows> rankingEntries;
    int rankingState = kRankingHidden;
    int languageKeyHeld = 1;  // a key still held from the last scene switches nothing
    int keepKeyHeld = 1;      // likewise for the ranking's replay key
    int dailyKeyHeld = 1;
    // The pages over the title ("how to play", statistics, settings, keys); the menu waits under them.
    TitlePages pages;
    std::unique_ptr<ImageButton> statisticsButton;  // on the ranking; only where the statistics are kept
    // The settings page's small button beside the exit: only where the run keeps its settings.
    std::unique_ptr<ImageButton> settingsButton;
    // Made when the first notice comes, so a title without one loads nothing more.
    std::unique_ptr<TitleNotice> notice;

private:
    void OpenRanking();
    void ForEachSprite(const std::function<void(Sprite&)>& f) const;
    void CloseRanking();

    void UpdateDailyMark();

    int backgroundImage = -1;
    std::string dailyLine;  // what T plays, under the menu (cp932)
    std::string dailyMark;  // whether today's daily game is played, its score and the streak (cp932)
    int dailyMarkX = 0;
    int dailyMarkY = 0;
    int markFont = -1;  // measures the daily line
};

// The daily game under T, as the app has it from the score board.
enum DailyKind {
    kDailyUnranked = 0,  // no board, or no answer: the formula's seed, ranked nowhere
    kDailyAsking = 1,    // the board's answer is on its way: T waits for it
    kDailyRanked = 2,    // the board's seed of today, ranked on its daily board
};

// What the title keeps from one title scene to the next: the counters of
// PickTitleBlock, and the notice at the top (a refused replay,
// progress that cannot be saved) with the title frames it has left.
struct TitleMemory {
    int blockRotor = 0;
    int blockRotorStarted = 0;
    int specialBlockCounter = 0;
    std::string noticeText;  // cp932
    int noticeFrames = 0;
    bool startDaily = false;  // the daily game starts at the next title frame that can (zelm --daily, T)
    int dailyKind = kDailyUnranked;
    int dailySeed = 0;            // for kDailyRanked
    bool howToPlayAsked = false;  // the next title frame opens the "how to play" page
};

// The title opens its "how to play" page at its next frame (the very first
// start does).
void AskHowToPlay(RunState& run);

// Shows a notice on the title for frames frames.
void ShowTitleNotice(RunState& run, const std::string& cp932Text, int frames);
constexpr int kTitleNoticeFrames = 200;  // five seconds

// Block picture number for the next title icon; advances the counters.
int PickTitleBlock(RunState& run);
