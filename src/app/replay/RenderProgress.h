// How far a render has come, on standard error: a bar redrawn in place on a
// terminal, otherwise a plain line at every tenth, so a log gets ten lines.
#pragma once

#include <chrono>

class Progress {
public:
    explicit Progress(long long total);
    void Show(long long done);
    void End();  // the bar's line finished

private:
    long long total;
    bool terminal;
    bool drawn = false;
    int lastTenth = 0;
    std::chrono::steady_clock::time_point start, last;
};
