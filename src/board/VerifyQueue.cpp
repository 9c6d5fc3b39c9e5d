/*
 * Runs submitted jobs on a fixed set of threads that sleep until there is a job or the queue is
 * stopping. The mutex guards the jobs and the stopping flag.
 */
#include "board/VerifyQueue.h"

// At least one worker starts; a capacity of 0 or less refuses every job.
VerifyQueue::VerifyQueue(int workers, int capacity) : capacity(capacity < 0 ? 0 : static_cast<size_t>(capacity)) {
    for (int i = 0; i < (workers < 1 ? 1 : workers); ++i) threads.emplace_back([this] { Work(); });
}

VerifyQueue::~VerifyQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
}

bool VerifyQueue::TrySubmit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The capacity counts jobs not yet taken by a worker.
        if (stopping || jobs.size() >= capacity) return false;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

int VerifyQueue::Waiting() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(jobs.size());
}

void VerifyQueue::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            // Checked on jobs rather than stopping, so the queue is emptied before a worker ends.
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Runs unlocked, so others can submit meanwhile. An exception leaving a job would end the
        // program.
        job();
    }
}
