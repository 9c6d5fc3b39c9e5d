// The daily game: one seed for every player on a UTC day, from a fixed
// formula, so the board can tell a daily game by its seed alone:
//
//   seed = (D × 2654435761) mod 2^29,  D = days from 1970-01-01 to the UTC date
//
// 2654435761 is odd, so the formula is one-to-one on D mod 2^29 and
// DayOfDailySeed inverts it. The seed is the replay's own (header offset 5).
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kDailySeedFactor = 2654435761u;

// Days since 1970-01-01 (UTC) of a time in seconds since the epoch.
int64_t UtcDayOf(int64_t unixSeconds);
int32_t DailySeed(int64_t day);
// The day whose daily seed this is (the one in 0 .. 2^29 - 1 days).
int64_t DayOfDailySeed(int32_t seed);
// "YYYY-MM-DD"
std::string FormatUtcDay(int64_t day);
// The daily seed of the UTC day it is now, and that day (the only readings of the clock here).
int32_t TodaysDailySeed();
int64_t TodaysUtcDay();
// Strictly "YYYY-MM-DD", a real date from 1970 to 9999; false otherwise.
bool ParseUtcDay(const std::string& text, int64_t* day);
