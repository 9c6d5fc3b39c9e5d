// The board's daily seed, fetched on a thread of its own so a frame never
// waits for the network. Until the board has answered (or when it cannot),
// the game plays the day's seed of its own formula, which no board ranks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/online/BoardClient.h"

struct DailyAnswer {
    std::string day;  // "YYYY-MM-DD" (UTC)
    int32_t seed = 0;
    int64_t secondsLeft = 0;  // until the next day's seed
};

// The body of GET /api/v1/daily, every field of its type and in range; false
// for anything else.
bool ReadDailyAnswer(const std::string& body, DailyAnswer* out);

// One GET /api/v1/daily; false with the reason.
bool FetchDaily(const BoardAddress& board, DailyAnswer* out, std::string* error);

// What the title offers under T at a moment.
struct DailyOffer {
    enum Kind {
        Asking,    // the board's answer is awaited: T waits for it
        Ranked,    // the board's seed of today: its daily board ranks the game
        Unranked,  // no answer: the formula's seed, on no daily board
    } kind = Unranked;
    int32_t seed = 0;  // for Ranked
    std::string day;   // for Ranked
};

class DailyFetcher {
public:
    using Clock = std::chrono::steady_clock;
    using Fetch = std::function<bool(DailyAnswer*, std::string*)>;
    // Asks at once. An answer holds until its day ends; after a failure the
    // board is asked again a minute later.
    explicit DailyFetcher(Fetch fetch);
    // The thread is told to stop; a fetch in flight ends with the process.
    ~DailyFetcher();
    DailyFetcher(const DailyFetcher&) = delete;
    DailyFetcher& operator=(const DailyFetcher&) = delete;

    // What T plays now; asks again when the answer has run out.
    DailyOffer Offer(Clock::time_point now);
    // The last failure's reason, once; "" when there is none new.
    std::string TakeError();

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
};

constexpr std::chrono::seconds kDailyRetry{60};
