#include "scenes/TitlePages.h"

#include "core/DailySeed.h"
#include "core/PointerSteering.h"
#include "core/RunState.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "scenes/BindingsPage.h"
#include "scenes/HowToPlay.h"
#include "scenes/SettingsPage.h"
#include "scenes/StatisticsPage.h"

TitlePages::TitlePages(RunState& run) : run(&run) {}

TitlePages::~TitlePages() = default;

bool TitlePages::UpdateBindings(bool* closed) {
    Platform& platform = *run->platform;
    *closed = false;
    escapeClosedPage = escapeClosedPage && platform.IsKeyDown(kKeyEscape) == 1;
    if (!bindings) return false;
    if (!bindings->Update()) {
        bindings.reset();
        *closed = true;
        escapeClosedPage = platform.IsKeyDown(kKeyEscape) == 1;
        escapeKeyHeld = settingsKeyHeld = statisticsKeyHeld = 1;
        helpKeysHeld = ~0u;
        if (settingsPage) settingsPage->Resume();
        ++pagesOpened;
    }
    return true;
}

void TitlePages::ReadKeys(bool statisticsKept, bool settingsKept) {
    Platform& platform = *run->platform;
    const int active = platform.IsWindowActive() == 1;
    // H or F1 opens the page, and closes it again. Each key on its own: an H
    // pressed while F1 is still held is a press too.
    const unsigned helpKeys = active ? platform.ActionInputsDown(Action::HowToPlay) : 0;
    helpPressed = (helpKeys & ~helpKeysHeld) != 0;
    helpKeysHeld = helpKeys;
    // S, where the statistics are kept: the statistics page, and closes it again.
    const int sKey = active && statisticsKept && platform.IsActionDown(Action::Statistics) == 1;
    statisticsPressed = sKey && !statisticsKeyHeld;
    statisticsKeyHeld = sKey;
    // O opens the settings page and closes it again; Escape closes it (and
    // the how-to-play page over it) instead of ending the program.
    const int oKey = active && platform.IsActionDown(Action::Settings) == 1;
    settingsPressed = settingsKept && oKey && !settingsKeyHeld;
    settingsKeyHeld = oKey;
    const int escapeKey = active && platform.IsKeyDown(kKeyEscape) == 1;
    escapePressed = escapeKey && !escapeKeyHeld;
    escapeKeyHeld = escapeKey;
    escapeDown = escapeKey != 0;
    if (!escapeKey) escapeClosedPage = false;
}

bool TitlePages::Update(bool settingsButtonPressed, bool* howToPlayAsked) {
    if (UpdateStatistics()) return true;
    if (howToPlay) {
        // The menu waits under the page: a click there closes the page only.
        const bool escapeCloses = settingsPage && escapePressed;
        if (helpPressed || escapeCloses || !howToPlay->Update()) {
            howToPlay.reset();
            // Back to the settings page's targets; the title's own are as they were.
            if (settingsPage) {
                settingsPage->Resume();
                ++pagesOpened;
            }
        }
        return true;
    }
    if (settingsPage) {
        const SettingsPage::Outcome outcome = settingsPage->Update(escapePressed || settingsPressed);
        if (outcome == SettingsPage::kHowToPlay) {
            howToPlay = std::make_unique<HowToPlayPage>(*run);
            ++pagesOpened;
        }
        if (outcome == SettingsPage::kBindings) {
            bindings = std::make_unique<BindingsPage>(*run);
            ++pagesOpened;
        }
        if (outcome == SettingsPage::kClosed) {
            settingsPage.reset();
            ++pagesOpened;
            escapeClosedPage = escapeDown;
        }
        return true;
    }
    if (settingsPressed || settingsButtonPressed) {
        settingsPage = std::make_unique<SettingsPage>(*run);
        ++pagesOpened;
        return true;
    }
    if (helpPressed || *howToPlayAsked) {
        *howToPlayAsked = false;
        howToPlay = std::make_unique<HowToPlayPage>(*run);
        return true;
    }
    return false;
}

void TitlePages::OpenStatistics() {
    statisticsPage = std::make_unique<StatisticsPage>(*run, static_cast<int32_t>(TodaysUtcDay()));
}

// The page while it is open, and the keys and click that closed it while
// they are held; true while the menu waits.
bool TitlePages::UpdateStatistics() {
    Platform& platform = *run->platform;
    if (escapeHeldFromPage && platform.IsKeyDown(kKeyEscape) != 1) escapeHeldFromPage = false;
    if (clickHeldFromPage && platform.GetMouseButtons() == 0) clickHeldFromPage = false;
    if (statisticsPage) {
        if (statisticsPressed || !statisticsPage->Update()) {
            statisticsPage.reset();
            escapeHeldFromPage = platform.IsKeyDown(kKeyEscape) == 1;
            clickHeldFromPage = platform.GetMouseButtons() != 0;
        }
        return true;
    }
    if (statisticsPressed && !howToPlay) {
        OpenStatistics();
        return true;
    }
    return false;
}

bool TitlePages::HandlesEscape() const {
    return statisticsPage || settingsPage || bindings || escapeHeldFromPage || escapeClosedPage;
}

void TitlePages::Render(Canvas& canvas) const {
    if (settingsPage) settingsPage->Render(canvas);
    if (howToPlay) howToPlay->Render(canvas);
    if (statisticsPage) statisticsPage->Render(canvas);
    if (bindings) bindings->Render(canvas);
}

bool TitlePages::TopTargets(std::vector<SteeringTarget>& out) const {
    if (bindings)
        bindings->SteeringTargets(out);
    else if (statisticsPage)
        statisticsPage->SteeringTargets(out);
    return bindings || statisticsPage;
}

bool TitlePages::MenuTargets(std::vector<SteeringTarget>& out) const {
    if (howToPlay) return true;
    if (settingsPage) settingsPage->SteeringTargets(out);
    return settingsPage != nullptr;
}

void TitlePages::SteerAside(int target, int step) {
    if (settingsPage && !howToPlay && !bindings) settingsPage->SteerAside(target, step);
}
