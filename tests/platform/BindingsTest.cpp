// The player's bindings: today's keys as the defaults, the rules a change
// keeps (conflicts named, F11 and Escape kept, the settings never without a
// key), the names zelm.ini uses, and the backend steering by them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Bindings.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

// Named: the unity build puts the tests of a folder in one unit.
namespace bindingstest {

using Inputs = std::vector<BoundInput>;
// Short forms for the tables below, for a key by its code and for a pad button.
BoundInput Key(int pc) { return BoundInput::Key(pc); }
BoundInput Pad(PadButton b) { return BoundInput::Pad(b); }

// Key codes under readable names, the same values that the headless backend takes in SetKey.
constexpr int kQ = 0x10, kX = 0x2D, kK = 0x25, kS = 0x1F, kO = 0x18, kP = 0x19, kR = 0x13, kM = 0x32;
constexpr int kSpace = 0x39, kLeft = 0xCB, kEscape = 0x01, kF11 = 0x57, kF2 = 0x3C;

// Writes the default bindings out as text, in order, keys before pad buttons. The order matters
// elsewhere: the first key of an action is the one a pad button stands for, and each input has its
// own bit by its place.
TEST(BindingsTest, TheDefaultsAreTodaysKeysAndButtons) {
    const Bindings defaults;
    // clang-format off
    const struct {
        // The size of the table is compared with kActionCount, so a newly added action fails the
        // test until it has a row.
        Action action;
        const char* line;
    } cases[] = {
        {Action::PointUp, "Up,W,pad:Up"}, {Action::PointDown, "Down,S,pad:Down"},
        {Action::PointLeft, "Left,A,pad:Left"}, {Action::PointRight, "Right,D,pad:Right"},
        {Action::TurnCounterClockwise, "Z,J,pad:A"}, {Action::TurnClockwise, "X,K,pad:B"},
        {Action::Confirm, "Enter,KeypadEnter,Space"}, {Action::Pause, "P,pad:Start"}, {Action::Back, "R,pad:Back"},
        {Action::Mute, "M"}, {Action::Fullscreen, "F11"}, {Action::Language, "L"}, {Action::HowToPlay, "H,F1"},
        {Action::Daily, "T"}, {Action::Keep, "E"}, {Action::Settings, "O"}, {Action::Statistics, "S"},
        {Action::ViewerPause, "Space"}, {Action::ViewerStep, "Period"}, {Action::ViewerRewind, "Left"},
        {Action::ViewerAhead, "Right"}, {Action::ViewerHome, "Home"}, {Action::ViewerFaster, "Equals,KeypadPlus"},
        {Action::ViewerSlower, "Minus,KeypadMinus"},
    };
    // clang-format on
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kActionCount));
    for (const auto& c : cases) {
        SCOPED_TRACE(ActionName(c.action));
        EXPECT_EQ(FormatInputs(defaults.Of(c.action)), c.line);
        EXPECT_TRUE(defaults.IsDefault(c.action));
        // Every default is one the rules accept: binding it again changes nothing.
        Bindings again;
        for (const BoundInput& input : defaults.Of(c.action)) EXPECT_TRUE(again.Bind(c.action, input).Done());
        // Assign sets the whole list in one go, so the comparison that follows does not depend on
        // what the single binds above left.
        EXPECT_TRUE(again.Assign(c.action, defaults.Of(c.action)).Done());
        EXPECT_EQ(again.Of(c.action), defaults.Of(c.action)) << "Assign of the defaults";
    }
}

