/*
 * Maps keys and pad buttons to actions and to their written names, from constant tables of
 * actions, key names and pad names. A Bindings object holds one input list per action, indexed by
 * the action's number and filled from the defaults. Bind and Assign pass each input through Check
 * before they replace a list, so a refusal leaves the object as it was. Order within a list
 * matters: PadCountsAsKey answers with the first key, and IsDefault compares lists in order.
 */
#include "platform/Bindings.h"

#include <cctype>

namespace {

constexpr int kKeyEscape = 0x01;

// Row and ActionName index the table by the action's number, so its rows must stand in the order
// of Action. A row out of place would give an action the context, name and defaults of another.
struct ActionRow {
    Action action;
    const char* name;
    ActionContext context;
    // Today's keys and buttons; code -1 ends the list.
    BoundInput defaults[4];
};

constexpr BoundInput K(int pc) { return {false, pc}; }
constexpr BoundInput P(PadButton b) { return {true, static_cast<int>(b)}; }
// Unused slots must be written out as kEnd: a slot left out would become code 0, which Defaults
// would take for a key.
constexpr BoundInput kEnd = {false, -1};

// clang-format off
constexpr ActionRow kActions[kActionCount] = {
    {Action::PointUp, "point_up", ActionContext::Steering, {K(0xC8), K(0x11), P(PadButton::Up), kEnd}},
    {Action::PointDown, "point_down", ActionContext::Steering, {K(0xD0), K(0x1F), P(PadButton::Down), kEnd}},
    {Action::PointLeft, "point_left", ActionContext::Steering, {K(0xCB), K(0x1E), P(PadButton::Left), kEnd}},
    {Action::PointRight, "point_right", ActionContext::Steering, {K(0xCD), K(0x20), P(PadButton::Right), kEnd}},
    {Action::TurnCounterClockwise, "turn_counterclockwise", ActionContext::Steering,
     {K(0x2C), K(0x24), P(PadButton::A), kEnd}},
    {Action::TurnClockwise, "turn_clockwise", ActionContext::Steering, {K(0x2D), K(0x25), P(PadButton::B), kEnd}},
    {Action::Confirm, "confirm", ActionContext::Steering, {K(0x1C), K(0x9C), K(0x39), kEnd}},
    {Action::Pause, "pause", ActionContext::Game, {K(0x19), P(PadButton::Start), kEnd, kEnd}},
    {Action::Back, "back", ActionContext::Game, {K(0x13), P(PadButton::Back), kEnd, kEnd}},
    {Action::Mute, "mute", ActionContext::Everywhere, {K(0x32), kEnd, kEnd, kEnd}},
    {Action::Fullscreen, "fullscreen", ActionContext::Everywhere, {K(kKeyF11), kEnd, kEnd, kEnd}},
    {Action::Language, "language", ActionContext::Title, {K(0x26), kEnd, kEnd, kEnd}},
    {Action::HowToPlay, "how_to_play", ActionContext::Title, {K(0x23), K(0x3B), kEnd, kEnd}},
    {Action::Daily, "daily", ActionContext::Title, {K(0x14), kEnd, kEnd, kEnd}},
    {Action::Keep, "keep", ActionContext::Title, {K(0x12), kEnd, kEnd, kEnd}},
    {Action::Settings, "settings", ActionContext::Title, {K(0x18), kEnd, kEnd, kEnd}},
    {Action::Statistics, "statistics", ActionContext::Title, {K(0x1F), kEnd, kEnd, kEnd}},
    {Action::ViewerPause, "viewer_pause", ActionContext::Viewer, {K(0x39), kEnd, kEnd, kEnd}},
    {Action::ViewerStep, "viewer_step", ActionContext::Viewer, {K(0x34), kEnd, kEnd, kEnd}},
    {Action::ViewerRewind, "viewer_rewind", ActionContext::Viewer, {K(0xCB), kEnd, kEnd, kEnd}},
    {Action::ViewerAhead, "viewer_ahead", ActionContext::Viewer, {K(0xCD), kEnd, kEnd, kEnd}},
    {Action::ViewerHome, "viewer_home", ActionContext::Viewer, {K(0xC7), kEnd, kEnd, kEnd}},
    {Action::ViewerFaster, "viewer_faster", ActionContext::Viewer, {K(0x0D), K(0x4E), kEnd, kEnd}},
    {Action::ViewerSlower, "viewer_slower", ActionContext::Viewer, {K(0x0C), K(0x4A), kEnd, kEnd}},
};

struct KeyName {
    int pc;
    const char* name;
};
// Also the list of keys that can be bound, since Check refuses a code without a name here. No name
// may contain a comma, which separates the names in a list.
constexpr KeyName kKeyNames[] = {
    {0x01, "Escape"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"},
    {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "Minus"}, {0x0D, "Equals"},
    {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {0x14, "T"},
    {0x15, "Y"}, {0x16, "U"}, {0x17, "I"}, {0x18, "O"}, {0x19, "P"}, {0x1A, "LeftBracket"},
    {0x1B, "RightBracket"}, {0x1C, "Enter"}, {0x1D, "LeftCtrl"}, {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"},
    {0x21, "F"}, {0x22, "G"}, {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"}, {0x27, "Semicolon"},
    {0x28, "Apostrophe"}, {0x29, "Grave"}, {0x2A, "LeftShift"}, {0x2B, "Backslash"}, {0x2C, "Z"},
    {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, "Comma"},
    {0x34, "Period"}, {0x35, "Slash"}, {0x36, "RightShift"}, {0x37, "KeypadMultiply"}, {0x38, "LeftAlt"},
    {0x39, "Space"}, {0x3A, "CapsLock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"},
    {0x3F, "F5"}, {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"},
    {0x45, "NumLock"}, {0x46, "ScrollLock"}, {0x47, "Keypad7"}, {0x48, "Keypad8"}, {0x49, "Keypad9"},
    {0x4A, "KeypadMinus"}, {0x4B, "Keypad4"}, {0x4C, "Keypad5"}, {0x4D, "Keypad6"}, {0x4E, "KeypadPlus"},
    {0x4F, "Keypad1"}, {0x50, "Keypad2"}, {0x51, "Keypad3"}, {0x52, "Keypad0"}, {0x53, "KeypadPeriod"},
    {0x57, "F11"}, {0x58, "F12"}, {0x9C, "KeypadEnter"}, {0x9D, "RightCtrl"}, {0xB5, "KeypadDivide"},
    {0xB8, "RightAlt"}, {0xC5, "Pause"}, {0xC7, "Home"}, {0xC8, "Up"}, {0xC9, "PageUp"}, {0xCB, "Left"},
    {0xCD, "Right"}, {0xCF, "End"}, {0xD0, "Down"}, {0xD1, "PageDown"}, {0xD2, "Insert"}, {0xD3, "Delete"},
};
// Indexed by the button's number, so the names must keep the order of PadButton.
constexpr const char* kPadNames[kPadButtonCount] = {
    "A", "B", "Back", "Start", "Up", "Down", "Left", "Right", "X", "Y", "LB", "RB",
};
// clang-format on

constexpr const char* kPadPrefix = "pad:";

// Compares without regard to case. The casts matter because tolower is undefined for a negative
// char other than EOF.
bool SameWord(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together: "F1" against "F11" leaves the loop after two equal letters and fails
    // here.
    return i == a.size() && !b[i];
}

// No range check, unlike ActionName: the action must be below kActionCount.
const ActionRow& Row(Action action) { return kActions[static_cast<size_t>(action)]; }

std::vector<BoundInput> Defaults(Action action) {
    std::vector<BoundInput> list;
    for (const BoundInput& input : Row(action).defaults)
        if (input.code >= 0) list.push_back(input);
    return list;
}

}  // namespace

ActionContext ContextOf(Action action) { return Row(action).context; }

// Symmetric in its arguments. Game collides with every context, so P, the default of Pause, is
// refused to a title action.
bool ContextsCollide(ActionContext a, ActionContext b) {
    if (a == ActionContext::Everywhere || b == ActionContext::Everywhere || a == b) return true;
    if (a == ActionContext::Game || b == ActionContext::Game) return true;
    return false;  // steering beside the title's or the viewer's keys, the title beside the viewer
}

const char* ActionName(Action action) {
    const auto index = static_cast<size_t>(action);
    return index < static_cast<size_t>(kActionCount) ? kActions[index].name : nullptr;
}

bool ActionOfName(const std::string& name, Action* action) {
    for (const ActionRow& row : kActions) {
        if (!SameWord(name, row.name)) continue;
        *action = row.action;
        return true;
    }
    return false;
}

std::string InputName(BoundInput input) {
    if (input.pad) {
        // Checked first because the code indexes kPadNames directly.
        if (input.code < 0 || input.code >= kPadButtonCount) return "";
        return std::string(kPadPrefix) + kPadNames[input.code];
    }
    for (const KeyName& key : kKeyNames)
        if (key.pc == input.code) return key.name;
    return "";
}

bool InputOfName(const std::string& name, BoundInput* input) {
    const size_t prefix = std::char_traits<char>::length(kPadPrefix);
    // At least one character must follow the prefix. "PAD:b" gives button B; a bare "pad:" falls
    // through to the key names and matches none.
    if (name.size() > prefix && SameWord(name.substr(0, prefix), kPadPrefix)) {
        for (int b = 0; b < kPadButtonCount; ++b) {
            if (!SameWord(name.substr(prefix), kPadNames[b])) continue;
            *input = BoundInput::Pad(static_cast<PadButton>(b));
            return true;
        }
        // A word with the prefix is not tried as a key, so "pad:Enter" is refused.
        return false;
    }
    for (const KeyName& key : kKeyNames) {
        if (!SameWord(name, key.name)) continue;
        *input = BoundInput::Key(key.pc);
        return true;
    }
    return false;
}

// An input without a name leaves an empty word between commas, which ParseInputs refuses.
std::string FormatInputs(const std::vector<BoundInput>& inputs) {
    std::string text;
    for (const BoundInput& input : inputs) {
        if (!text.empty()) text += ',';
        text += InputName(input);
    }
    return text;
}

// Empty text is accepted and gives an empty list. The caller's list is written only once all names
// are known.
bool ParseInputs(const std::string& text, std::vector<BoundInput>* inputs) {
    std::vector<BoundInput> list;
    size_t at = 0;
    while (at < text.size()) {
        size_t comma = text.find(',', at);
        // The last word has no comma, so the end of the text stands in for it and the step past it
        // ends the loop. "X, pad:B" has 8 characters: X ends at 1, the second word at 8, and at
        // becomes 9.
        if (comma == std::string::npos) comma = text.size();
        std::string word = text.substr(at, comma - at);
        const size_t first = word.find_first_not_of(" \t");
        const size_t last = word.find_last_not_of(" \t");
        word = first == std::string::npos ? "" : word.substr(first, last - first + 1);
        BoundInput input;
        if (!InputOfName(word, &input)) return false;
        list.push_back(input);
        at = comma + 1;
        if (comma + 1 == text.size()) return false;  // "X," lost a name
    }
    *inputs = std::move(list);
    return true;
}

Bindings::Bindings() {
    for (const ActionRow& row : kActions) inputs[static_cast<size_t>(row.action)] = Defaults(row.action);
}

bool Bindings::Holds(Action action, BoundInput input) const {
    for (const BoundInput& held : Of(action))
        if (held == input) return true;
    return false;
}

// The order decides the verdict: a nameless code first, then the reserved keys, then the other
// holders. With the defaults, P for Daily is Taken by Pause, while Space is accepted, because
// Confirm and ViewerPause are read in contexts that do not collide with the title's.
Bindings::Outcome Bindings::Check(Action action, BoundInput input) const {
    if (InputName(input).empty()) return {Verdict::Unknown, action};
    if (!input.pad && input.code == kKeyEscape) return {Verdict::Reserved, action};
    if (!input.pad && input.code == kKeyF11 && action != Action::Fullscreen)
        return {Verdict::Reserved, Action::Fullscreen};
    for (const ActionRow& row : kActions) {
        // The action itself is skipped, so binding an input it already holds is no conflict.
        if (row.action == action || !ContextsCollide(row.context, ContextOf(action))) continue;
        if (Holds(row.action, input)) return {Verdict::Taken, row.action};
    }
    return {};
}

Bindings::Outcome Bindings::Bind(Action action, BoundInput input) {
    const Outcome outcome = Check(action, input);
    if (!outcome.Done()) return outcome;
    std::vector<BoundInput> list;
    // Drops the inputs of the new one's kind and keeps the others. Binding C to TurnClockwise
    // turns X, K, pad:B into C, pad:B. Settings needs no check here, as a pad button leaves its
    // keys alone.
    for (const BoundInput& held : Of(action))
        if (held.pad != input.pad) list.push_back(held);
    // The loop above has just dropped F11 with the other keys. It goes back in before the new key
    // is put in front, so F10 gives F10, F11.
    if (action == Action::Fullscreen && !input.pad && input.code != kKeyF11)
        list.insert(list.begin(), BoundInput::Key(kKeyF11));
    // A key goes to the front and becomes the one PadCountsAsKey sees; a pad button goes to the
    // end.
    list.insert(list.begin() + (input.pad ? static_cast<long>(list.size()) : 0), input);
    inputs[static_cast<size_t>(action)] = std::move(list);
    return {};
}

Bindings::Outcome Bindings::Assign(Action action, const std::vector<BoundInput>& list) {
    std::vector<BoundInput> kept;
    bool key = false;
    // Checked against the other actions' present lists, so two actions cannot trade keys by one
    // Assign each: the first is refused while the other still holds the key.
    for (const BoundInput& input : list) {
        const Outcome outcome = Check(action, input);
        if (!outcome.Done()) return outcome;
        bool twice = false;
        for (const BoundInput& k : kept) twice = twice || k == input;
        // A repeated input is dropped and its first place kept.
        if (twice) continue;
        key = key || !input.pad;
        kept.push_back(input);
    }
    // Other actions may be left with no key, or with an empty list.
    if (action == Action::Settings && !key) return {Verdict::SettingsNeedKey, action};
    bool f11 = false;
    for (const BoundInput& k : kept) f11 = f11 || (!k.pad && k.code == kKeyF11);
    // F11 goes in front of the given inputs: "F10" becomes F11, F10.
    if (action == Action::Fullscreen && !f11) kept.insert(kept.begin(), BoundInput::Key(kKeyF11));
    inputs[static_cast<size_t>(action)] = std::move(kept);
    return {};
}

void Bindings::Reset(Action action) { inputs[static_cast<size_t>(action)] = Defaults(action); }

bool Bindings::IsDefault(Action action) const { return Of(action) == Defaults(action); }

// The casts rely on the steering actions coming first in Action, in NavAction's order:
// TurnClockwise and TurnRight are both 5. Steering collides with itself, so Check keeps an input
// from serving two of these and the first match is the only one.
bool Bindings::SteeringOf(BoundInput input, NavAction* action) const {
    for (int a = 0; a <= static_cast<int>(Action::Confirm); ++a) {
        if (!Holds(static_cast<Action>(a), input)) continue;
        *action = static_cast<NavAction>(a);
        return true;
    }
    return false;
}

// By default A counts as Z but not as J, the second key of the same action. A button may sit in
// several lists whose contexts do not collide, so the search goes on after a list that fails. A
// list without keys never matches.
bool Bindings::PadCountsAsKey(PadButton button, int pcKey) const {
    for (const auto& list : inputs) {
        bool bound = false;
        const BoundInput* firstKey = nullptr;
        for (const BoundInput& input : list) {
            bound = bound || input == BoundInput::Pad(button);
            if (!firstKey && !input.pad) firstKey = &input;
        }
        if (bound && firstKey && firstKey->code == pcKey) return true;
    }
    return false;
}
