/*
 * Fetches the board's daily seed, checks it and holds it until its day ends. DailyFetcher starts a
 * thread in Shared::Run that sleeps until asked is set, fetches, and stores the answer or the
 * failure. Offer reads that state under the mutex and at most sets asked again, so it does not
 * wait for the network. Thread and fetcher share ownership of the state, so a fetch may outlive
 * the fetcher.
 */
#include "app/online/DailyFetch.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/DailySeed.h"
#include "core/ReplayFormat.h"

bool ReadDailyAnswer(const std::string& body, DailyAnswer* out) {
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return false;
    const auto day = json.find("day");
    const auto seed = json.find("seed");
    const auto left = json.find("secondsLeft");
    if (day == json.end() || seed == json.end() || left == json.end()) return false;
    if (!day->is_string() || !seed->is_number_integer() || !left->is_number_integer()) return false;
    int64_t dayNumber = 0;
    if (!ParseUtcDay(day->get<std::string>(), &dayNumber)) return false;
    // A number too large for int64 reads as unsigned; neither is in range then.
    if (seed->is_number_unsigned() && seed->get<uint64_t>() >= static_cast<uint64_t>(kReplaySeedMax)) return false;
    if (left->is_number_unsigned() && left->get<uint64_t>() > 86400) return false;
    const int64_t s = seed->get<int64_t>(), l = left->get<int64_t>();
    if (s < 0 || s >= kReplaySeedMax || l < 1 || l > 86400) return false;
    // Nothing is written before this point, so a refused answer leaves *out as it was.
    out->day = day->get<std::string>();
    out->seed = static_cast<int32_t>(s);
    out->secondsLeft = l;
    return true;
}

bool FetchDaily(const BoardAddress& board, DailyAnswer* out, std::string* error) {
    const std::unique_ptr<httplib::Client> client = OpenBoardClient(board, 10);
    const httplib::Result res = client->Get((board.base + "/api/v1/daily").c_str());
    if (!res) {
        *error = "no answer: " + httplib::to_string(res.error());
        return false;
    }
    if (res->status != 200) {
        *error = "HTTP " + std::to_string(res->status);
        return false;
    }
    if (!ReadDailyAnswer(res->body, out)) {
        *error = "the board's daily answer could not be read";
        return false;
    }
    return true;
}

struct DailyFetcher::Shared {
    Fetch fetch;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool asked = true;   // a fetch is wanted or under way
    bool waited = true;  // and T waits for it (the first, and after a day ran out)
    // answer and answeredAt count only while this is true.
    bool have = false;
    DailyAnswer answer;
    Clock::time_point answeredAt, failedAt;
    std::string error;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || asked; });
            if (stopping) return;
            // The mutex is free during the fetch; otherwise Offer and the destructor would wait
            // for the network.
            lock.unlock();
            DailyAnswer got;
            std::string why;
            const bool ok = fetch(&got, &why);
            const Clock::time_point at = Clock::now();
            lock.lock();
            // Cleared only now, so that Offer does not order a second fetch while one is under
            // way.
            asked = waited = false;
            if (ok) {
                have = true;
                answer = got;
                answeredAt = at;
            } else {
                failedAt = at;
                error = why;
            }
        }
    }
};

DailyFetcher::DailyFetcher(Fetch fetch) : shared(std::make_shared<Shared>()) {
    // Set before the thread starts, since Run calls it without the lock.
    shared->fetch = std::move(fetch);
    std::thread([s = shared] { s->Run(); }).detach();
}

DailyFetcher::~DailyFetcher() {
    // Under the mutex, so the thread cannot miss the change between testing its condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->stopping = true;
    shared->wake.notify_all();
}

DailyOffer DailyFetcher::Offer(Clock::time_point now) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    Shared& s = *shared;
    // With secondsLeft 30 the seed is offered for just under 30 seconds after the answer came.
    if (s.have && now < s.answeredAt + std::chrono::seconds(s.answer.secondsLeft))
        return {DailyOffer::Ranked, s.answer.seed, s.answer.day};
    if (!s.asked) {
        // A day that ran out is asked for at once, and waited for; a failure a minute later.
        const bool ranOut = s.have;
        if (ranOut || now >= s.failedAt + kDailyRetry) {
            // With have cleared, a failure of this fetch makes the next one wait out kDailyRetry.
            s.have = false;
            s.asked = true;
            s.waited = ranOut;
            s.wake.notify_all();
        }
    }
    // A retry after a failure is not waited for: T keeps the formula's seed meanwhile.
    return {s.asked && s.waited ? DailyOffer::Asking : DailyOffer::Unranked, 0, ""};
}

std::string DailyFetcher::TakeError() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    std::string out;
    out.swap(shared->error);
    return out;
}
