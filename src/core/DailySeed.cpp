/*
 * Turns UTC days into game seeds and back, and days into date text and back. Days count from
 * 1970-01-01 throughout; a seed is the day times an odd factor, cut to its low bits, and the way
 * back multiplies by that factor's inverse.
 */
#include "core/DailySeed.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/ReplayFormat.h"

namespace {

constexpr uint32_t kSeedMask = static_cast<uint32_t>(kReplaySeedMax) - 1;

// The inverse of an odd number modulo 2^32 by Newton's iteration (each step doubles the bits right).
constexpr uint32_t OddInverse(uint32_t a) {
    uint32_t x = a;  // right to 3 bits
    for (int i = 0; i < 5; ++i) x *= 2 - a * x;
    return x;
}
static_assert(kDailySeedFactor * OddInverse(kDailySeedFactor) == 1u);

}  // namespace

int64_t UtcDayOf(int64_t unixSeconds) {
    // Division truncates toward zero, so times before 1970 are rounded down by hand: -1 gives
    // -(86400 / 86400) = -1, and -86401 gives -2.
    return unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
}

int32_t DailySeed(int64_t day) {
    return static_cast<int32_t>((static_cast<uint32_t>(day) * kDailySeedFactor) & kSeedMask);
}

int64_t DayOfDailySeed(int32_t seed) {
    // The low bits of a product depend only on the low bits of its factors, so the inverse modulo
    // 2^32 still works on a masked seed.
    return static_cast<int64_t>((static_cast<uint32_t>(seed) * OddInverse(kDailySeedFactor)) & kSeedMask);
}

int64_t TodaysUtcDay() { return UtcDayOf(static_cast<int64_t>(std::time(nullptr))); }

int32_t TodaysDailySeed() { return DailySeed(TodaysUtcDay()); }

std::string FormatUtcDay(int64_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool ParseUtcDay(const std::string& text, int64_t* day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    // The digit checks alone let 2023-02-29 through; ok() refuses it. *day is written only on
    // success.
    if (!date.ok() || date.year() < year{1970}) return false;
    *day = sys_days{date}.time_since_epoch().count();
    return true;
}
