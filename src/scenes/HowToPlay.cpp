#include "scenes/HowToPlay.h"

#include <cstdio>
#include <initializer_list>

#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "platform/Bindings.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kPicture = "howto.dat";
// The rows of the page's picture (assets/pictures/guide.py keeps the same
// table): the top of each row and how many lines of words it has.
constexpr int kRowTops[] = {52, 122, 172, 242, 332, 382};
constexpr int kWordsX = 152;  // right of each row's picture; the card ends at 620
constexpr int kLineStep = 20;
constexpr int kFirstLine = 6;    // from the row's top
constexpr int kClosedAfter = 6;  // frames: the click that came with the page does not close it

// The names of an action's keys, or of its pad buttons, as the page lists
// them: joined by joiner, or the first alone when joiner is empty.
std::string NamesOf(const Bindings& bound, Action action, bool pads, const std::string& joiner) {
    std::string names;
    for (const BoundInput& input : bound.Of(action)) {
        if (input.pad != pads) continue;
        std::string name = InputName(input);
        if (pads && name.rfind("pad:", 0) == 0) name.erase(0, 4);
        if (!names.empty()) {
            if (joiner.empty()) break;  // the first name only
            names += joiner;
        }
        names += name;
    }
    return names.empty() ? "-" : names;
}

bool AllDefault(const Bindings& bound, std::initializer_list<Action> actions) {
    for (Action action : actions)
        if (!bound.IsDefault(action)) return false;
    return true;
}

// Up, down, left, right, counter-clockwise, clockwise: the line's six places,
// each with its first name only (the line has no room for more).
std::string SteeringLine(const std::string& cp932Format, const Bindings& bound, bool pads) {
    const std::string joiner;
    char text[512];
    std::snprintf(text, sizeof text, cp932Format.c_str(), NamesOf(bound, Action::PointUp, pads, joiner).c_str(),
                  NamesOf(bound, Action::PointDown, pads, joiner).c_str(),
                  NamesOf(bound, Action::PointLeft, pads, joiner).c_str(),
                  NamesOf(bound, Action::PointRight, pads, joiner).c_str(),
                  NamesOf(bound, Action::TurnCounterClockwise, pads, joiner).c_str(),
                  NamesOf(bound, Action::TurnClockwise, pads, joiner).c_str());
    return text;
}

}  // namespace

HowToPlayPage::HowToPlayPage(RunState& run) : run(&run) {
    image = run.cache->Hold(kPicture, kImage);
    MakeLines();
}

HowToPlayPage::~HowToPlayPage() {
    if (run->cache) run->cache->Unhold(kPicture, kImage);
}

