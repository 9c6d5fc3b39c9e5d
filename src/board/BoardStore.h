// Where the board keeps its entries: one interface, two stores. SQLite (one
// file, the embedded default) and PostgreSQL (several servers, one board).
// Every write is durable before the call returns, so an upload answered as
// accepted survives a crash. A store is used from many threads at once.
//
// The board's code is a service, not the game: its stores and the database
// libraries report failures as exceptions (StoreError), which the server
// turns into answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// An entry's columns in the order both stores read them into a BoardEntry.
inline constexpr const char* kEntryColumns =
    "id, name, score, max_chain, level, frames, seed, daily, uploaded_at, digest";

// The server's clock for uploadedAt: ms since the epoch.
int64_t NowMs();

struct BoardEntry {
    int64_t id = 0;
    std::string name;  // UTF-8, checked by PlayerNameProblem
    int score = 0;
    int maxChain = 0;
    int level = 0;
    int frames = 0;
    int seed = 0;
    std::string daily;       // "YYYY-MM-DD" for a daily game played that day, else ""
    int64_t uploadedAt = 0;  // ms since the epoch, the server's clock
    std::string digest;      // UploadVerdict::gameDigest: one entry per game
};

// A board lists each player (a name) once, with their best game; their
// other games are kept, and found by id, but not ranked.
struct ScoreQuery {
    int limit = 20;
    int64_t offset = 0;
    std::string daily;  // "" all time
    // The page starts after this game's place (its score, uploadedAt and
    // id), so deep pages cost no more than the first. offset is then 0.
    std::optional<BoardEntry> after;
};

// Where an entry's player stands, as an upload's answer gives it.
struct Standing {
    int64_t rank = 0;       // 1 + the players ahead of the player's best
    int64_t total = 0;      // players on the board
    int64_t dailyRank = 0;  // the same on its day's board; 0 for no daily game
    bool ranked = false;    // this game is the player's best of all time
};

struct ScorePage {
    std::vector<BoardEntry> entries;  // best first: score, then the earlier upload
    int64_t total = 0;                // players on the board
    int64_t ahead = 0;                // players before entries[0]
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BoardStore {
public:
    virtual ~BoardStore() = default;

    enum class AddResult { Added, Known, Removed };
    // Adds the entry with its file, unless an entry with the same digest
    // (the same game) is there: then entry becomes the one kept (Known), or Removed when a
    // moderator took it off the board. Added fills id and uploadedAt; the
    // game takes its player's place when it ranks before their best.
    virtual AddResult Add(BoardEntry& entry, const std::vector<uint8_t>& file) = 0;
    // An entry on the board (not removed).
    virtual std::optional<BoardEntry> Find(int64_t id) = 0;
    virtual bool ReplayFile(int64_t id, std::vector<uint8_t>* file) = 0;
    // One look at the board: an upload's answer needs all three.
    virtual Standing StandingOf(const BoardEntry& entry) = 0;
    virtual ScorePage List(const ScoreQuery& query) = 0;
    // Takes an entry off the board; false when there was none. The
    // player's next best game takes their place.
    virtual bool Remove(int64_t id) = 0;
    // Every entry on the board with its file, in id order.
    virtual void ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) = 0;
    virtual bool Healthy() = 0;
    // A consistent copy of the whole board into a new file at path, while
    // it serves. Throws StoreError (PostgreSQL: use pg_dump).
    virtual void Backup(const std::string& path) = 0;

    // Names belong to the key they were first uploaded with; a name is
    // held by its skeleton (NameSkeleton), keys by their hash.
    enum class NameClaim { Free, Owner, Taken, Banned };
    // With a key: claims the name when nobody holds it (Owner), else says
    // whose it is. Without one (keyHash ""), claims nothing: Free while no key holds it.
    virtual NameClaim ClaimName(const std::string& skeleton, const std::string& keyHash) = 0;
    // Frees the name (its key and any ban); false when nothing held it.
    virtual bool ResetName(const std::string& skeleton) = 0;
    virtual void BanName(const std::string& skeleton) = 0;
    // Gives the holder of from's skeleton the skeleton to instead; false when another key holds to.
    virtual bool MoveName(const std::string& from, const std::string& to) = 0;
    // block: AddressBlock's form.
    virtual void BanAddress(const std::string& block) = 0;
    virtual bool AddressBanned(const std::string& block) = 0;
    // The names entries are stored under, each once: operators find a player's spellings here.
    virtual std::vector<std::string> EntryNames() = 0;
    // Every entry under one of names gets the name to; the count changed.
    virtual int64_t RenameEntries(const std::vector<std::string>& names, const std::string& to) = 0;
    // Takes every entry under one of names off the board; the count taken.
    virtual int64_t RemoveEntriesNamed(const std::vector<std::string>& names) = 0;

    // The store takes a write now (a full disk, a read-only database: no).
    virtual bool Writable() = 0;
    // The upload rate's token bucket of one client key, shared by every
    // server of the board: true, and a token taken, when the key may upload.
    virtual bool TakeUploadToken(const std::string& key, double perSecond, double burst) = 0;
};

// "sqlite:PATH" (or a plain path) or "postgresql://..." / "postgres://...".
// poolSize: connections a PostgreSQL store keeps. Throws StoreError.
std::unique_ptr<BoardStore> OpenBoardStore(const std::string& url, int poolSize = 4);

// The URL as it may be printed: a password in it replaced by "***".
std::string RedactDatabaseUrl(const std::string& url);

// The board's order: true when a stands before b (the higher score; of
// equal scores the earlier upload, then the lower id). It and the ranks' SQL
// are made from one table of keys (BoardRanks.cpp); the stores' tests hold
// both stores to it.
bool RanksBefore(const BoardEntry& a, const BoardEntry& b);
