// Arbitrary bytes as a score board's answer to GET /api/v1/daily: never a
// crash, and an answer read is one the title can play (a seed of the replay's
// range, a real day, a day's seconds at most).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/online/DailyFetch.h"
#include "core/DailySeed.h"
#include "core/ReplayFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DailyAnswer answer;
    if (!ReadDailyAnswer(std::string(reinterpret_cast<const char*>(data), size), &answer)) return 0;
    int64_t day = 0;
    if (answer.seed < 0 || answer.seed >= kReplaySeedMax) std::abort();
    if (answer.secondsLeft < 1 || answer.secondsLeft > 86400) std::abort();
    if (!ParseUtcDay(answer.day, &day)) std::abort();
    return 0;
}
