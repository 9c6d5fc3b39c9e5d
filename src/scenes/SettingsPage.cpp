#include "scenes/SettingsPage.h"

#include <cstdio>

#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "objects/ImageButton.h"
#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kSettingsPicture = "settings.dat";
constexpr struct {
    int ControlPictures::*field;
    const char* name;
} kSettingsPictures[] = {
    {&ControlPictures::row, "settings_row.dat"},
    {&ControlPictures::rowLit, "settings_row_on.dat"},
    {&ControlPictures::track, "settings_track.dat"},
    {&ControlPictures::trackFill, "settings_track_fill.dat"},
    {&ControlPictures::knob, "settings_knob.dat"},
    {&ControlPictures::knobLit, "settings_knob_on.dat"},
    {&ControlPictures::switchOn, "settings_switch_on.dat"},
    {&ControlPictures::switchOff, "settings_switch_off.dat"},
    {&ControlPictures::choice, "settings_choice.dat"},
    {&ControlPictures::button, "settings_howto.dat"},
    {&ControlPictures::buttonLit, "settings_howto_on.dat"},
    {&ControlPictures::keysButton, "settings_keys.dat"},
    {&ControlPictures::keysButtonLit, "settings_keys_on.dat"},
};

constexpr int kSettingsFirstRowTop = 56;
constexpr int kSettingsRowStep = 40;   // ten rows fit: the tenth is the keys' and buttons'
constexpr int kEffectsSoundEvery = 4;  // frames between two sounds of a moving effects slider
constexpr const char* kEffectsSound = "decide1.wav";

}  // namespace

SettingsPage::SettingsPage(RunState& run) : run(&run) {
    page = run.cache->Hold(kSettingsPicture, kImage);
    for (const auto& p : kSettingsPictures) pictures.*p.field = run.cache->Hold(p.name, kImage);
    closeButton = std::make_unique<ImageButton>(run);
    // Left of the corner where the muted mark shows.
    closeButton->Setup(498, 8, "settings_close.dat", "settings_close_on.dat", 1.0);
    labelFont = run.platform->CreateFontToHandle(nullptr, 17, -1, -1, -1, -1, 0);
    valueFont = run.platform->CreateFontToHandle(nullptr, 15, -1, -1, -1, -1, 0);
    settings = run.Memory<SettingsKeeper>().current();
    windowChoice = run.Memory<SettingsKeeper>().windowChoice;
    windowed = run.platform->IsWindowMode();
    MakeWords();
}

SettingsPage::~SettingsPage() {
    // Closed (or left for a game) while a knob is held: the volume it has is kept.
    if (dragging >= 0 && run->Memory<SettingsKeeper>().Kept()) Keep();
    if (run->cache) {
        run->cache->Unhold(kSettingsPicture, kImage);
        for (const auto& p : kSettingsPictures) run->cache->Unhold(p.name, kImage);
    }
    run->platform->DeleteFont(labelFont);
    run->platform->DeleteFont(valueFont);
}

int SettingsPage::RowTop(int row) { return kSettingsFirstRowTop + kSettingsRowStep * row; }

bool SettingsPage::Shows(SettingRow row) const { return row != SettingRow::Window || windowChoice; }

std::vector<SettingRow> SettingsPage::VisibleRows() const {
    std::vector<SettingRow> rows;
    for (int i = 0; i < kSettingRows; ++i)
        if (Shows(static_cast<SettingRow>(i))) rows.push_back(static_cast<SettingRow>(i));
    return rows;
}

ControlKind SettingsPage::KindOf(SettingRow row) const {
    switch (row) {
        case SettingRow::Music:
        case SettingRow::Effects:
            return ControlKind::Slider;
        case SettingRow::Window:
        case SettingRow::Scaling:
        case SettingRow::Language:
            return ControlKind::Choice;
        case SettingRow::HowToPlay:
        case SettingRow::Keys:
            return ControlKind::Button;
        default:
            return ControlKind::Switch;
    }
}

// One call of Tr per label, each a message of its own with the room it has.
void SettingsPage::MakeWords() {
    const Language& spoken = run->platform->GameLanguage();
    language = spoken.Code();
    labels = {
        // TRANSLATORS: the settings page: the music's volume; fits in 270 pixels (drawn at 17)
        spoken.Tr("音楽の音量"),
        // TRANSLATORS: the settings page: the sound effects' volume; fits in 270 pixels (drawn at 17)
        spoken.Tr("効果音の音量"),
        // TRANSLATORS: the settings page: every sound off (as the key M); fits in 270 pixels (drawn at 17)
        spoken.Tr("消音（M）"),
        // TRANSLATORS: the settings page: fullscreen or a window (as F11); fits in 270 pixels (drawn at 17)
        spoken.Tr("画面（F11）"),
        // TRANSLATORS: the settings page: how fullscreen enlarges the picture; fits in 270 pixels (drawn at 17)
        spoken.Tr("全画面の拡大"),
        // TRANSLATORS: the settings page: the game's language (as the key L); fits in 270 pixels (drawn at 17)
        spoken.Tr("言語（L）"),
        // TRANSLATORS: the settings page: a game pauses when the player leaves its window; fits in 270 pixels
        // (drawn at 17)
        spoken.Tr("ウィンドウを離れたら一時停止"),
        // TRANSLATORS: the settings page: no flashes, fewer particles, a fade for the game over's rain; fits in
        // 270 pixels (drawn at 17)
        spoken.Tr("ひかえめな演出"),
        // TRANSLATORS: the settings page: opens the "how to play" page again; fits in 270 pixels (drawn at 17)
        spoken.Tr("遊び方をもう一度"),
        // TRANSLATORS: the settings page: opens the page where keys and pad buttons are bound; fits in 270 pixels
        // (drawn at 17)
        spoken.Tr("キーとパッドのボタン"),
    };
}

