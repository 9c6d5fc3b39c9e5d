#include "app/online/OnlineUploads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Language.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

struct OnlineUploads::Shared {
    BoardAddress board;
    std::string name;
    fs::path folder;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<fs::path> queue;
    std::vector<UploadOutcome> outcomes;
    bool stopping = false;
    bool busy = false;
    bool offline = false;  // the board did not answer: the rest waits for the next start

    void Run() {
        for (;;) {
            fs::path file;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || (!queue.empty() && !offline); });
                if (stopping) return;
                file = queue.front();
                queue.pop_front();
                busy = true;
            }
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            in.close();
            const UploadOutcome outcome = UploadReplay(board, bytes, name);
            std::error_code error;
            if (outcome.kind != UploadOutcome::Retry) fs::remove(file, error);
            std::lock_guard<std::mutex> lock(mutex);
            outcomes.push_back(outcome);
            if (outcome.kind == UploadOutcome::Retry) offline = true;
            busy = false;
        }
    }
};

OnlineUploads::OnlineUploads(const BoardAddress& board, const std::string& name, const std::string& folder)
    : shared(std::make_shared<Shared>()) {
    shared->board = board;
    shared->name = name;
    shared->folder = folder;
    std::error_code error;
    fs::create_directories(shared->folder, error);
    // What an earlier run could not send, oldest first.
    std::vector<fs::path> left;
    for (const fs::directory_entry& e : fs::directory_iterator(shared->folder, error))
        if (e.is_regular_file() && e.path().extension() == ".rpy") left.push_back(e.path());
    std::sort(left.begin(), left.end());
    shared->queue.assign(left.begin(), left.end());
    std::thread([s = shared] { s->Run(); }).detach();
}

OnlineUploads::~OnlineUploads() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->stopping = true;
    shared->wake.notify_all();
}

void OnlineUploads::Submit(const std::vector<uint8_t>& replay) {
    // Named by time, so the queue goes oldest first; on the disk before the game goes on, never half there.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char stem[64];
    std::snprintf(stem, sizeof stem, "%020lld",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    const fs::path target = shared->folder / (std::string(stem) + ".rpy");
    if (WriteFileAtomically(target.string(), replay.data(), replay.size()) != 0) return;
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->queue.push_back(target);
    shared->wake.notify_all();
}

std::vector<UploadOutcome> OnlineUploads::TakeOutcomes() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    std::vector<UploadOutcome> out;
    out.swap(shared->outcomes);
    return out;
}

bool OnlineUploads::Idle() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    return !shared->busy && (shared->queue.empty() || shared->offline);
}

std::string OutcomeNotice(const UploadOutcome& outcome) {
    char line[256];
    if (outcome.kind == UploadOutcome::Ranked) {
        // TRANSLATORS: the score board's answer on the title: rank, then how many entries; fits in 628 pixels
        std::snprintf(line, sizeof line, Tr("スコアボード：%lld位（%lld件中）").c_str(),
                      static_cast<long long>(outcome.rank), static_cast<long long>(outcome.total));
        return line;
    }
    if (outcome.kind == UploadOutcome::Refused)
        // TRANSLATORS: the score board did not take the replay (it did not play back as recorded); fits in 628 pixels
        return Tr("スコアボード：このリプレイは受け付けられませんでした");
    // TRANSLATORS: the score board could not be reached; the replay is kept and sent at the next start; fits in 628 pixels
    return Tr("スコアボードにつながりません（次の起動時に送ります）");
}
