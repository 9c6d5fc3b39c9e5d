#include "scenes/BindingsPage.h"

#include <cstdio>
#include <iterator>

#include "core/ResourceCache.h"
#include "core/InputState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"

// The names are the page's own: the unity build puts the scenes in one unit.
namespace {

// Two columns of twelve rows on the page's card over the title (the picture's
// sizes: assets/pictures/bindings.py).
constexpr int kPageRowsPerColumn = 12;
constexpr int kPageColumnX[2] = {20, 322};
constexpr int kPageColumnWidth = 298;
constexpr int kPageRowsTop = 52;
constexpr int kPageRowHeight = 24;
constexpr int kPageInputsX = 150;  // from the row's left: where its keys start
constexpr int kPageHintY = 346;
constexpr int kPageStatusY = 378;
constexpr int kPageButtonsY = 420;
constexpr int kPageButtonHeight = 36;
// As the settings page's: the names larger than the values.
constexpr int kPageLabelFontSize = 15;
constexpr int kPageValueFontSize = 13;
constexpr int kPageClosedAfter = 6;  // frames: the press that opened the page does nothing here

constexpr unsigned kBindingsInk = MakeColor(74, 36, 16);
constexpr unsigned kPageChangedInk = MakeColor(168, 48, 24);

constexpr const char* kPagePicture = "bindings.dat";
constexpr const char* kPagePictures[] = {"bindings_row.dat",      "bindings_row_on.dat",      "bindings_row_wait.dat",
                                         "bindings_defaults.dat", "bindings_defaults_on.dat", "bindings_close.dat",
                                         "bindings_close_on.dat"};
enum PagePicture { kRowPlate, kRowLit, kRowWaiting, kDefaults, kDefaultsLit, kClose, kCloseLit };

constexpr int kPageDefaultsTarget = kActionCount;
constexpr int kPageCloseTarget = kActionCount + 1;

bool InsidePlace(const SteeringTarget& t, int x, int y) {
    return x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
}

// The key's name as the row shows it: the keypad's keys shortened.
std::string ShownName(BoundInput input) {
    std::string name = InputName(input);
    if (input.pad) return std::string("pad ").append(name, name.find(':') + 1);
    if (name.rfind("Keypad", 0) == 0) return std::string("KP ").append(name, 6);
    return name;
}

std::string ShownInputs(const std::vector<BoundInput>& inputs) {
    std::string keys, pads;
    for (const BoundInput& input : inputs) {
        std::string& list = input.pad ? pads : keys;
        if (!list.empty()) list += ", ";
        list += ShownName(input);
    }
    if (keys.empty()) return pads.empty() ? "-" : pads;
    return pads.empty() ? keys : keys + " / " + pads;
}

}  // namespace

BindingsPage::BindingsPage(RunState& run) : run(&run), inFile(run.platform->GetBindings()) {
    page = run.cache->Hold(kPagePicture, kImage);
    for (size_t i = 0; i < std::size(kPagePictures); ++i) pictures[i] = run.cache->Hold(kPagePictures[i], kImage);
    labelFont = run.platform->CreateFontToHandle(nullptr, kPageLabelFontSize, -1, -1, -1, -1, 0);
    font = run.platform->CreateFontToHandle(nullptr, kPageValueFontSize, -1, -1, -1, -1, 0);
}

BindingsPage::~BindingsPage() {
    if (!run->platform) return;
    run->platform->CaptureInput(0);
    if (run->cache) {
        run->cache->Unhold(kPagePicture, kImage);
        for (const char* name : kPagePictures) run->cache->Unhold(name, kImage);
    }
    run->platform->DeleteFont(labelFont);
    run->platform->DeleteFont(font);
}

SteeringTarget BindingsPage::RowPlace(Action action) {
    const int index = static_cast<int>(action);
    return {kPageColumnX[index / kPageRowsPerColumn], kPageRowsTop + (index % kPageRowsPerColumn) * kPageRowHeight,
            kPageColumnWidth, kPageRowHeight - 2};
}
SteeringTarget BindingsPage::DefaultsButton() { return {150, kPageButtonsY, 180, kPageButtonHeight}; }
SteeringTarget BindingsPage::CloseButton() { return {350, kPageButtonsY, 140, kPageButtonHeight}; }

void BindingsPage::SteeringTargets(std::vector<SteeringTarget>& out) const {
    for (int a = 0; a < kActionCount; ++a) out.push_back(RowPlace(static_cast<Action>(a)));
    out.push_back(DefaultsButton());
    out.push_back(CloseButton());
}

