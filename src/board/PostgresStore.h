// The scale-out store: PostgreSQL through libpqxx, a small pool of
// connections shared by the server's threads. Several servers on several
// machines against one database give one board: ids come from the
// database, a file's digest is unique there, and a commit is durable
// (synchronous_commit as the database sets it, on by default) before Add
// returns. Every statement takes its values as bound parameters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/BoardStore.h"

class PostgresStore : public BoardStore {
public:
    PostgresStore(const std::string& url, int poolSize);
    ~PostgresStore() override;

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
    class Lease;
    struct Connection;  // a pqxx::connection
    std::unique_ptr<Connection> Connect();

    std::string url;
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<Connection>> idle;
    int outstanding = 0;  // connections made and not closed
    int poolSize;
    std::atomic<uint64_t> tokensTaken{0};
};
