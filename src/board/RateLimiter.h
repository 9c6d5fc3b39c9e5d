// Uploads per address: a token bucket per client address, refilled at a
// steady rate, so a player's burst of queued uploads passes and a flood
// does not. An IPv6 address counts by its /64, which one client holds
// whole. The table is bounded: the addresses seen longest ago go first.
#pragma once

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    explicit RateLimiter(size_t maxAddresses = 100000);
    // True when the key may go on; takes one token. perSecond <= 0: no limit.
    bool Allow(const std::string& key, double perSecond, double burst, std::chrono::steady_clock::time_point now);
    size_t Size();

    // The key an address is counted by: an IPv4 address as it is (a mapped
    // one unmapped), an IPv6 address as its /64 ("2001:db8:1:2::/64");
    // anything else as given.
    static std::string AddressKey(const std::string& address);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
        std::list<std::string>::iterator age;
    };

    size_t maxAddresses;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::list<std::string> ages;  // least recently seen first
};
