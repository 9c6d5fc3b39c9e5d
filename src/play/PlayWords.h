// The look the play scene's words share: the level's sign and progress on
// the play screen, and what the game-over show tells of the game kept.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Platform.h"  // MakeColor

namespace playwords {

constexpr int kWordsFade = 8;
constexpr unsigned int kWordsColor = MakeColor(255, 243, 214);
constexpr unsigned int kWordsEdge = MakeColor(58, 30, 8);
constexpr unsigned int kGoldColor = MakeColor(255, 214, 96);
constexpr unsigned int kGoldEdge = MakeColor(106, 20, 40);

// In over kWordsFade frames, and out over as many before `frames` ends (0: never).
inline int WordsAlpha(int frame, int frames) {
    int alpha = frame < kWordsFade ? 255 * (frame + 1) / (kWordsFade + 1) : 255;
    if (frames > 0 && frames - frame <= kWordsFade) alpha = std::min(alpha, 255 * (frames - frame) / (kWordsFade + 1));
    return alpha;
}

inline std::string Formatted(const std::string& format, int value) {
    char line[128];
    std::snprintf(line, sizeof line, format.c_str(), value);
    return line;
}

}  // namespace playwords
