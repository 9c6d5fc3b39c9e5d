// The rules' arithmetic of a game: gauges, score, chain and level.
#include "play/PlayRules.h"

#include <algorithm>
#include <cstdint>

int MainDecay(int level) {
    int d = (level / 6) * 5 + 10;
    return d > 20 ? 20 : d;
}

int SubDecay(int level) {
    int g = (level - 1) / 6;
    int s = (level - 1) % 6;
    int d = (s == 0 && level < 15) ? 10 : 30;
    d += 40 * s;
    if (g > 5) d += 60;
    if (d > 150) d = 150;
    d += s * g * 20;
    if (s == 5) d += 100;
    int cap = s <= 1 ? 350 : (s <= 3 ? 400 : 450);
    return d > cap ? cap : d;
}

void PlayRules::Start() {
    mainGauge = 3333;
    subGauge = kGaugeFull;
    mainDecay = MainDecay(level);
    subDecay = SubDecay(level);
}

void PlayRules::TakeStall(int stall, int frame) {
    // Live recording clamps the stall, so only replays from before the clamp
    // hold a negative (wrapped) value; they must play as they were recorded.
    if (stall != 0 && state != kStateGameOver) events.push_back(PlayEvent{frame, PlayEvent::kStall, stall});
    mainGauge = static_cast<int>(std::clamp<int64_t>(int64_t{mainGauge} - stall, 0, kGaugeCeiling));
    if (level >= 100) mainGauge = 0;
}

bool PlayRules::TickGauges() {
    if (subGauge > 0) {
        subGauge -= subDecay;
        if (subGauge < 0) subGauge = 0;
    } else {
        mainGauge -= mainDecay;
    }
    if (mainGauge >= 1) return false;
    state = kStateGameOver;
    return true;
}

void PlayRules::Turn(int column, int row, int direction, int frame) {
    ++movesSinceVanish;
    events.push_back(PlayEvent{frame, PlayEvent::kTurn, (column * 16 + row) * 4 + direction});
    state = kStateRotating;
}

void PlayRules::AddScore(int gain) {
    // No game reaches it, but a file must not be able to wrap the score.
    score = static_cast<int>(std::min<int64_t>(int64_t{score} + gain, INT32_MAX));
}

bool PlayRules::CountLines(int found) {
    vanishedCount += found;
    if (chain > maxChain) maxChain = chain;
    const bool bonus = movesSinceVanish < 2;
    if (bonus && mainGauge > 0) {
        mainGauge += std::min(chain * 60 + 100, 300);
        if (mainGauge > kGaugeFull) mainGauge = kGaugeFull;
    }
    subGauge = kGaugeFull;
    movesSinceVanish = 0;
    return bonus;
}

bool PlayRules::RaiseLevel() {
    const int reached = vanishedCount / kCellsPerLevel + 1;
    if (level >= reached) return false;
    level = reached;
    mainDecay = MainDecay(level);
    subDecay = SubDecay(level);
    if ((level - 1) % 6 == 0 && mainGauge > 5000) mainGauge += (5000 - mainGauge) / 2;
    return true;
}

void PlayRules::AwaitTurn() {
    state = kStateWaitInput;
    if (movesSinceVanish > 0) chain = 0;
}