std::string SettingsPage::ValueWords(SettingRow row) const {
    const Language& spoken = run->platform->GameLanguage();
    const PlayerOptions& o = settings.options;
    const auto onOff = [&spoken](int on) {
        if (on) {
            // TRANSLATORS: the settings page: beside a switch that is on; fits in 60 pixels (drawn at 15)
            return spoken.Tr("オン");
        }
        // TRANSLATORS: the settings page: beside a switch that is off; fits in 60 pixels (drawn at 15)
        return spoken.Tr("オフ");
    };
    char percent[16];
    switch (row) {
        case SettingRow::Music:
        case SettingRow::Effects:
            std::snprintf(percent, sizeof percent, "%d%%", row == SettingRow::Music ? o.musicVolume : o.effectsVolume);
            return percent;
        case SettingRow::Mute:
            return onOff(o.muted);
        case SettingRow::Window:
            if (windowed) {
                // TRANSLATORS: the settings page: the game in a window; fits in 160 pixels (drawn at 15)
                return spoken.Tr("ウィンドウ");
            }
            // TRANSLATORS: the settings page: the game fills the screen; fits in 160 pixels (drawn at 15)
            return spoken.Tr("全画面");
        case SettingRow::Scaling:
            if (o.sharpFullscreen) {
                // TRANSLATORS: the settings page: fullscreen at whole-number scales only; fits in 160 pixels (drawn
                // at 15)
                return spoken.Tr("くっきり（整数倍）");
            }
            // TRANSLATORS: the settings page: fullscreen as large as it goes, smoothed; fits in 160 pixels (drawn at
            // 15)
            return spoken.Tr("なめらか");
        case SettingRow::Language:
            // Each language by its own name, whichever is spoken.
            if (language == "ja") return run->platform->System().Utf8ToCp932("日本語");
            if (language == "en") return "English";
            return language;
        case SettingRow::PauseOnFocusLoss:
            return onOff(settings.pauseOnFocusLoss);
        case SettingRow::Gentle:
            return onOff(settings.gentleEffects);
        case SettingRow::HowToPlay:
        case SettingRow::Keys:
            break;
    }
    return "";
}

void SettingsPage::SteeringTargets(std::vector<SteeringTarget>& out) const {
    const std::vector<SettingRow> rows = VisibleRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlKind kind = KindOf(rows[i]);
        const ControlBox box = BoxOf(kind, RowTop(static_cast<int>(i)));
        out.push_back({box.x, box.y, box.w, box.h, kind != ControlKind::Button});
    }
    out.push_back(
        {(int)closeButton->homeX, (int)closeButton->homeY, closeButton->GetWidth(), closeButton->GetHeight()});
}

void SettingsPage::Keep() { run->Memory<SettingsKeeper>().keep(settings); }

// The effects are heard as their slider moves; the music plays on anyway.
void SettingsPage::Hear(int effectsBefore) {
    if (settings.options.effectsVolume == effectsBefore || frames - effectsSoundAt < kEffectsSoundEvery) return;
    effectsSoundAt = frames;
    run->platform->PlaySoundEffect(run->cache->Get(kEffectsSound, kSound), 1, 1);
}

SettingsPage::Outcome SettingsPage::Change(SettingRow row, int step) {
    Platform& platform = *run->platform;
    PlayerOptions& o = settings.options;
    const int effectsBefore = o.effectsVolume;
    switch (row) {
        case SettingRow::Music:
            o.musicVolume = SliderStepped(o.musicVolume, step);
            break;
        case SettingRow::Effects:
            o.effectsVolume = SliderStepped(o.effectsVolume, step);
            break;
        case SettingRow::Mute:
            o.muted = !o.muted;
            break;
        case SettingRow::Window:
            platform.ChangeWindowMode(platform.IsWindowMode() ? 0 : 1);
            windowed = platform.IsWindowMode();
            settings.fullscreen = windowed ? 0 : 1;
            o = platform.GetPlayerOptions();  // the window's size as it was left
            break;
        case SettingRow::Scaling:
            o.sharpFullscreen = !o.sharpFullscreen;
            break;
        case SettingRow::Language: {
            // Round the installed languages, either way; the language's handler writes the choice.
            const size_t count = InstalledLanguages(platform.GameFiles()).size();
            for (size_t i = 0; i < (step < 0 && count > 1 ? count - 1 : 1); ++i) platform.SwitchLanguage();
            MakeWords();
            return kOpen;
        }
        case SettingRow::PauseOnFocusLoss:
            settings.pauseOnFocusLoss = !settings.pauseOnFocusLoss;
            break;
        case SettingRow::Gentle:
            settings.gentleEffects = !settings.gentleEffects;
            run->flags.gentleEffects = settings.gentleEffects != 0;
            break;
        case SettingRow::HowToPlay:
            return kHowToPlay;
        case SettingRow::Keys:
            return kBindings;
    }
    platform.SetPlayerOptions(o);
    Hear(effectsBefore);
    Keep();
    return kOpen;
}

