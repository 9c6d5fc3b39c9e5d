// The player's statistics page over the title: the numbers and the daily
// calendar on one tab, the plots of scores, levels and chains on the other.
// The title opens it with S and from its ranking, only where the statistics
// are kept (the game's window).
#pragma once

class Canvas;

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DeepPtr.h"
#include "core/PointerSteering.h"
#include "scenes/StatisticsPlots.h"

class ImageButton;
class RunState;

constexpr int kStatisticsPageActions = 4;

class StatisticsPage {
public:
    // today: the UTC day the calendar and the streak end on.
    StatisticsPage(RunState& run, int32_t today);
    ~StatisticsPage();
    StatisticsPage(const StatisticsPage&) = delete;
    StatisticsPage& operator=(const StatisticsPage&) = delete;

    // The frame's logic while open; 0 when it closes: the close button, a
    // right click, the clockwise turn's keys (X, the pad's B), Escape or Back
    // (R, the pad's Back). Left and right (by default the arrows, A, D, the
    // pad's d-pad) and the tab buttons switch tabs. Keys are read by the
    // player's bindings.
    int Update();
    void Render(Canvas& canvas) const;
    // The tabs, then the close button; the tabs flank the heading so that
    // left and right move the pointer the way they switch the tab.
    void SteeringTargets(std::vector<SteeringTarget>& out) const;

    int Tab() const { return tab; }       // 0 numbers and calendar, 1 plots
    bool Empty() const { return empty; }  // no game finished yet: the friendly page, no tabs

private:
    void Layout();
    void ShowTab(int which);

    DeepPtr<RunState> run;  // as const in Render
    int32_t today = 0;
    int tab = 0;
    std::unique_ptr<ImageButton> tabButtons[2];
    std::unique_ptr<ImageButton> closeButton;
    int card = -1;
    int heroine = -1;
    int smallFont = -1;
    int bodyFont = -1;
    int headingFont = -1;
    int bigFont = -1;      // the empty page's heading
    std::string language;  // of the laid out texts: L on the title may switch it
    int32_t gamesLaidOut = -1;
    bool empty = true;
    std::vector<PlotBox> panels;  // of the tab shown
    Plot drawn;                   // the tab's numbers, plots and words
    // Keys held when the page opened act only once released: Escape, and each
    // input of Back, the clockwise turn (X, the pad's B), left and right.
    bool escapeHeld = false;
    unsigned held[kStatisticsPageActions] = {};
};
