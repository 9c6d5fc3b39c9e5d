// The re-play of uploads: a fixed number of worker threads and a bounded
// queue in front of them. However many uploads arrive, no more than the
// workers re-play at once and no more than the queue's capacity wait; the
// rest are turned away at once (the server answers 503 with Retry-After).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class VerifyQueue {
public:
    VerifyQueue(int workers, int capacity);
    ~VerifyQueue();  // the jobs waiting still run; then the workers end
    VerifyQueue(const VerifyQueue&) = delete;
    VerifyQueue& operator=(const VerifyQueue&) = delete;

    // Queues the job for a worker; false, and nothing queued, when full.
    bool TrySubmit(std::function<void()> job);
    int Waiting();

private:
    void Work();

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    size_t capacity;
    bool stopping = false;
    std::vector<std::thread> threads;
};