// One call of Tr per label, so that each is a message with its own width.
std::string BindingsPage::ActionLabel(Action action) const {
    const Language& spoken = run->platform->GameLanguage();
    switch (action) {
        case Action::PointUp:
            // TRANSLATORS: an action on the bindings page: the pointer one place up; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("上へ");
        case Action::PointDown:
            // TRANSLATORS: an action on the bindings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("下へ");
        case Action::PointLeft:
            // TRANSLATORS: an action on the bindings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("左へ");
        case Action::PointRight:
            // TRANSLATORS: an action on the bindings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("右へ");
        case Action::TurnCounterClockwise:
            // TRANSLATORS: an action on the bindings page: the 2x2 group turns counter-clockwise; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("左回り");
        case Action::TurnClockwise:
            // TRANSLATORS: an action on the bindings page: the 2x2 group turns clockwise; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("右回り");
        case Action::Confirm:
            // TRANSLATORS: an action on the bindings page: press the button under the pointer; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("決定");
        case Action::Pause:
            // TRANSLATORS: an action on the bindings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("一時停止");
        case Action::Back:
            // TRANSLATORS: an action on the bindings page: back to the title (a game, a page, the story), or the
            // replay viewer from the start; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("タイトルへ戻る");
        case Action::Mute:
            // TRANSLATORS: an action on the bindings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("消音");
        case Action::Fullscreen:
            // TRANSLATORS: an action on the bindings page: fullscreen or a window; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("全画面");
        case Action::Language:
            // TRANSLATORS: an action on the bindings page: the title's key for the next language; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("言語");
        case Action::HowToPlay:
            // TRANSLATORS: an action on the bindings page: the title's "how to play" page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("遊び方");
        case Action::Daily:
            // TRANSLATORS: an action on the bindings page: the title's daily game; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("今日のゲーム");
        case Action::Keep:
            // TRANSLATORS: an action on the bindings page: on the ranking, the last game's replay to keep;
            // fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("リプレイを保存");
        case Action::Settings:
            // TRANSLATORS: an action on the bindings page: the title's settings page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("設定を開く");
        case Action::Statistics:
            // TRANSLATORS: an action on the bindings page: the title's statistics page; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("統計を開く");
        case Action::ViewerPause:
            // TRANSLATORS: an action on the bindings page: the replay viewer pauses or goes on; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：一時停止");
        case Action::ViewerStep:
            // TRANSLATORS: an action on the bindings page: the paused replay viewer shows one frame more;
            // fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：コマ送り");
        case Action::ViewerRewind:
            // TRANSLATORS: an action on the bindings page: the replay viewer 5 seconds back; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：5秒戻る");
        case Action::ViewerAhead:
            // TRANSLATORS: an action on the bindings page: the replay viewer 5 seconds ahead; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：5秒進む");
        case Action::ViewerHome:
            // TRANSLATORS: an action on the bindings page: the replay viewer to the start; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：最初へ");
        case Action::ViewerFaster:
            // TRANSLATORS: an action on the bindings page: the replay viewer one speed up; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：速く");
        case Action::ViewerSlower:
            // TRANSLATORS: an action on the bindings page: the replay viewer one speed down; fits in 150 pixels (measured at 16, drawn at 15)
            return spoken.Tr("再生：遅く");
    }
    return "";
}

bool BindingsPage::Update() {
    Platform& platform = *run->platform;
    const Language& spoken = platform.GameLanguage();
    ++frames;
    const bool escape = platform.IsKeyDown(kKeyEscape) == 1 && platform.IsWindowActive() == 1;
    const bool escapePressed = escape && !escapeHeld;
    escapeHeld = escape;
    int x = 0, y = 0;
    platform.GetMousePosition(&x, &y);
    hovered = -1;
    for (int a = 0; a < kActionCount; ++a)
        if (InsidePlace(RowPlace(static_cast<Action>(a)), x, y)) hovered = a;
    if (InsidePlace(DefaultsButton(), x, y)) hovered = kPageDefaultsTarget;
    if (InsidePlace(CloseButton(), x, y)) hovered = kPageCloseTarget;

    if (waiting >= 0) {
        BoundInput input;
        while (waiting >= 0 && platform.TakeCapturedInput(&input)) Choose(input);
        if (waiting >= 0 && (run->input->leftPressed || run->input->rightPressed)) {
            waiting = -1;
            platform.CaptureInput(0);
            // TRANSLATORS: the bindings page: waiting for a new key was stopped; fits in 700 pixels (measured at 16, drawn at 13)
            status = spoken.Tr("変更しませんでした。");
        }
        return true;
    }
    if (escapePressed) return false;
    if (frames <= kPageClosedAfter) return true;
    if (run->input->leftPressed) {
        if (hovered == kPageCloseTarget) return false;
        if (hovered == kPageDefaultsTarget) {
            Bindings now = platform.GetBindings();
            now.ResetAll();
            Changed(now);
            // TRANSLATORS: the bindings page: every action has its first keys again; fits in 700 pixels (measured at 16, drawn at 13)
            status = spoken.Tr("すべて初めのキーに戻しました。");
        } else if (hovered >= 0) {
            waiting = hovered;
            platform.CaptureInput(1);
            char text[256];
            // TRANSLATORS: the bindings page, waiting for a key; %s is the action; fits in 700 pixels (measured at 16, drawn at 13)
            std::snprintf(text, sizeof text,
                          spoken.Tr("「%s」の新しいキーかパッドのボタンを押してください（Escでやめる）").c_str(),
                          ActionLabel(static_cast<Action>(waiting)).c_str());
            status = text;
        }
    } else if (run->input->rightPressed && hovered >= 0 && hovered < kActionCount) {
        const Action action = static_cast<Action>(hovered);
        Bindings now = platform.GetBindings();
        now.Reset(action);
        Changed(now);
        char text[256];
        // TRANSLATORS: the bindings page: one action has its first keys again; %s is the action; fits in 700 pixels (measured at 16, drawn at 13)
        std::snprintf(text, sizeof text, spoken.Tr("「%s」を初めのキーに戻しました。").c_str(),
                      ActionLabel(action).c_str());
        status = text;
    }
    return true;
}

