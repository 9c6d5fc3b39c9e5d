// Uploads of finished games in the background. Each replay first goes into
// a queue folder of the player's (Replay/Upload/), then a thread of its own
// sends it, so a frame never waits for the network. What the board answers
// comes back as a line for the title; a replay the board could not take now
// (no network, busy) stays queued and is sent at the next start; one it
// refused, or whose name is another player's, is dropped. Nothing is sent
// unless a board is set. Nothing on the thread can end the game.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/online/BoardClient.h"
#include "core/FinishedGame.h"

// The queue folder's game path.
constexpr const char* kUploadFolder = "Replay\\Upload";

class Files;
class Language;

class OnlineUploads {
public:
    // folder, keyFile: native paths (the key is made at the first upload); files writes the
    // queue. Starts the thread, which first sends what an earlier run left queued.
    OnlineUploads(const BoardAddress& board, const std::string& name, const std::string& folder,
                  const std::string& keyFile, const Files& files);
    // The thread is told to stop; a send in flight is left to end with the process (the
    // file stays queued until the board has answered).
    ~OnlineUploads();
    OnlineUploads(const OnlineUploads&) = delete;
    OnlineUploads& operator=(const OnlineUploads&) = delete;

    // Queues a finished game's replay (written to the folder at once).
    void Submit(const std::vector<uint8_t>& replay);
    // The outcomes since the last call, oldest first.
    std::vector<UploadOutcome> TakeOutcomes();
    // Answers still to come out of TakeOutcomes this run: those not yet
    // taken, and those of files queued or being sent.
    int Pending();
    // True once every queued file has been answered or given up on for this run.
    bool Idle();

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    const Files& files;
};

// The line the title shows for an outcome, in the player's language (cp932).
std::string OutcomeNotice(const UploadOutcome& outcome, const Language& language);

// A game handed over with `ahead` files queued before it: its show waits for
// the answer after theirs.
void AwaitBoardAnswer(int ahead, BoardAnswer* answer);
// The outcomes that came this frame, oldest first, told to the game waiting
// for its answer; idle: the thread will send nothing more this run (offline),
// so a game still waiting is told it goes at the next start.
void TellBoardAnswer(const std::vector<UploadOutcome>& outcomes, bool idle, const Language& language,
                     BoardAnswer* answer);