// Bind swaps only the inputs of the same kind: Q on TurnClockwise removes both X and K but leaves
// pad:B, and pad:Y removes pad:B but leaves the keys. Whether an input is taken depends on the
// screens two actions share. Space may serve Daily although Confirm has it, while R is refused to
// ViewerHome because Back holds it there too.
TEST(BindingsTest, ABindReplacesThatKindAndARefusalNamesWhoHasTheInput) {
    const struct {
        Action action;
        BoundInput input;
        Bindings::Verdict verdict;
        Action holder;  // Taken, Reserved
        // The full list after the attempt, which for a refusal is the default one. Fullscreen
        // bound to F2 reads "F2,F11", because F11 stays on it, and binding F11 itself does not
        // list it twice.
        const char* after;
    } cases[] = {
        {Action::TurnClockwise, Key(kQ), Bindings::Verdict::Done, {}, "Q,pad:B"},
        {Action::TurnClockwise, Pad(PadButton::Y), Bindings::Verdict::Done, {}, "X,K,pad:Y"},
        // Same screens: refused, named.
        {Action::TurnClockwise, Key(kR), Bindings::Verdict::Taken, Action::Back, "X,K,pad:B"},
        {Action::Pause, Pad(PadButton::A), Bindings::Verdict::Taken, Action::TurnCounterClockwise, "P,pad:Start"},
        {Action::Daily, Key(kM), Bindings::Verdict::Taken, Action::Mute, "T"},
        {Action::Mute, Key(kLeft), Bindings::Verdict::Taken, Action::PointLeft, "M"},
        {Action::ViewerHome, Key(kR), Bindings::Verdict::Taken, Action::Back, "Home"},
        {Action::Daily, Key(kO), Bindings::Verdict::Taken, Action::Settings, "T"},
        // Screens apart: the title's and the viewer's keys may share the steering's and each other's.
        {Action::Daily, Key(kSpace), Bindings::Verdict::Done, {}, "Space"},
        {Action::ViewerStep, Key(kS), Bindings::Verdict::Done, {}, "S"},
        {Action::PointDown, Key(kO), Bindings::Verdict::Done, {}, "O,pad:Down"},
        // F11 and Escape keep their jobs.
        {Action::Pause, Key(kEscape), Bindings::Verdict::Reserved, {}, "P,pad:Start"},
        {Action::Confirm, Key(kF11), Bindings::Verdict::Reserved, Action::Fullscreen, "Enter,KeypadEnter,Space"},
        {Action::Fullscreen, Key(kF2), Bindings::Verdict::Done, {}, "F2,F11"},
        {Action::Fullscreen, Key(kF11), Bindings::Verdict::Done, {}, "F11"},
        {Action::Fullscreen, Key(kEscape), Bindings::Verdict::Reserved, {}, "F11"},
        // A code the game has no name for.
        {Action::Pause, Key(0x7F), Bindings::Verdict::Unknown, {}, "P,pad:Start"},
        {Action::Pause, BoundInput{true, 40}, Bindings::Verdict::Unknown, {}, "P,pad:Start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << ActionName(c.action) << " <- " << InputName(c.input));
        // Fresh defaults for each row, so no row depends on the one before.
        Bindings bindings;
        const Bindings::Outcome outcome = bindings.Bind(c.action, c.input);
        EXPECT_EQ(outcome.verdict, c.verdict);
        // The holder is compared only where an action owns the input: for a Taken one, and for
        // F11, which belongs to Fullscreen. Escape is reserved without an action to name, so its
        // rows leave the holder empty and unchecked.
        if (c.verdict == Bindings::Verdict::Taken ||
            (c.verdict == Bindings::Verdict::Reserved && !c.input.pad && c.input.code == kF11)) {
            EXPECT_STREQ(ActionName(outcome.holder), ActionName(c.holder));
        }
        EXPECT_EQ(FormatInputs(bindings.Of(c.action)), c.after);
        // A refusal changes nothing anywhere.
        if (!outcome.Done()) {
            // Compares the complete set and not just the action that was tried, so a change to the
            // holder's list would be noticed too.
            EXPECT_EQ(bindings, Bindings());
        }
    }
}

TEST(BindingsTest, AKeyFreedByARebindCanBeTakenAndTheDefaultsComeBack) {
    Bindings bindings;
    // X is refused while TurnClockwise holds it. The same call succeeds two lines on, after Q has
    // pushed X out.
    ASSERT_EQ(bindings.Bind(Action::Pause, Key(kX)).verdict, Bindings::Verdict::Taken);
    ASSERT_TRUE(bindings.Bind(Action::TurnClockwise, Key(kQ)).Done());  // X is free now (K too)
    EXPECT_TRUE(bindings.Bind(Action::Pause, Key(kX)).Done());
    EXPECT_EQ(FormatInputs(bindings.Of(Action::Pause)), "X,pad:Start");
    EXPECT_FALSE(bindings.IsDefault(Action::Pause));
    // Its own defaults back would clash with the pause's X now: Reset is the player's
    // "back to the defaults" for one action, ResetAll for all, which always agree.
    bindings.Reset(Action::TurnClockwise);
    // Reset puts X back on TurnClockwise although Pause has it by now, where Bind would have
    // answered Taken. Only ResetAll is sure to end without such a clash.
    EXPECT_TRUE(bindings.IsDefault(Action::TurnClockwise));
    bindings.ResetAll();
    EXPECT_EQ(bindings, Bindings());
}

// Assign takes a list as a whole or not at all. For the settings it needs at least one key in it:
// an empty list and a pad button alone are refused, Q with pad:X is accepted, and a refused list
// leaves O in place.
TEST(BindingsTest, TheSettingsAreNeverLeftWithoutAKey) {
    const struct {
        Inputs list;
        bool done;
        const char* after;
    } cases[] = {
        {{}, false, "O"},
        {{Pad(PadButton::X)}, false, "O"},
        {{Key(kQ), Pad(PadButton::X)}, true, "Q,pad:X"},
        {{Key(kS)}, false, "O"},  // the statistics' key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatInputs(c.list));
        Bindings bindings;
        EXPECT_EQ(bindings.Assign(Action::Settings, c.list).Done(), c.done);
        EXPECT_EQ(FormatInputs(bindings.Of(Action::Settings)), c.after);
    }
    // A pad button bound to the settings leaves their key.
    Bindings bindings;
    // From here the steps build on one set of bindings: the Y given to the settings now is what
    // makes a later step fail.
    EXPECT_TRUE(bindings.Bind(Action::Settings, Pad(PadButton::Y)).Done());
    EXPECT_EQ(FormatInputs(bindings.Of(Action::Settings)), "O,pad:Y");
    // Any other action may be left with none; fullscreen keeps F11 all the same.
    EXPECT_TRUE(bindings.Assign(Action::Mute, {}).Done());
    // An empty list is a valid assignment here, unlike for the settings.
    EXPECT_TRUE(bindings.Of(Action::Mute).empty());
    // Refused because the settings took Y a few lines above.
    EXPECT_TRUE(bindings.Assign(Action::Fullscreen, {Pad(PadButton::Y)}).verdict == Bindings::Verdict::Taken);
    // The right shoulder is free. The list names no key, yet F11 is still there afterwards, ahead
    // of the button.
    EXPECT_TRUE(bindings.Assign(Action::Fullscreen, {Pad(PadButton::RightShoulder)}).Done());
    EXPECT_EQ(FormatInputs(bindings.Of(Action::Fullscreen)), "F11,pad:RB");
}

// What is written to the settings file has to read back as the same input, or a player's choice
// would be lost on the next start.
TEST(BindingsTest, NamesReadBackAsTheyAreWrittenAndDamageIsRefused) {
    for (int code = 0; code < 256; ++code) {
        const std::string name = InputName(Key(code));
        // Codes without a name are skipped; Bind refuses such a code as Unknown, as the row with
        // 0x7F in the table further up shows.
        if (name.empty()) continue;
        BoundInput read;
        ASSERT_TRUE(InputOfName(name, &read)) << name;
        EXPECT_EQ(read, Key(code)) << name;
    }
    for (int b = 0; b < kPadButtonCount; ++b) {
        BoundInput read;
        ASSERT_TRUE(InputOfName(InputName(Pad(static_cast<PadButton>(b))), &read));
        EXPECT_EQ(read, Pad(static_cast<PadButton>(b)));
    }
    // Case and spaces around a name are forgiven, and the list is written back in the standard
    // form. One bad entry, an empty place or a trailing comma refuses the whole text, while an
    // empty text is a valid list with nothing in it.
    const struct {
        const char* text;
        bool read;
        const char* back;
    } cases[] = {
        {"X,K,pad:B", true, "X,K,pad:B"},
        {"x , k,PAD:b", true, "X,K,pad:B"},  // as a player types it
        {"", true, ""},
        {"X,,K", false, ""},
        {"X,", false, ""},
        {"Q1", false, ""},
        {"pad:", false, ""},
        {"pad:Z", false, ""},
        {"X;K", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with P in the list, so both outcomes can be seen: a text that is read replaces P,
        // even an empty one, and a refused text leaves it.
        Inputs list{Key(kP)};
        EXPECT_EQ(ParseInputs(c.text, &list), c.read);
        if (c.read) {
            EXPECT_EQ(FormatInputs(list), c.back);
        } else {
            EXPECT_EQ(list, Inputs{Key(kP)}) << "a damaged list leaves what was there";
        }
    }
    Action action;
    EXPECT_TRUE(ActionOfName("Turn_Clockwise", &action));
    EXPECT_EQ(action, Action::TurnClockwise);
    EXPECT_FALSE(ActionOfName("turn_sideways", &action));
}

// The headless backend keeps its state outside the test object, so it is reset on both sides of a
// test. The backend has to be selected before the first reset.
class BoundInputTest : public ::testing::Test {
protected:
    BoundInputTest() {
        SelectBackend(Backend::Headless);
        headless::Reset();
    }
    ~BoundInputTest() override { headless::Reset(); }
};

// The backend steers, and the input answers for actions, by the bindings it holds.
TEST_F(BoundInputTest, ReboundKeysAndButtonsSteerAndActWhereTheOldOnesNoLonger) {
    // Takes one key and two pad buttons away from their defaults, then hands the finished set to
    // the backend, since changes to a local Bindings steer nothing by themselves.
    Bindings bindings;
    ASSERT_TRUE(bindings.Bind(Action::TurnClockwise, Key(kQ)).Done());
    ASSERT_TRUE(bindings.Bind(Action::Pause, Pad(PadButton::Y)).Done());
    ASSERT_TRUE(bindings.Bind(Action::PointUp, Pad(PadButton::LeftShoulder)).Done());
    SetBindings(bindings);

    // Both keys are pressed and released before anything is read. TakeNavActions still reports the
    // press, so a leftover binding on X would show up as a second entry.
    headless::SetKey(kQ, true);
    headless::SetKey(kQ, false);
    headless::SetKey(kX, true);
    headless::SetKey(kX, false);
    EXPECT_EQ(TakeNavActions(), std::vector<NavAction>{NavAction::TurnRight}) << "Q turns, X no longer";

    EXPECT_EQ(IsActionDown(Action::Pause), 0);
    headless::SetPadButton(1, PadButton::Start, true);
    EXPECT_EQ(IsActionDown(Action::Pause), 0) << "Start is no pause now";
    headless::SetPadButton(1, PadButton::Y, true);
    EXPECT_EQ(IsActionDown(Action::Pause), 1);
    // No key was touched: Y stands in for P, the first key bound to Pause, and so also reaches
    // code that asks for the key itself.
    EXPECT_EQ(IsKeyDown(kP), 1) << "the button counts as the pause's first key";
    headless::SetPadButton(1, PadButton::LeftShoulder, true);
    // Only Up is left, so the earlier call has emptied the queue, and neither Start nor Y added a
    // step.
    EXPECT_EQ(TakeNavActions(), std::vector<NavAction>{NavAction::Up});
    for (PadButton b : {PadButton::Start, PadButton::Y, PadButton::LeftShoulder}) headless::SetPadButton(1, b, false);
    // The released buttons are looked at after a new frame has been presented.
    PresentFrame();
    EXPECT_EQ(IsActionDown(Action::Pause), 0);

    // Each of an action's inputs on its own bit.
    headless::SetKey(0x3B, true);  // F1
    // The default list is "H,F1", so F1 in second place is bit 1, value 2. With H, bit 0, also
    // held the result is 3.
    EXPECT_EQ(ActionInputsDown(Action::HowToPlay), 2u);
    headless::SetKey(0x23, true);  // H
    EXPECT_EQ(ActionInputsDown(Action::HowToPlay), 3u);
}

// Capturing is how a new input can be read without it acting under its old binding: X and pad:A
// would each turn a piece, but go to a queue of their own instead.
TEST_F(BoundInputTest, ACapturedPressDoesNothingElseAndWaitsToBeTaken) {
    CaptureInput(1);
    headless::SetKey(kX, true);
    headless::SetKey(kX, false);
    headless::SetPadButton(2, PadButton::A, true);
    EXPECT_TRUE(TakeNavActions().empty()) << "neither steers while captured";
    BoundInput input;
    // Each call hands out one press, keys and pad buttons in the order they were made, and returns
    // 0 once none is left.
    ASSERT_EQ(TakeCapturedInput(&input), 1);
    EXPECT_EQ(input, Key(kX));
    ASSERT_EQ(TakeCapturedInput(&input), 1);
    EXPECT_EQ(input, Pad(PadButton::A));
    EXPECT_EQ(TakeCapturedInput(&input), 0);
    CaptureInput(0);
    // A is let go after capturing has ended. The release adds nothing, so the list below holds
    // just the turn from K.
    headless::SetPadButton(2, PadButton::A, false);
    headless::SetKey(kK, true);
    EXPECT_EQ(TakeNavActions(), std::vector<NavAction>{NavAction::TurnRight});
    EXPECT_EQ(TakeCapturedInput(&input), 0);
}

}  // namespace bindingstest
