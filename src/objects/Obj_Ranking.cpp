#include "objects/Obj_Ranking.h"

#include <cstdio>

#include "core/RunState.h"
#include "platform/Platform.h"

namespace {

constexpr int kTextBuffer = 20;  // 19 characters and the terminator
constexpr int kSmallDigits = 0;
constexpr double kDropGravity = 1.5;
constexpr double kFarBelow = 2000.0;
constexpr double kWaitingY = -50.0;

}  // namespace

std::string FormatPadded(int value, int digits) {
    // Two steps keep the digit count out of the printed value: "%%%02dd" with
    // 8 gives "%08d", which then prints the value.
    char format[kTextBuffer];
    std::snprintf(format, sizeof format, "%%%02dd", digits);
    char text[kTextBuffer];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int NumberDisplay::Setup(int x, int y, int value, int digits) {
    this->x = homeX = x;
    this->y = homeY = y;
    this->value = value;
    text = FormatPadded(value, digits);
    return 1;
}

int NumberDisplay::Update() {
    CheckMouse();
    shownX = (int)x;
    shownY = (int)y;
    shown = true;
    Move();
    return 1;
}

void NumberDisplay::Render(Canvas& canvas) const {
    if (shown) run->pictures.DrawNumber(canvas, shownX, shownY, text.c_str(), kSmallDigits, 1.0);
}

// The title reads this as "has landed".
int NumberDisplay::IsInteractive() { return vx == 0 && vy == 0 && seeking == 0 ? 1 : 0; }

RankingEntry::~RankingEntry() = default;

NumberDisplay* RankingEntry::Display(int i) const {
    switch (i) {
        case 0:
            return scoreDisplay.get();
        case 1:
            return chainDisplay.get();
        default:
            return levelDisplay.get();
    }
}

int RankingEntry::Setup(int x, int y, int score, int chain, int level) {
    this->x = homeX = x;
    this->y = homeY = y;
    this->score = score;
    this->chain = chain;
    this->level = level;

    // The numbers wait above the top edge until DropIn; their home stays on the row.
    scoreDisplay = std::make_unique<NumberDisplay>(*run);
    scoreDisplay->Setup(x, y, score, 8);
    scoreDisplay->y = kWaitingY;
    chainDisplay = std::make_unique<NumberDisplay>(*run);
    chainDisplay->Setup(x + 150, y, chain, 3);
    chainDisplay->y = kWaitingY;
    levelDisplay = std::make_unique<NumberDisplay>(*run);
    levelDisplay->Setup(x + 230, y, level, 3);
    levelDisplay->y = kWaitingY;
    return 1;
}

int RankingEntry::Update() {
    CheckMouse();
    Move();
    for (int i = 0; i < 3; ++i)
        if (NumberDisplay* d = Display(i)) d->Update();
    return 1;
}

void RankingEntry::Render(Canvas& canvas) const {
    for (int i = 0; i < 3; ++i)
        if (const NumberDisplay* d = Display(i)) d->Render(canvas);
}

int RankingEntry::IsInteractive() { return vx == 0 && vy == 0 && seeking == 0 ? 1 : 0; }

// Replays depend on these draws: height then delay, score then chain then level.
// vy is left as it is, so a number still falling keeps its speed.
int RankingEntry::DropIn() {
    for (int i = 0; i < 3; ++i) {
        NumberDisplay* d = Display(i);
        if (!d) continue;
        d->y = -20 - run->random.RandomInt(100);
        d->ay = kDropGravity;
        d->SetTarget(d->homeX, d->homeY);
        d->delay = run->random.RandomInt(6);
    }
    return 1;
}

int RankingEntry::FallAway(int delay) {
    for (int i = 0; i < 3; ++i) {
        NumberDisplay* d = Display(i);
        if (!d) continue;
        d->delay = delay;
        d->ay = kDropGravity;
        d->SetTarget(d->homeX, kFarBelow);
    }
    return 1;
}