void SettingsPage::Resume() { backHeld = 1; }

SettingsPage::Outcome SettingsPage::Update(bool closeAsked) {
    Platform& platform = *run->platform;
    if (language != platform.GameLanguage().Code()) MakeWords();
    ++frames;
    // F11 and M change the settings under the page too.
    if (dragging < 0) settings = run->Memory<SettingsKeeper>().current();
    windowed = platform.IsWindowMode();

    const bool active = platform.IsWindowActive() == 1;
    const int back = active && platform.IsActionDown(Action::Back) == 1;  // R, the pad's Back
    const bool backPressed = back && !backHeld;
    backHeld = back;
    if (closeAsked || backPressed) return kClosed;

    const std::vector<SettingRow> rows = VisibleRows();
    Outcome outcome = kOpen;
    for (const auto& [target, step] : asideSteps)
        if (target >= 0 && target < static_cast<int>(rows.size()) && outcome == kOpen)
            outcome = Change(rows[static_cast<size_t>(target)], step);
    asideSteps.clear();

    const InputState& input = *run->input;
    closeButton->Update();
    litRow = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int top = RowTop(static_cast<int>(i));
        if (input.mouseX >= kRowPlateX && input.mouseX < kRowPlateX + kRowPlateW && input.mouseY >= top &&
            input.mouseY < top + kRowPlateH)
            litRow = static_cast<int>(i);
    }
    if (dragging >= 0) {
        PlayerOptions& o = settings.options;
        const int effectsBefore = o.effectsVolume;
        (rows[static_cast<size_t>(dragging)] == SettingRow::Music ? o.musicVolume : o.effectsVolume) =
            SliderValueAt(input.mouseX);
        platform.SetPlayerOptions(o);
        Hear(effectsBefore);
        // Written once, where the knob is let go.
        if ((platform.GetMouseButtons() & 1) == 0) {
            dragging = -1;
            Keep();
        }
        return outcome;
    }
    // The press that opened the page (or closed the how-to-play page over it)
    // came in a frame before this one: every press here is a new one.
    if (outcome != kOpen) return outcome;
    if (input.rightPressed) return kClosed;  // the pad's B, as the how-to-play page closes
    if (closeButton->pressed) return kClosed;
    if (!input.leftPressed || litRow < 0) return kOpen;
    const SettingRow row = rows[static_cast<size_t>(litRow)];
    const ControlKind kind = KindOf(row);
    const ControlBox box = BoxOf(kind, RowTop(litRow));
    if (!box.Holds(input.mouseX, input.mouseY)) return kOpen;
    // Steering's press is a click at the control's centre: it steps a choice
    // onwards and leaves a slider alone (Left and Right move it).
    const bool steered = platform.HasVirtualPointer() == 1;
    switch (kind) {
        case ControlKind::Slider:
            if (!steered) dragging = litRow;
            return kOpen;
        case ControlKind::Choice:
            return Change(row, steered || input.mouseX >= box.x + box.w / 2 ? 1 : -1);
        default:
            return Change(row, 0);
    }
}

void SettingsPage::Render(Canvas& canvas) const {
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, page, 1);
    const std::vector<SettingRow> rows = VisibleRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        RowLook look;
        look.y = RowTop(static_cast<int>(i));
        look.kind = KindOf(rows[i]);
        look.label = labels[static_cast<size_t>(rows[i])];
        look.value = ValueWords(rows[i]);
        const PlayerOptions& o = settings.options;
        switch (rows[i]) {
            case SettingRow::Music:
                look.number = o.musicVolume;
                break;
            case SettingRow::Effects:
                look.number = o.effectsVolume;
                break;
            case SettingRow::Mute:
                look.number = o.muted;
                break;
            case SettingRow::PauseOnFocusLoss:
                look.number = settings.pauseOnFocusLoss;
                break;
            case SettingRow::Gentle:
                look.number = settings.gentleEffects;
                break;
            case SettingRow::HowToPlay:
                look.button = pictures.button;
                look.buttonLit = pictures.buttonLit;
                break;
            case SettingRow::Keys:
                look.button = pictures.keysButton;
                look.buttonLit = pictures.keysButtonLit;
                break;
            default:
                break;
        }
        look.lit = static_cast<int>(i) == litRow || static_cast<int>(i) == dragging;
        DrawRow(canvas, pictures, look, valueFont, labelFont);
    }
    closeButton->Render(canvas);
}
