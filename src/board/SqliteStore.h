// The embedded store: one SQLite file in WAL mode with synchronous=FULL, so
// a commit is on disk (the log synced) before Add returns. One connection
// behind a mutex: SQLite writes one at a time anyway, and the board's
// queries are small.
#pragma once

#include <mutex>
#include <string>

#include "board/BoardStore.h"
#include "board/RateLimiter.h"

struct sqlite3;

class SqliteStore : public BoardStore {
public:
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    AddResult Add(BoardEntry& entry, const std::vector<uint8_t>& file) override;
    std::optional<BoardEntry> Find(int64_t id) override;
    bool ReplayFile(int64_t id, std::vector<uint8_t>* file) override;
    Standing StandingOf(const BoardEntry& entry) override;
    ScorePage List(const ScoreQuery& query) override;
    bool Remove(int64_t id) override;
    void ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) override;
    bool Healthy() override;
    void Backup(const std::string& path) override;
    bool Writable() override;
    bool TakeUploadToken(const std::string& key, double perSecond, double burst) override;

    NameClaim ClaimName(const std::string& skeleton, const std::string& keyHash) override;
    bool ResetName(const std::string& skeleton) override;
    void BanName(const std::string& skeleton) override;
    bool MoveName(const std::string& from, const std::string& to) override;
    void BanAddress(const std::string& block) override;
    bool AddressBanned(const std::string& block) override;
    std::vector<std::string> EntryNames() override;
    int64_t RenameEntries(const std::vector<std::string>& names, const std::string& to) override;
    int64_t RemoveEntriesNamed(const std::vector<std::string>& names) override;

private:
    std::mutex mutex;
    sqlite3* db = nullptr;
    // One file has one server: its rates need not be written down.
    RateLimiter rates;
};
