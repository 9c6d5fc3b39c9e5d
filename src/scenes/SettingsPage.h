// The settings page over the title: the volumes as sliders, mute, fullscreen
// or a window, smooth or sharp scaling, the language, pausing when the window
// loses the focus, gentler effects, "how to play" again and the keys' and
// buttons' page. Played with the
// mouse (drag a slider, click the rest), the keyboard and a pad (steering
// points at each control; Left and Right move a slider or flip a choice).
// Each change takes effect at once and is kept by the run's SettingsKeeper,
// which writes zelm.ini. Nothing of it is game input: the title records no
// replay.
#pragma once

class Canvas;

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DeepPtr.h"
#include "core/Settings.h"
#include "scenes/SettingsWidgets.h"

class RunState;
class ImageButton;
struct SteeringTarget;

// The rows, top to bottom.
enum class SettingRow { Music, Effects, Mute, Window, Scaling, Language, PauseOnFocusLoss, Gentle, HowToPlay, Keys };
constexpr int kSettingRows = 10;

class SettingsPage {
public:
    explicit SettingsPage(RunState& run);
    ~SettingsPage();
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    enum Outcome { kClosed = 0, kOpen = 1, kHowToPlay = 2, kBindings = 3 };
    // The frame's logic while the page is open: kClosed when Escape, the pad's
    // B or Back, a right click or the close button closes it; kHowToPlay when
    // its button asks for that page; kBindings for the keys' and buttons' page.
    // closeAsked: the title's Escape or O.
    Outcome Update(bool closeAsked);
    // Back from the how-to-play page opened over this one: a key still held
    // from it (R) acts on nothing.
    void Resume();
    // Draws only.
    void Render(Canvas& canvas) const;
    // Every control in row order, then the close button.
    void SteeringTargets(std::vector<SteeringTarget>& out) const;
    // Left or Right on a steering target (SteeringTarget::aside): done at the next Update.
    void SteerAside(int target, int step) { asideSteps.emplace_back(target, step); }

    // The row's top on the screen, and which row (if any) the pointer is over.
    static int RowTop(int row);
    bool Shows(SettingRow row) const;
    // The words of the row's value as drawn (cp932), for the tests.
    std::string ValueWords(SettingRow row) const;
    const PlayerSettings& Settings() const { return settings; }

private:
    ControlKind KindOf(SettingRow row) const;
    std::vector<SettingRow> VisibleRows() const;
    // A click (step 0) or a step of Left or Right on the row.
    Outcome Change(SettingRow row, int step);
    void Keep();
    void Hear(int effectsBefore);
    void MakeWords();

    DeepPtr<RunState> run;  // as const in Render
    PlayerSettings settings;
    ControlPictures pictures;
    int page = -1;
    std::unique_ptr<ImageButton> closeButton;
    int labelFont = -1;
    int valueFont = -1;
    int frames = 0;
    int dragging = -1;  // the slider's row held by the mouse, -1 for none
    int litRow = -1;
    bool windowChoice = true;
    int windowed = 0;  // IsWindowMode as of the last update
    int backHeld = 1;  // Back (R, the pad's Back) still held from the title or the how-to-play page closes nothing
    int effectsSoundAt = -100;  // the frame an effects slider last sounded
    std::vector<std::pair<int, int>> asideSteps;
    std::string language;  // the words' language: L may switch it
    std::vector<std::string> labels;
};
