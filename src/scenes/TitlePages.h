// The pages over the title: "how to play", the statistics, the settings and,
// over those, the keys and pad buttons. Which is open, the keys that open and
// close them (each acting only once pressed anew), and the Escape or click
// that closed one while it is still held. The title moves its sprites and
// draws its menu under them; while a page is open the menu waits.
#pragma once

#include <memory>
#include <vector>

#include "core/DeepPtr.h"

class BindingsPage;
class Canvas;
class HowToPlayPage;
class RunState;
class SettingsPage;
class StatisticsPage;
struct SteeringTarget;

class TitlePages {
public:
    explicit TitlePages(RunState& run);
    ~TitlePages();
    TitlePages(const TitlePages&) = delete;
    TitlePages& operator=(const TitlePages&) = delete;

    // First in the title's frame: the bindings page takes the frame and every
    // key while it is open; true then. closed: it closed in this frame, and
    // the title's own keys count as held until let go.
    bool UpdateBindings(bool* closed);
    // The pages' keys of this frame, before anything opens: S only with the
    // statistics kept, O only with the settings kept.
    void ReadKeys(bool statisticsKept, bool settingsKept);
    // After the title's sprites moved: the open page's frame, or the one
    // opened now (the gear's press, or "how to play" asked for). True when a
    // page has the frame: the menu waits.
    bool Update(bool settingsButtonPressed, bool* howToPlayAsked);
    void OpenStatistics();

    // A page the title's daily key and menu wait under (the statistics, the
    // settings, "how to play").
    bool MenuWaits() const { return howToPlay || statisticsPage || settingsPage; }
    bool HandlesEscape() const;
    bool ClickHeldFromPage() const { return clickHeldFromPage; }
    // Pages opened and closed: each shows other steering targets.
    long long Opened() const { return pagesOpened; }

    void Render(Canvas& canvas) const;
    // The bindings or the statistics page's targets, over everything: true
    // when one of them is open.
    bool TopTargets(std::vector<SteeringTarget>& out) const;
    // Under the ranking's: the settings page's, or none for "how to play";
    // true when either is open.
    bool MenuTargets(std::vector<SteeringTarget>& out) const;
    void SteerAside(int target, int step);

    // Public like the title's sprites: tests read which page is open.
    std::unique_ptr<HowToPlayPage> howToPlay;
    // Only where the statistics are kept (S, or the ranking's button).
    std::unique_ptr<StatisticsPage> statisticsPage;
    // Over the settings page, from its last row.
    std::unique_ptr<BindingsPage> bindings;
    // Only where the run keeps its settings (O, or the gear).
    std::unique_ptr<SettingsPage> settingsPage;

private:
    bool UpdateStatistics();

    DeepPtr<RunState> run;
    // Held from the last scene (or from a page), a key opens nothing.
    unsigned helpKeysHeld = ~0u;  // H and F1, each on its own
    int statisticsKeyHeld = 1;
    int settingsKeyHeld = 1;
    int escapeKeyHeld = 1;
    // This frame's presses (ReadKeys).
    bool helpPressed = false;
    bool statisticsPressed = false;
    bool settingsPressed = false;
    bool escapePressed = false;
    bool escapeDown = false;
    bool escapeClosedPage = false;    // Escape closed the page and is still held: it ends nothing
    bool escapeHeldFromPage = false;  // the Escape that closed the statistics page is still down
    bool clickHeldFromPage = false;   // likewise the click: the ranking under the page stays
    long long pagesOpened = 0;
};
