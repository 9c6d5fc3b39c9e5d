// Settings of play.
#include "play/PlaySettings.h"

#include <climits>

#include "core/RunState.h"
#include "platform/Platform.h"

const GaugeColors& ReadGaugeColors(RunState& run) {
    GaugeColors& colors = run.Memory<GaugeColors>();
    // Once read is set, by this function or by UseDefaultGaugeColors, the file is not consulted
    // again, so an edit to it shows only in a later run.
    if (colors.read) return colors;
    // Held to 0..255: a value past it would wrap round to some other colour,
    // perhaps one the gauge cannot be seen in.
    const Files& files = run.platform->GameFiles();
    int mr = ReadSettingInRange(files, "GAUGE_COLOR", "main_r", 255, 0, 255);
    int mg = ReadSettingInRange(files, "GAUGE_COLOR", "main_g", 150, 0, 255);
    int mb = ReadSettingInRange(files, "GAUGE_COLOR", "main_b", 0, 0, 255);
    int sr = ReadSettingInRange(files, "GAUGE_COLOR", "sub_r", 20, 0, 255);
    int sg = ReadSettingInRange(files, "GAUGE_COLOR", "sub_g", 234, 0, 255);
    int sb = ReadSettingInRange(files, "GAUGE_COLOR", "sub_b", 239, 0, 255);
    colors.main = MakeColor(mr, mg, mb);
    colors.sub = MakeColor(sr, sg, sb);
    colors.read = 1;
    return colors;
}

// Setting read makes later ReadGaugeColors calls return these colours. They repeat the fallback
// numbers given there, so the two places must change together.
void UseDefaultGaugeColors(RunState& run) {
    GaugeColors& colors = run.Memory<GaugeColors>();
    colors.main = MakeColor(255, 150, 0);
    colors.sub = MakeColor(20, 234, 239);
    colors.read = 1;
}

int ShouldSaveReplay(const Files& files, int ranked, int score) {
    int rankinOnly = ReadSettingInRange(files, "REPLAY_SAVE", "rankin_only", 1, INT_MIN, INT_MAX);
    int minScore = ReadSettingInRange(files, "REPLAY_SAVE", "min_score", 10000, INT_MIN, INT_MAX);
    // With rankin_only at anything but 0 the score plays no part. At 0 the score alone decides:
    // under the default minimum, 9999 is dropped and 10000 kept.
    if (rankinOnly != 0) return ranked == 1 ? 1 : 0;
    return score >= minScore ? 1 : 0;
}

int PauseOnFocusLoss(const Files& files) {
    // Any value but 0 counts as on, a negative one too.
    return ReadSettingInRange(files, "OPTION", "pause_on_focus_loss", 1, INT_MIN, INT_MAX) != 0 ? 1 : 0;
}
