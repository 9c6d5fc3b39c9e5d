// The page of the player's keys and pad buttons: every action with what it is
// bound to. Choosing a row (a click, or Enter, Z or a pad's A through the
// pointer) waits for the new key or pad button; one the rules refuse is named
// with the action that has it. A right click (X, B) puts a row back to its
// defaults, a button all of them. Each change takes effect at once and is
// written to zelm.ini. Escape leaves (or, while waiting, stops waiting).
#pragma once

#include <string>
#include <vector>

#include "core/DeepPtr.h"
#include "core/PointerSteering.h"
#include "platform/Bindings.h"

class Canvas;
class RunState;

class BindingsPage {
public:
    explicit BindingsPage(RunState& run);
    ~BindingsPage();
    BindingsPage(const BindingsPage&) = delete;
    BindingsPage& operator=(const BindingsPage&) = delete;

    // The frame's logic while the page is open; false once the player leaves it.
    bool Update();
    // Draws only.
    void Render(Canvas& canvas) const;
    // The rows, then "all to defaults" and "close".
    void SteeringTargets(std::vector<SteeringTarget>& out) const;

    // Where each row and button is, for the pointer and for tests.
    static SteeringTarget RowPlace(Action action);
    static SteeringTarget DefaultsButton();
    static SteeringTarget CloseButton();
    // The action waiting for its new input, or -1.
    int Waiting() const { return waiting; }
    // The line under the rows (cp932): the prompt, a refusal, what changed.
    const std::string& Status() const { return status; }

private:
    void Choose(BoundInput input);
    void Changed(const Bindings& now);
    std::string ActionLabel(Action action) const;

    DeepPtr<RunState> run;  // as const in Render
    Bindings inFile;        // what zelm.ini holds, as read or last written
    int page = -1;
    int pictures[7] = {-1, -1, -1, -1, -1, -1, -1};  // the plates and the buttons, plain and lit
    int labelFont = -1;
    int font = -1;
    int frames = 0;
    int waiting = -1;
    int hovered = -1;  // a row, or kActionCount + 0/1 for the buttons
    bool escapeHeld = true;
    std::string status;
};
