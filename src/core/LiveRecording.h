// What a live game's recorder can write, as a rule a file can be held to.
// The board ranks only such files; playing a file back never asks, so a
// player's old replays play on as they were recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The picture the recorder keeps the mouse in.
constexpr int kLiveMouseWidth = 640;
constexpr int kLiveMouseHeight = 480;
// The recorder writes a stall only for a gap of over a second, as the gap
// plus two seconds, clamped to int16.
constexpr int kLiveStallMin = 1001 + 2000;
constexpr int kLiveStallMax = 32767;

// "" when the recorder of a live game could have written the header (77
// bytes) and these encoded frame records; otherwise why not, in a line.
// Whether the game ends with the last record is for the re-play to tell.
std::string LiveRecordingProblem(const uint8_t* header, const uint8_t* records, size_t size);