// One call of Tr per line, so that each line is a message of its own with
// the width it has. The rules are the play scene's: keep them true to it.
void HowToPlayPage::MakeLines() {
    const Language& spoken = run->platform->GameLanguage();
    language = spoken.Code();
    lines.clear();
    const auto row = [this](int index, std::initializer_list<std::string> texts) {
        int y = kRowTops[index] + kFirstLine;
        for (const std::string& text : texts) {
            lines.push_back({kWordsX, y, text});
            y += kLineStep;
        }
    };
    row(0, {
               // TRANSLATORS: "how to play", the turn; one line, fits in 460 pixels
               spoken.Tr("2×2のブロックをクリックすると、4つまとめて回ります。"),
               // TRANSLATORS: "how to play", the turn; fits in 460 pixels
               spoken.Tr("左ボタンで左回り、右ボタンで右回りに回ります。"),
               // TRANSLATORS: "how to play": blocks turned into the empty row under the field drop out;
               // fits in 460 pixels
               spoken.Tr("いちばん下の空いた段へ回したブロックは落ちていきます。"),
           });
    row(1, {
               // TRANSLATORS: "how to play", a line of four; fits in 460 pixels
               spoken.Tr("同じ色のブロックが縦・横・斜めに4つ以上並ぶと消えます。"),
               // TRANSLATORS: "how to play": the score grows with the line's length and the level;
               // fits in 460 pixels
               spoken.Tr("長く並ぶほど、またレベルが高いほど得点が増えます。"),
           });
    row(2, {
               // TRANSLATORS: "how to play", the chain; fits in 460 pixels
               spoken.Tr("消えた後に落ちてきたブロックがまた並ぶと、連鎖です。"),
               // TRANSLATORS: "how to play": a line at every turn keeps the chain, a turn without one ends
               // it; fits in 460 pixels
               spoken.Tr("毎回消し続ければ連鎖は続き、消えない一手で途切れます。"),
               // TRANSLATORS: "how to play"; fits in 460 pixels
               spoken.Tr("連鎖が続くほど、1列の得点が大きくなります。"),
           });
    row(3, {
               // TRANSLATORS: "how to play", the gauges: the small one is cyan; fits in 460 pixels
               spoken.Tr("水色の小ゲージが空になると、メインゲージが減ります。"),
               // TRANSLATORS: "how to play", the gauges: the main one is orange; fits in 460 pixels
               spoken.Tr("メイン（オレンジ）が空になるとゲームオーバーです。"),
               // TRANSLATORS: "how to play", the gauges; fits in 460 pixels
               spoken.Tr("ブロックを消すたびに、小ゲージは満タンに戻ります。"),
               // TRANSLATORS: "how to play": a line made by the first turn after the last line, or by
               // falling blocks, adds time to the main gauge; fits in 460 pixels
               spoken.Tr("消した次の一手や連鎖で消すと、メインが少し回復します。"),
           });
    row(4, {
               // TRANSLATORS: "how to play", the grey blocks; fits in 460 pixels
               spoken.Tr("×印の灰色ブロックは、並べても消えません。"),
               // TRANSLATORS: "how to play", the grey blocks; fits in 460 pixels
               spoken.Tr("いちばん下の空いた段へ回して、外へ落としましょう。"),
           });
    // The keys as the player bound them; with the first keys, the lines as they always read.
    const Bindings& bound = run->platform->GetBindings();
    // TRANSLATORS: "how to play": between two names of keys or pad buttons of one action
    const std::string joiner = spoken.Tr("・");
    const bool steeringAsFirst =
        AllDefault(bound, {Action::PointUp, Action::PointDown, Action::PointLeft, Action::PointRight,
                           Action::TurnCounterClockwise, Action::TurnClockwise, Action::Confirm});
    // TRANSLATORS: "how to play", the keys; fits in 460 pixels
    std::string keys = spoken.Tr("キー：矢印かWASDで選び、Z・J・Enterで左回り、X・Kで右回り");
    // TRANSLATORS: "how to play", the game pad's buttons; fits in 460 pixels
    std::string pad = spoken.Tr("パッド：十字キーかスティックで選び、Aで左回り、Bで右回り");
    // TRANSLATORS: "how to play", the keys (Start and Back are the pad's); fits in 460 pixels
    std::string others = spoken.Tr("P・Start：一時停止　R・Back：タイトル　M：消音");
    if (!steeringAsFirst) {
        // TRANSLATORS: "how to play", the keys the player bound: up, down, left, right, then the turns
        // counter-clockwise and clockwise; each %s is a key's name or names; fits in 460 pixels
        keys = SteeringLine(spoken.Tr("キー：↑%s ↓%s ←%s →%s　左回り %s　右回り %s"), bound, false);
        // TRANSLATORS: "how to play", the pad's buttons the player bound, as the keys' line; fits in 460 pixels
        pad = SteeringLine(spoken.Tr("パッド：↑%s ↓%s ←%s →%s　左回り %s　右回り %s"), bound, true);
    }
    if (!AllDefault(bound, {Action::Pause, Action::Back, Action::Mute})) {
        const auto both = [&bound, &joiner](Action action) {
            const std::string pads = NamesOf(bound, action, true, joiner);
            return NamesOf(bound, action, false, joiner) + (pads == "-" ? "" : joiner + pads);
        };
        char text[512];
        // TRANSLATORS: "how to play", the keys and pad buttons the player bound for pause, back to the title and
        // mute; each %s is their names; fits in 460 pixels
        std::snprintf(text, sizeof text, spoken.Tr("%s：一時停止　%s：タイトル　%s：消音").c_str(),
                      both(Action::Pause).c_str(), both(Action::Back).c_str(), both(Action::Mute).c_str());
        others = text;
    }
    row(5, {
               // TRANSLATORS: "how to play", the keys; fits in 460 pixels
               spoken.Tr("マウス：左ボタンで左回り・決定、右ボタンで右回り"),
               keys,
               pad,
               others,
           });
    // TRANSLATORS: top right of the "how to play" page; fits in 168 pixels
    lines.push_back({452, 18, spoken.Tr("クリックで閉じる")});
}

int HowToPlayPage::Update() {
    if (language != run->platform->GameLanguage().Code()) MakeLines();
    ++frames;
    const int rKey = run->platform->IsActionDown(Action::Back) == 1 && run->platform->IsWindowActive() == 1;
    const bool rPressed = rKey && !rKeyHeld;
    rKeyHeld = rKey;
    if (frames <= kClosedAfter) return 1;
    return run->input->leftPressed || run->input->rightPressed || rPressed ? 0 : 1;
}

void HowToPlayPage::Render(Canvas& canvas) const {
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, image, 1);
    for (const Line& line : lines) canvas.DrawPlainText(line.x, line.y, line.text.c_str(), MakeColor(74, 36, 16), 0);
}
