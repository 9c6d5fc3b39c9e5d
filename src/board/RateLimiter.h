// Uploads per address: a token bucket per client address, refilled at a
// steady rate, so a player's burst of queued uploads passes and a flood
// does not. The table is bounded: full buckets are forgotten first.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    // perMinute <= 0: no limit. burst: how many may come at once.
    RateLimiter(double perMinute, int burst);
    // True when the address may go on; takes one token.
    bool Allow(const std::string& address, std::chrono::steady_clock::time_point now);
    // Seconds until the address has a token again (at least 1).
    int RetryAfterSeconds() const;

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    void Prune(std::chrono::steady_clock::time_point now);

    double perSecond;
    double burst;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};
