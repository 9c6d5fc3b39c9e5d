// The ranked daily game. Each UTC day's seed comes from the date and a secret
// of the board's, HMAC-SHA256(secret, "YYYY-MM-DD") cut to the replay's seed
// range, so nobody can work out a later day's seed and practise it. The board
// publishes a day's seed only once that day has begun.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The shortest secret the board takes, in bytes.
constexpr size_t kMinDailySecretBytes = 16;

int32_t BoardDailySeed(const std::string& secret, int64_t day);

// {"day": "YYYY-MM-DD", "seed": N, "secondsLeft": S}: the day it is at
// nowSeconds (UTC), its seed, and the seconds until the next day's.
nlohmann::json DailyJson(const std::string& secret, int64_t nowSeconds);

// The daily board a game of this seed counts on: today's, or yesterday's (a
// game begun before midnight ends after it); "" for any other seed.
std::string DailyBoardOf(const std::string& secret, int32_t seed, int64_t nowSeconds);

// The secret kept in the file at path. A missing file is made at once (32
// random bytes as hex, readable by the owner only) and then read, so two
// servers started together agree on it. False with the reason, which never
// holds the secret itself.
bool LoadDailySecret(const std::string& path, std::string* secret, std::string* error);
// 32 random bytes as hex; "" when the system has none to give.
std::string RandomDailySecret();
