// What the two stores share: the schema's steps, the SQL that keeps each
// player's best game on each board (all time, and each day), and the counts
// that rank a game without reading the board. Both stores run the same SQL
// (written with $N parameters; SQLite's are made ?N) through RankRows.
//
// A board's counts: rank_counts (board, level, bucket, sub) holds how many
// players' bests fall in each bucket: by score (one score, scores >> 8,
// >> 16), the whole board, and within one score by upload time (ms >> 32,
// 24, 16, 8). The players ahead of a game are then at most a few hundred
// rows of counts plus the games of its score uploaded within the same 256
// ms, whatever the board's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardStore.h"

// The schema, oldest step first: a database at version v has had steps
// 1..v. A new step goes at the end; a landed step never changes. A database
// with entries and no board_schema table was made before versions: 1.
struct SchemaStep {
    std::string sqlite;
    std::string postgres;
};
const std::vector<SchemaStep>& SchemaSteps();

// A player's place on one board: the game that holds it.
struct BestGame {
    int64_t id = 0;
    int score = 0;
    int64_t uploadedAt = 0;
};

namespace rank_sql {
// $1 board, $2 name -> id, score, uploaded_at (a writer adds FOR UPDATE)
extern const char* const kBest;
// $1 board, $2 name, $3 id, $4 score, $5 uploaded_at; RETURNING a row when inserted
extern const char* const kInsertBest;
extern const char* const kUpdateBest;
// $1 board, $2 name
extern const char* const kDeleteBest;
// $1 name, $2 board ("" all time) -> id, score, uploaded_at of the best game not removed
extern const char* const kNextBest;
// $1 board, $2 level, $3 bucket, $4 sub, $5 delta
extern const char* const kAddCount;
// $1 board, $2..$17 AheadParams -> players ahead
extern const char* const kAhead;
// $1 board -> players on it
extern const char* const kTotal;
// $1 board, $2 limit, $3 offset -> entry columns
extern const char* const kTop;
// $1 board, $2 limit, $3 score, $4 uploaded_at, $5 id -> entry columns after that place
extern const char* const kTopAfter;
}  // namespace rank_sql

// kAhead's $2..$17 for a place.
std::vector<int64_t> AheadParams(const BestGame& game);

// The rows behind the ranks, in the store's current transaction.
class RankRows {
public:
    virtual ~RankRows() = default;
    // lock: held for the write transaction (PostgreSQL's FOR UPDATE).
    virtual std::optional<BestGame> Best(const std::string& board, const std::string& name, bool lock) = 0;
    // false when another writer's place for the player came first.
    virtual bool InsertBest(const std::string& board, const std::string& name, const BestGame& best) = 0;
    virtual void UpdateBest(const std::string& board, const std::string& name, const BestGame& best) = 0;
    virtual void DeleteBest(const std::string& board, const std::string& name) = 0;
    virtual std::optional<BestGame> NextBest(const std::string& board, const std::string& name) = 0;
    virtual void AddCount(const std::string& board, int level, int64_t bucket, int64_t sub, int64_t delta) = 0;
    virtual int64_t Ahead(const std::string& board, const BestGame& game) = 0;
    virtual int64_t Total(const std::string& board) = 0;
    virtual std::vector<BoardEntry> Top(const std::string& board, int limit, int64_t offset,
                                        const std::optional<BestGame>& after) = 0;
};

// After the entry was inserted: it takes its player's place on each of
// its boards where it ranks before their best.
void PlaceGame(RankRows& rows, const BoardEntry& entry);
// After the entry was marked removed: the player's next best game takes its
// place, or the player leaves the board.
void UnplaceGame(RankRows& rows, const BoardEntry& entry);
Standing StandingIn(RankRows& rows, const BoardEntry& entry);
ScorePage ListIn(RankRows& rows, const ScoreQuery& query);
