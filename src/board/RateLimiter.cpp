/*
 * Keeps a token bucket per address: Allow refills it by the time passed, takes one token or
 * refuses, and has Prune drop refilled buckets once the table is full. The mutex guards the table;
 * Prune takes no lock and relies on Allow holding it.
 */
#include "board/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t kMaxAddresses = 100000;
}

RateLimiter::RateLimiter(double perMinute, int burst)
    : perSecond(perMinute > 0 ? perMinute / 60.0 : 0), burst(std::max(1, burst)) {}

bool RateLimiter::Allow(const std::string& address, std::chrono::steady_clock::time_point now) {
    if (perSecond <= 0) return true;
    std::lock_guard<std::mutex> lock(mutex);
    if (buckets.size() >= kMaxAddresses) Prune(now);
    auto [it, fresh] = buckets.try_emplace(address, Bucket{burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        // With burst 5 at 30 a minute, a bucket left at 0 holds 2 tokens after 4 seconds and stops
        // at 5 from 10 seconds on.
        b.tokens = std::min(burst, b.tokens + seconds * perSecond);
        b.last = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

int RateLimiter::RetryAfterSeconds() const {
    // The time for one whole token: 30 a minute gives 2 seconds.
    return perSecond <= 0 ? 1 : std::max(1, static_cast<int>(std::ceil(1.0 / perSecond)));
}

void RateLimiter::Prune(std::chrono::steady_clock::time_point now) {
    // A bucket that has filled up again is the same as none.
    for (auto it = buckets.begin(); it != buckets.end();) {
        const double seconds = std::chrono::duration<double>(now - it->second.last).count();
        if (it->second.tokens + seconds * perSecond >= burst) {
            it = buckets.erase(it);
        } else {
            ++it;
        }
    }
    if (buckets.size() >= kMaxAddresses) buckets.clear();  // a flood of addresses: start over
}
