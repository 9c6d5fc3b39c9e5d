#include "app/online/OnlineUploads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/online/BoardKey.h"
#include "platform/Language.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

struct OnlineUploads::Shared {
    // Whatever the libraries throw (no memory, a file system error) is a
    // retry at the next start, never the end of the game.
    UploadOutcome Send(const fs::path& file) {
        UploadOutcome outcome;
        try {
            if (key.empty() && !LoadOrMakeBoardKey(keyFile, &key, &outcome.error)) return outcome;
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            if (in.bad()) {
                outcome.error = "the queued replay " + file.string() + " cannot be read";
                return outcome;
            }
            return UploadReplay(board, bytes, name, key);
        } catch (const std::exception& e) {
            outcome.error = std::string("the upload failed: ") + e.what();
        } catch (...) {
            outcome.error = "the upload failed";
        }
        outcome.kind = UploadOutcome::Retry;
        return outcome;
    }

    BoardAddress board;
    std::string name;
    fs::path folder;
    std::string keyFile;
    std::string key;  // read or made before the first upload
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
            const UploadOutcome outcome = Send(file);
            std::error_code error;
            if (outcome.kind != UploadOutcome::Retry) fs::remove(file, error);
            std::lock_guard<std::mutex> lock(mutex);
            outcomes.push_back(outcome);
            if (outcome.kind == UploadOutcome::Retry) offline = true;
            busy = false;
        }
    }
};

OnlineUploads::OnlineUploads(const BoardAddress& board, const std::string& name, const std::string& folder,
                             const std::string& keyFile, const Files& files)
    : shared(std::make_shared<Shared>()), files(files) {
    shared->board = board;
    shared->name = name;
    shared->folder = folder;
    shared->keyFile = keyFile;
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
    if (files.WriteFileAtomically(target.string(), replay.data(), replay.size()) != 0) return;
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

int OnlineUploads::Pending() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    const int untaken = static_cast<int>(shared->outcomes.size());
    if (shared->offline) return untaken;
    return untaken + static_cast<int>(shared->queue.size()) + (shared->busy ? 1 : 0);
}

bool OnlineUploads::Idle() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    return !shared->busy && (shared->queue.empty() || shared->offline);
}

std::string OutcomeNotice(const UploadOutcome& outcome, const Language& language) {
    char line[256];
    if (outcome.kind == UploadOutcome::Ranked) {
        // TRANSLATORS: the score board's answer on the title: rank, then how many entries; fits in 628 pixels
        std::snprintf(line, sizeof line, language.Tr("スコアボード：%lld位（%lld件中）").c_str(),
                      static_cast<long long>(outcome.rank), static_cast<long long>(outcome.total));
        return line;
    }
    if (outcome.kind == UploadOutcome::NameRefused) {
        if (outcome.reason == "name-taken")
            // TRANSLATORS: the score board refused the upload: another player's key holds this name (or one like it); fits in 628 pixels
            return language.Tr("スコアボード：この名前は別のプレイヤーのものです");
        if (outcome.reason == "address-banned")
            // TRANSLATORS: the score board's operator takes no uploads from the player's address; fits in 628 pixels
            return language.Tr("スコアボード：この場所からは受け付けられません");
        // TRANSLATORS: the score board's operator has banned this player name; fits in 628 pixels
        return language.Tr("スコアボード：この名前は使えません");
    }
    if (outcome.kind == UploadOutcome::Unreadable)
        // TRANSLATORS: the score board answered, but not in a way the game can read; fits in 628 pixels
        return language.Tr("スコアボード：答えが読めませんでした");
    if (outcome.kind == UploadOutcome::Refused && outcome.reason == "name-invalid")
        // TRANSLATORS: the player's name (name= in zelm.ini) is empty or invisible to the score board; fits in 628 pixels
        return language.Tr("スコアボード：名前が受け付けられません（zelm.ini の name=）");
    if (outcome.kind == UploadOutcome::Refused)
        // TRANSLATORS: the score board did not take the replay (it did not play back as recorded); fits in 628 pixels
        return language.Tr("スコアボード：このリプレイは受け付けられませんでした");
    // TRANSLATORS: the score board could not be reached; the replay is kept and sent at the next start; fits in 628 pixels
    return language.Tr("スコアボードにつながりません（次の起動時に送ります）");
}

void AwaitBoardAnswer(int ahead, BoardAnswer* answer) {
    *answer = BoardAnswer{};
    answer->ahead = ahead;
    answer->state = BoardAnswer::Sending;
}

void TellBoardAnswer(const std::vector<UploadOutcome>& outcomes, bool idle, const Language& language,
                     BoardAnswer* answer) {
    for (const UploadOutcome& o : outcomes) {
        if (answer->state != BoardAnswer::Sending) return;
        if (answer->ahead > 0) {
            --answer->ahead;
            continue;
        }
        answer->state = BoardAnswer::Answered;
        answer->line = OutcomeNotice(o, language);
    }
    if (answer->state == BoardAnswer::Sending && idle) {
        answer->state = BoardAnswer::Answered;
        answer->line = OutcomeNotice(UploadOutcome{}, language);
    }
}
