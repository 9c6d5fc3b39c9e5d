/*
 * Keeps a token bucket per key in a map, beside a list of the keys by last use. Each bucket holds
 * its list node's iterator, so map and list change together under the mutex. AddressKey shares
 * none of this and only shapes a key.
 */
#include "board/RateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

RateLimiter::RateLimiter(size_t maxAddresses) : maxAddresses(std::max<size_t>(1, maxAddresses)) {}

bool RateLimiter::Allow(const std::string& key, double perSecond, double burst,
                        std::chrono::steady_clock::time_point now) {
    if (perSecond <= 0) return true;
    burst = std::max(1.0, burst);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = buckets.find(key);
    if (it == buckets.end()) {
        // The constructor keeps maxAddresses at 1 or more, so a full table has a front to drop.
        if (buckets.size() >= maxAddresses) {
            buckets.erase(ages.front());
            ages.pop_front();
        }
        ages.push_back(key);
        it = buckets.emplace(key, Bucket{burst, now, std::prev(ages.end())}).first;
    } else {
        Bucket& b = it->second;
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        // With 0.5 tokens left, 2 per second and 3 seconds gone, 6.5 is cut to a burst of 5.
        b.tokens = std::min(burst, b.tokens + seconds * perSecond);
        b.last = now;
        // splice moves the node without invalidating b.age.
        ages.splice(ages.end(), ages, b.age);
    }
    Bucket& b = it->second;
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

size_t RateLimiter::Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return buckets.size();
}

std::string RateLimiter::AddressKey(const std::string& address) {
    unsigned char bytes[16];
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char text[INET6_ADDRSTRLEN];
    if (std::memcmp(bytes, kMapped, sizeof kMapped) == 0)
        return inet_ntop(AF_INET, bytes + 12, text, sizeof text) ? text : address;
    std::memset(bytes + 8, 0, 8);
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}
