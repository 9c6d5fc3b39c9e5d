/*
 * Reports a count of finished frames on standard error: Show is called as the count grows and End
 * after the last one, and the constructor settles whether a bar or plain lines are used.
 */
#include "RenderProgress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(long long total)
    : total(total > 0 ? total : 1),
      terminal(isatty(STDERR_FILENO) != 0),
      start(std::chrono::steady_clock::now()),
      last(start) {}

void Progress::Show(long long done) {
    const auto now = std::chrono::steady_clock::now();
    if (!terminal) {
        // Integer division rounds down: 37 of 120 gives 3, printed as 30%. Since lastTenth starts
        // at 0, no 0% line appears.
        const int tenth = static_cast<int>(done * 10 / total);
        if (tenth > lastTenth) {
            lastTenth = tenth;
            std::fprintf(stderr, "zelm-replay render: %d%%\n", tenth * 10);
        }
        return;
    }
    // The last frame skips the time limit, so the bar ends at 100%.
    if (done < total && now - last < kRedraw) return;
    last = now;
    const int filled = static_cast<int>(done * kBarWidth / total);
    const double seconds = std::chrono::duration<double>(now - start).count();
    std::fprintf(stderr, "\rrendering [%s%s] %3lld%%  %lld/%lld frames  %.0f frames/s ",
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kBarWidth - filled), '.').c_str(), done * 100 / total, done, total,
                 seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    drawn = true;
}

void Progress::End() {
    if (drawn) std::fputc('\n', stderr);
    drawn = false;
}
