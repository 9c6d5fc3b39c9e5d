// The first scene: menu, music, ranking, progress pictures, dropped replays.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/Scene.h"

class ImageButton;
class MusicSelector;
class RankingEntry;

constexpr int kTitleBlockIcons = 11;
constexpr int kTitleRankingRows = 6;

enum RankingState { kRankingHidden = 0, kRankingDropping = 1, kRankingShown = 2 };

class TitleScene : public Scene {
public:
    TitleScene();
    ~TitleScene() override;
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    int Initialize() override;
    int Update() override;
    int Draw() override;
    void SteeringTargets(std::vector<SteeringTarget>& out) override;
    // Place and picture variant of heroine which (0 or 1) after count finished games.
    virtual int HeroinePosition(int which, int* x, int* y, int* variant, int count);
    virtual int PlaceHeroines(int count);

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

private:
    void OpenRanking();
    void CloseRanking();
};

// A one-line notice across the top of the title for frames frames (a refused
// replay, progress that cannot be saved); it carries on in the next title scene.
void ShowTitleNotice(const std::string& cp932Text, int frames);
constexpr int kTitleNoticeFrames = 200;  // five seconds

// Block picture number for the next title icon; advances the two counters below.
int PickTitleBlock();
// The two counters of PickTitleBlock live for the whole program run, across title scenes.
// Tests put them back to the state of a fresh run.
void ResetTitleMemory();