void BindingsPage::Choose(BoundInput input) {
    Platform& platform = *run->platform;
    const Language& spoken = platform.GameLanguage();
    const Action action = static_cast<Action>(waiting);
    waiting = -1;
    platform.CaptureInput(0);
    char text[256];
    if (!input.pad && input.code == kKeyEscape) {
        status = spoken.Tr("変更しませんでした。");
        return;
    }
    Bindings now = platform.GetBindings();
    const Bindings::Outcome outcome = now.Bind(action, input);
    const std::string name = ShownName(input);
    switch (outcome.verdict) {
        case Bindings::Verdict::Done:
            Changed(now);
            // TRANSLATORS: the bindings page: a new key taken; the action, then its keys; fits in 700 pixels (measured at 16, drawn at 13)
            std::snprintf(text, sizeof text, spoken.Tr("「%s」は %s になりました。").c_str(),
                          ActionLabel(action).c_str(), ShownInputs(now.Of(action)).c_str());
            break;
        case Bindings::Verdict::Taken:
            // TRANSLATORS: the bindings page refuses a key another action has; the key, then that action;
            // fits in 700 pixels (measured at 16, drawn at 13)
            std::snprintf(text, sizeof text, spoken.Tr("%s はもう「%s」に使われています。").c_str(), name.c_str(),
                          ActionLabel(outcome.holder).c_str());
            break;
        case Bindings::Verdict::Reserved:
            // TRANSLATORS: the bindings page refuses F11, which always switches fullscreen, and Escape, which
            // always goes back or pauses; fits in 700 pixels (measured at 16, drawn at 13)
            std::snprintf(text, sizeof text, "%s",
                          spoken.Tr("F11は全画面、Escは戻る・一時停止のキーで、ほかには使えません。").c_str());
            break;
        case Bindings::Verdict::SettingsNeedKey:
        case Bindings::Verdict::Unknown:
            // TRANSLATORS: the bindings page refuses a key the game has no name for; fits in 700 pixels (measured at 16, drawn at 13)
            std::snprintf(text, sizeof text, "%s", spoken.Tr("このキーは使えません。").c_str());
            break;
    }
    status = text;
}

// At once, and kept in zelm.ini.
void BindingsPage::Changed(const Bindings& now) {
    run->platform->SetBindings(now);
    if (!WriteKeyBindings(run->platform->GameFiles(), inFile, now))
        run->platform->WriteLog("zelm.ini: the key bindings could not be written");
}

void BindingsPage::Render(Canvas& canvas) const {
    const Language& spoken = run->platform->GameLanguage();
    const Bindings& bindings = run->platform->GetBindings();
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, page, 1);
    for (int a = 0; a < kActionCount; ++a) {
        const Action action = static_cast<Action>(a);
        const SteeringTarget row = RowPlace(action);
        canvas.DrawImage(row.x, row.y, pictures[a == waiting ? kRowWaiting : a == hovered ? kRowLit : kRowPlate], 1);
        const unsigned ink = bindings.IsDefault(action) ? kBindingsInk : kPageChangedInk;
        canvas.DrawTextWithFont(row.x + 6, row.y + 3, ActionLabel(action).c_str(), kBindingsInk, labelFont, 0);
        // TRANSLATORS: in a row of the bindings page while it waits for the new key; fits in 170 pixels (measured at 16, drawn at 13)
        const std::string inputs = a == waiting ? spoken.Tr("キーを押す…") : ShownInputs(bindings.Of(action));
        canvas.DrawTextWithFont(row.x + kPageInputsX, row.y + 5, inputs.c_str(), ink, font, 0);
    }
    // TRANSLATORS: under the bindings page's rows: a click chooses a row, a right click puts it back;
    // fits in 360 pixels (measured at 16, drawn at 13)
    const std::string hint = spoken.Tr("クリックで変更・右クリックで元に");
    canvas.DrawTextWithFont(320 - canvas.GetTextWidth(hint.c_str(), font) / 2, kPageHintY, hint.c_str(), kBindingsInk,
                            font, 0);
    canvas.DrawTextWithFont(30, kPageStatusY, status.c_str(), kBindingsInk, font, 0);
    const SteeringTarget defaults = DefaultsButton(), close = CloseButton();
    canvas.DrawImage(defaults.x, defaults.y, pictures[hovered == kPageDefaultsTarget ? kDefaultsLit : kDefaults], 1);
    canvas.DrawImage(close.x, close.y, pictures[hovered == kPageCloseTarget ? kCloseLit : kClose], 1);
}
