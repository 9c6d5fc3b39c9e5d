/*
 * Places the settings controls within a row, turns pointer positions and key steps into
 * percentages, and draws the row. Nothing is remembered between calls: the page passes in values,
 * pictures and fonts, and stores the numbers it gets back. The page's mouse and steering use the
 * same BoxOf as the drawing, so pictures and click areas must change together.
 */
#include "scenes/SettingsWidgets.h"

#include <algorithm>

#include "platform/Platform.h"

namespace {

constexpr int kTrackX = kControlCentreX - kSliderTrackW / 2;
constexpr int kTrackH = 16;
constexpr int kKnob = 24;
constexpr int kSwitchW = 64, kSwitchH = 28;
constexpr int kChoiceW = 200, kChoiceH = 28;
constexpr int kButtonW = 200, kButtonH = 34;
constexpr int kLabelX = 46;
constexpr int kValueX = kTrackX + kSliderTrackW + 18;  // a slider's percent, and a switch's word

constexpr unsigned int kWords = MakeColor(74, 36, 16);

}  // namespace

ControlBox BoxOf(ControlKind kind, int rowY) {
    switch (kind) {
        case ControlKind::Slider:
            // The knob reaches half its width past either end.
            return {kTrackX - kKnob / 2, rowY + 2, kSliderTrackW + kKnob, kRowPlateH - 4};
        case ControlKind::Switch:
            return {kControlCentreX - kSwitchW / 2, rowY + (kRowPlateH - kSwitchH) / 2, kSwitchW, kSwitchH};
        case ControlKind::Choice:
            return {kControlCentreX - kChoiceW / 2, rowY + (kRowPlateH - kChoiceH) / 2, kChoiceW, kChoiceH};
        case ControlKind::Button:
            return {kControlCentreX - kButtonW / 2, rowY, kButtonW, kButtonH};
    }
    // A kind outside the enum gets an empty box, which holds no point.
    return {};
}

// Positions past the track's ends clamp to 0 or 100, so a drag may leave the box. Adding half the
// track width rounds to the nearest percent: x = 353 is 3 along, and (300 + 100) / 200 gives 2.
int SliderValueAt(int x) {
    const int along = std::clamp(x - kTrackX, 0, kSliderTrackW);
    return (along * 100 + kSliderTrackW / 2) / kSliderTrackW;
}

// Only the sign of step counts, and 0 keeps the value. From 43, up gives 45 and down gives 40;
// from 45, down also gives 40.
int SliderStepped(int value, int step) {
    // From a value between steps, the first step lands on the next whole one.
    const int snapped = step > 0 ? (value / kSliderStep + 1) * kSliderStep
                                 : ((value + kSliderStep - 1) / kSliderStep - 1) * kSliderStep;
    // The clamp catches a step past an end: down from 0 computes -5.
    return std::clamp(step == 0 ? value : snapped, 0, 100);
}

void DrawRow(Canvas& canvas, const ControlPictures& pictures, const RowLook& row, int valueFont, int labelFont) {
    canvas.DrawImage(kRowPlateX, row.y, row.lit ? pictures.rowLit : pictures.row, 1);
    canvas.DrawTextWithFont(kLabelX, row.y + 8, row.label.c_str(), kWords, labelFont, 0);
    const ControlBox box = BoxOf(row.kind, row.y);
    switch (row.kind) {
        case ControlKind::Slider: {
            const int trackY = row.y + (kRowPlateH - kTrackH) / 2;
            canvas.DrawImage(kTrackX, trackY, pictures.track, 1);
            // Two pixels per percent: 43 fills 86, centring the knob at x = 436, which
            // SliderValueAt reads back as 43.
            const int filled = row.number * kSliderTrackW / 100;
            if (filled > 0)
                canvas.DrawImageStretched(kTrackX, trackY, kTrackX + filled, trackY + kTrackH, pictures.trackFill, 1);
            canvas.DrawImage(kTrackX + filled - kKnob / 2, row.y + (kRowPlateH - kKnob) / 2,
                             row.lit ? pictures.knobLit : pictures.knob, 1);
            canvas.DrawTextWithFont(kValueX, row.y + 9, row.value.c_str(), kWords, valueFont, 0);
            break;
        }
        case ControlKind::Switch:
            canvas.DrawImage(box.x, box.y, row.number ? pictures.switchOn : pictures.switchOff, 1);
            canvas.DrawTextWithFont(kValueX, row.y + 9, row.value.c_str(), kWords, valueFont, 0);
            break;
        case ControlKind::Choice: {
            canvas.DrawImage(box.x, box.y, pictures.choice, 1);
            // Measured in the font it is drawn with, or the word would sit off centre.
            const int width = canvas.GetTextWidth(row.value.c_str(), valueFont);
            canvas.DrawTextWithFont(kControlCentreX - width / 2, row.y + 9, row.value.c_str(), kWords, valueFont, 0);
            break;
        }
        case ControlKind::Button:
            canvas.DrawImage(box.x, box.y, row.lit ? row.buttonLit : row.button, 1);
            break;
    }
}
