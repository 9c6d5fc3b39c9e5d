// The settings page's controls: a slider, a switch, a choice between words and
// a button, each on a row's plate. Where each sits, what a click or a step
// does to its value, and how it is drawn in the page's pictures
// (assets/pictures/options.py draws them at these sizes).
#pragma once

class Canvas;

#include <string>

enum class ControlKind { Slider, Switch, Choice, Button };

constexpr int kRowPlateX = 28;
constexpr int kRowPlateW = 584;
constexpr int kRowPlateH = 34;
constexpr int kControlCentreX = 450;  // every control's: Left and Right lead nowhere but to the close button
constexpr int kSliderTrackW = 200;
constexpr int kSliderStep = 5;  // percent, for a key or a pad's step

// A control's rectangle, as steering points at it and the mouse hits it.
struct ControlBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The control of the row whose plate's top is rowY.
ControlBox BoxOf(ControlKind kind, int rowY);

// A slider's value (0..100) for a pointer at x.
int SliderValueAt(int x);
// A value stepped by step (+1 or -1) slider steps, held to 0..100.
int SliderStepped(int value, int step);

// The pictures of the controls, held by the page while it is open.
struct ControlPictures {
    int row = -1, rowLit = -1;
    int track = -1, trackFill = -1, knob = -1, knobLit = -1;
    int switchOn = -1, switchOff = -1;
    int choice = -1;
    int button = -1, buttonLit = -1;  // how to play
    int keysButton = -1, keysButtonLit = -1;
};

// A row as it is drawn: its label, its control and the value's words
// (cp932; the percent of a slider, "on"/"off", the choice's word).
struct RowLook {
    int y = 0;
    ControlKind kind = ControlKind::Switch;
    std::string label;
    std::string value;
    int number = 0;                   // a slider's percent; a switch's 0 or 1
    int button = -1, buttonLit = -1;  // a button's pictures
    bool lit = false;
};

void DrawRow(Canvas& canvas, const ControlPictures& pictures, const RowLook& row, int valueFont, int labelFont);
