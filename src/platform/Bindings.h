// The player's keys and pad buttons: which inputs each action of the game
// answers to, and the rules a change must keep. The window backend applies
// the steering, mute and fullscreen bindings itself; the game asks the input
// for actions (Input::IsActionDown), never for keys. Replays record the
// pointer and the presses that steering makes, never keys, so a game played
// with other bindings plays back the same.
//
// The rules:
// - An input is bound to one action among those read on the same screens
//   (ContextsCollide); a second one is refused, naming the action that has it.
// - F11 always switches fullscreen and Escape always leaves or pauses: neither
//   can be bound to anything else, and F11 stays on fullscreen whatever else is.
// - The settings action keeps at least one key: the way to these bindings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The keys that steer (arrows and W A S D move, Z or J turn counter-clockwise,
// X or K clockwise, Enter or Space confirm) and a pad's buttons, d-pad and
// stick are queued as actions; core turns them into a pointer over a button
// or group and a click before the input is sampled, so the game sees a mouse.
// Held arrows repeat (the keyboard's own repeat; the pad's d-pad and stick
// repeat here). Keys held with Alt, Ctrl or a system key do not steer. The
// keys and buttons are the player's bindings; the stick always points.
enum class NavAction { Up, Down, Left, Right, TurnLeft, TurnRight, Confirm };
// A pad's buttons count as the first key of the action they are bound to (by
// default A as Z, B as X, Start as P, Back as R, the d-pad as the arrows):
// IsKeyDown sees them held.
enum class PadButton { A, B, Back, Start, Up, Down, Left, Right, X, Y, LeftShoulder, RightShoulder };
constexpr int kPadButtonCount = 12;

// The first seven are the steering actions, in NavAction's order.
enum class Action : uint8_t {
    PointUp,
    PointDown,
    PointLeft,
    PointRight,
    TurnCounterClockwise,
    TurnClockwise,
    Confirm,
    Pause,
    Back,  // to the title from a game, a page or the story; the viewer starts again
    Mute,
    Fullscreen,
    Language,
    HowToPlay,
    Daily,
    Keep,
    Settings,
    Statistics,
    ViewerPause,
    ViewerStep,
    ViewerRewind,
    ViewerAhead,
    ViewerHome,
    ViewerFaster,
    ViewerSlower,
};
constexpr int kActionCount = 24;

// Where an action's inputs are read.
enum class ActionContext {
    Everywhere,  // the window's own keys: the backend takes them before the game
    Steering,    // the pointer, on every screen
    Game,        // a game, the pages and the story, the viewer
    Title,
    Viewer,
};
ActionContext ContextOf(Action action);
// Whether one input may not serve both. The title's and the viewer's keys may
// share the steering's: S points down and opens the statistics, Space, Left
// and Right steer and drive the viewer.
bool ContextsCollide(ActionContext a, ActionContext b);

constexpr int kKeyF11 = 0x57;

struct BoundInput {
    bool pad = false;
    int code = 0;  // a PC scan code, or a PadButton
    static BoundInput Key(int pcKey) { return {false, pcKey}; }
    static BoundInput Pad(PadButton button) { return {true, static_cast<int>(button)}; }
    bool operator==(const BoundInput&) const = default;
};

// The action's name in zelm.ini ("turn_clockwise"); nullptr when out of range.
const char* ActionName(Action action);
bool ActionOfName(const std::string& name, Action* action);
// "X", "Enter", "pad:B"; "" for a code without a name.
std::string InputName(BoundInput input);
bool InputOfName(const std::string& name, BoundInput* input);
// "X,K,pad:B", and back; false for a list with a name it does not know.
std::string FormatInputs(const std::vector<BoundInput>& inputs);
bool ParseInputs(const std::string& text, std::vector<BoundInput>* inputs);

class Bindings {
public:
    Bindings();  // the defaults

    enum class Verdict {
        Done,
        Taken,            // holder has it, on the same screens
        Reserved,         // F11 or Escape
        SettingsNeedKey,  // the settings would be left without a key
        Unknown,          // a code without a name
    };
    struct Outcome {
        Verdict verdict = Verdict::Done;
        Action holder = Action::Fullscreen;  // Taken: who has it; Reserved: F11's is Fullscreen
        bool Done() const { return verdict == Verdict::Done; }
    };

    const std::vector<BoundInput>& Of(Action action) const { return inputs[static_cast<size_t>(action)]; }
    bool Holds(Action action, BoundInput input) const;
    // The input becomes the action's only key, or its only pad button: the
    // other kind stays, and so does F11 on fullscreen.
    Outcome Bind(Action action, BoundInput input);
    // The whole list (zelm.ini's line), each input checked as Bind checks it;
    // nothing changes when one is refused.
    Outcome Assign(Action action, const std::vector<BoundInput>& list);
    void Reset(Action action);
    void ResetAll() { *this = Bindings(); }
    bool IsDefault(Action action) const;
    bool operator==(const Bindings&) const = default;

    // What the window backend asks: the steering of a key or a pad button.
    bool SteeringOf(BoundInput input, NavAction* action) const;
    // A pad button counts as the first key of each action it is bound to.
    bool PadCountsAsKey(PadButton button, int pcKey) const;

private:
    Outcome Check(Action action, BoundInput input) const;
    std::array<std::vector<BoundInput>, kActionCount> inputs;
};
