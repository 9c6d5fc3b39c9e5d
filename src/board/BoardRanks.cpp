#include "board/BoardRanks.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>

namespace {

// The board's order, its one definition: the keys of a place, first to last,
// each a column of best and of entries, read from an entry, with its
// direction. RanksBefore and every ORDER BY of the ranks (the index
// best_order's too) are made from it. The landed schema step that made
// best_order is among them: a new order is a new step, and leaves that one's
// text as it was.
struct RankKey {
    std::string_view column;
    bool descending;
    int64_t (*of)(const BoardEntry&);
};
constexpr RankKey kRankOrder[] = {
    {"score", true, [](const BoardEntry& e) -> int64_t { return e.score; }},
    {"uploaded_at", false, [](const BoardEntry& e) { return e.uploadedAt; }},
    {"id", false, [](const BoardEntry& e) { return e.id; }},
};
// The counts (kAhead) bucket a place by its score, higher first, and then by
// its upload time; the ties of one score are the other keys, ascending, bound
// as two parameters (kAhead's $8 $9, kTopAfter's $4 $5).
static_assert(kRankOrder[0].column == "score" && kRankOrder[0].descending);
static_assert(kRankOrder[1].column == "uploaded_at" && std::size(kRankOrder) == 3);
static_assert(std::none_of(std::begin(kRankOrder) + 1, std::end(kRankOrder),
                           [](const RankKey& k) { return k.descending; }));

// SQL text joined at compile time, so that every statement stays a constant.
template <size_t N>
struct Sql {
    char text[N] = {};  // with its terminating zero
    constexpr Sql() = default;
    constexpr Sql(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: made from literals
    static constexpr size_t kLength = N - 1;
};

template <size_t N>
constexpr Sql<N> AsSql(const Sql<N>& sql) {
    return sql;
}
template <size_t N>
constexpr Sql<N> AsSql(const char (&text)[N]) {
    return Sql<N>(text);
}
template <size_t... N>
constexpr auto JoinSql(const Sql<N>&... parts) {
    Sql<(N + ...) - sizeof...(N) + 1> out;
    size_t at = 0;
    ((std::copy_n(parts.text, Sql<N>::kLength, out.text + at), at += Sql<N>::kLength), ...);
    return out;
}
template <class... Parts>
constexpr auto Join(const Parts&... parts) {
    return JoinSql(AsSql(parts)...);
}

// The keys from the from'th on as SQL columns of a table (prefix "b." for
// best's as b), with their directions or without.
template <size_t From, bool Directions, size_t P>
constexpr auto Columns(const char (&prefix)[P]) {
    constexpr size_t kLength = [] {
        size_t n = 0;
        for (size_t i = From; i < std::size(kRankOrder); ++i)
            n += (i > From ? 2 : 0) + (P - 1) + kRankOrder[i].column.size() +
                 (Directions && kRankOrder[i].descending ? 5 : 0);
        return n;
    }();
    Sql<kLength + 1> out;
    size_t at = 0;
    auto put = [&](std::string_view text) {
        for (char c : text) out.text[at++] = c;
    };
    for (size_t i = From; i < std::size(kRankOrder); ++i) {
        if (i > From) put(", ");
        put(std::string_view(prefix, P - 1));
        put(kRankOrder[i].column);
        if (Directions && kRankOrder[i].descending) put(" DESC");
    }
    return out;
}

constexpr auto kOrder = Columns<0, true>("");       // score DESC, uploaded_at, id
constexpr auto kOrderOfB = Columns<0, true>("b.");  // of best's as b
constexpr auto kTies = Columns<1, false>("");       // within one score: uploaded_at, id

}  // namespace

bool RanksBefore(const BoardEntry& a, const BoardEntry& b) {
    for (const RankKey& key : kRankOrder) {
        const int64_t x = key.of(a), y = key.of(b);
        if (x != y) return key.descending ? x > y : x < y;
    }
    return false;
}

namespace {

// The first schema, as boards were made before versions.
const char* const kFirstSqlite =
    "CREATE TABLE IF NOT EXISTS entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " digest TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL, max_chain INTEGER NOT NULL, level INTEGER NOT NULL,"
    " frames INTEGER NOT NULL, seed INTEGER NOT NULL,"
    " daily TEXT, uploaded_at INTEGER NOT NULL,"
    " removed INTEGER NOT NULL DEFAULT 0,"
    " replay BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries(removed, score DESC, uploaded_at, id);"
    "CREATE INDEX IF NOT EXISTS entries_daily ON entries(daily, removed, score DESC, uploaded_at, id);";

const char* const kFirstPostgres =
    "CREATE TABLE IF NOT EXISTS entries ("
    " id BIGSERIAL PRIMARY KEY,"
    " digest TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL, max_chain INTEGER NOT NULL, level INTEGER NOT NULL,"
    " frames INTEGER NOT NULL, seed INTEGER NOT NULL,"
    " daily TEXT, uploaded_at BIGINT NOT NULL,"
    " removed BOOLEAN NOT NULL DEFAULT FALSE,"
    " replay BYTEA NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries(removed, score DESC, uploaded_at, id);"
    "CREATE INDEX IF NOT EXISTS entries_daily ON entries(daily, removed, score DESC, uploaded_at, id);";

// One place per player: each board's bests and their counts, built from the
// entries there are. The old indexes served listings of every entry.
constexpr auto kOnePlacePerPlayer =
    Join("CREATE INDEX entries_player ON entries (name, ", kOrder,
         ");"
         "DROP INDEX IF EXISTS entries_rank;"
         "DROP INDEX IF EXISTS entries_daily;"
         "CREATE TABLE best (board TEXT NOT NULL, name TEXT NOT NULL, id BIGINT NOT NULL,"
         " score INTEGER NOT NULL, uploaded_at BIGINT NOT NULL, PRIMARY KEY (board, name));"
         "CREATE TABLE rank_counts (board TEXT NOT NULL, level INTEGER NOT NULL, bucket BIGINT NOT NULL,"
         " sub BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, level, bucket, sub));"
         "INSERT INTO best (board, name, id, score, uploaded_at)"
         " SELECT board, name, id, score, uploaded_at FROM ("
         "  SELECT '' AS board, name, id, score, uploaded_at,"
         "   ROW_NUMBER() OVER (PARTITION BY name ORDER BY ",
         kOrder,
         ") AS place"
         "   FROM entries WHERE NOT removed"
         "  UNION ALL"
         "  SELECT daily, name, id, score, uploaded_at,"
         "   ROW_NUMBER() OVER (PARTITION BY daily, name ORDER BY ",
         kOrder,
         ")"
         "   FROM entries WHERE NOT removed AND daily IS NOT NULL) AS games"
         " WHERE place = 1;"
         "CREATE INDEX best_order ON best (board, ",
         kOrder,
         ");"
         "INSERT INTO rank_counts SELECT board, 0, score, 0, COUNT(*) FROM best GROUP BY board, score;"
         "INSERT INTO rank_counts SELECT board, 1, score >> 8, 0, COUNT(*) FROM best GROUP BY board, score >> 8;"
         "INSERT INTO rank_counts SELECT board, 2, score >> 16, 0, COUNT(*) FROM best GROUP BY board, score >> 16;"
         "INSERT INTO rank_counts SELECT board, 3, 0, 0, COUNT(*) FROM best GROUP BY board;"
         "INSERT INTO rank_counts SELECT board, 4, score, uploaded_at >> 32, COUNT(*) FROM best"
         " GROUP BY board, score, uploaded_at >> 32;"
         "INSERT INTO rank_counts SELECT board, 5, score, uploaded_at >> 24, COUNT(*) FROM best"
         " GROUP BY board, score, uploaded_at >> 24;"
         "INSERT INTO rank_counts SELECT board, 6, score, uploaded_at >> 16, COUNT(*) FROM best"
         " GROUP BY board, score, uploaded_at >> 16;"
         "INSERT INTO rank_counts SELECT board, 7, score, uploaded_at >> 8, COUNT(*) FROM best"
         " GROUP BY board, score, uploaded_at >> 8;");

// Names owned by keys, the operator's banned address blocks, the readiness
// probe's row, and (PostgreSQL) the upload rate's buckets shared by every
// server. Boards made before versions may have them already. entries_player
// serves lookups by name, so entries_name is not kept.
#define ZELM_NAMES_STEP(BOOL, FALSE_, BIGINT)                                            \
    "CREATE TABLE IF NOT EXISTS names (skeleton TEXT PRIMARY KEY, key_hash TEXT,"        \
    " banned " BOOL " NOT NULL DEFAULT " FALSE_ ", since " BIGINT                        \
    " NOT NULL);"                                                                        \
    "CREATE TABLE IF NOT EXISTS banned_addresses (block TEXT PRIMARY KEY, since " BIGINT \
    " NOT NULL);"                                                                        \
    "DROP INDEX IF EXISTS entries_name;"                                                 \
    "CREATE TABLE IF NOT EXISTS ready_probe (id INTEGER PRIMARY KEY, at " BIGINT " NOT NULL);"
const char* const kNamesSqlite = ZELM_NAMES_STEP("INTEGER", "0", "INTEGER");
const char* const kNamesPostgres = ZELM_NAMES_STEP("BOOLEAN", "FALSE", "BIGINT")
    "CREATE TABLE IF NOT EXISTS upload_tokens (address TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL,"
    " last_ms BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS upload_tokens_age ON upload_tokens(last_ms);";
#undef ZELM_NAMES_STEP

// A large board's first plans need statistics: without them PostgreSQL
// sorted all of best to skip an offset. Its autovacuum keeps them after;
// SQLite plans well without any, and would keep a small board's for ever.
const char* const kAnalyzePostgres = "ANALYZE entries; ANALYZE best; ANALYZE rank_counts;";

// Levels 0 to 2: scores >> 0, 8, 16. Level 3: the whole board. Levels 4 to
// 7: of one score, upload times >> 32, 24, 16, 8 (ms), so that a score every
// player ties on ranks as fast as any.
constexpr int kScoreShift[] = {0, 8, 16};
constexpr int kTotalLevel = 3;
constexpr int kTimeShift[] = {32, 24, 16, 8};

// Count changes merged, then written in one order by every writer, so two
// PostgreSQL transactions never wait on each other's rows crosswise.
using CountKey = std::tuple<std::string, int, int64_t, int64_t>;
using Counts = std::map<CountKey, int64_t>;

void Count(Counts& counts, const std::string& board, const BestGame& game, int64_t delta) {
    int level = 0;
    for (int shift : kScoreShift) counts[{board, level++, game.score >> shift, 0}] += delta;
    counts[{board, kTotalLevel, 0, 0}] += delta;
    level = kTotalLevel + 1;
    for (int shift : kTimeShift) counts[{board, level++, game.score, game.uploadedAt >> shift}] += delta;
}

void Write(RankRows& rows, const Counts& counts) {
    for (const auto& [key, delta] : counts)
        if (delta != 0) rows.AddCount(std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key), delta);
}

BoardEntry AsEntry(const BestGame& game) {
    BoardEntry e;
    e.id = game.id;
    e.score = game.score;
    e.uploadedAt = game.uploadedAt;
    return e;
}

// All time first, then the day: every writer locks a player's places in this order.
std::vector<std::string> BoardsOf(const BoardEntry& entry) {
    if (entry.daily.empty()) return {""};
    return {"", entry.daily};
}

}  // namespace

const std::vector<SchemaStep>& SchemaSteps() {
    static const std::vector<SchemaStep> steps = {
        {kFirstSqlite, kFirstPostgres},
        {kOnePlacePerPlayer.text, std::string(kOnePlacePerPlayer.text) + kAnalyzePostgres},
        {kNamesSqlite, kNamesPostgres},
    };
    return steps;
}

namespace rank_sql {
const char* const kBest = "SELECT id, score, uploaded_at FROM best WHERE board = $1 AND name = $2";
const char* const kInsertBest =
    "INSERT INTO best (board, name, id, score, uploaded_at) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT (board, name) DO NOTHING RETURNING id";
const char* const kUpdateBest = "UPDATE best SET id = $3, score = $4, uploaded_at = $5 WHERE board = $1 AND name = $2";
const char* const kDeleteBest = "DELETE FROM best WHERE board = $1 AND name = $2";
constexpr auto kNextBestSql = Join(
    "SELECT id, score, uploaded_at FROM entries WHERE name = $1 AND NOT removed AND ($2 = '' OR daily = $2)"
    " ORDER BY ",
    kOrder, " LIMIT 1");
const char* const kNextBest = kNextBestSql.text;
const char* const kAddCount =
    "INSERT INTO rank_counts (board, level, bucket, sub, n) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT (board, level, bucket, sub) DO UPDATE SET n = rank_counts.n + excluded.n";
constexpr auto kAheadSql = Join(
    "SELECT (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 2 AND bucket > $2)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 1 AND bucket > $3 AND bucket < $4)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 0 AND bucket > $5 AND bucket < $6)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 4 AND bucket = $7 AND sub < $10)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 5 AND bucket = $7"
    "    AND sub >= $11 AND sub < $12)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 6 AND bucket = $7"
    "    AND sub >= $13 AND sub < $14)"
    " + (SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 7 AND bucket = $7"
    "    AND sub >= $15 AND sub < $16)"
    // uploaded_at <= $8 is implied; said, it lets PostgreSQL see a quarter second's range.
    " + (SELECT COUNT(*) FROM best WHERE board = $1 AND score = $7 AND uploaded_at >= $17"
    "    AND uploaded_at <= $8 AND (",
    kTies, ") < ($8, $9))");
const char* const kAhead = kAheadSql.text;
const char* const kTotal = "SELECT COALESCE(SUM(n), 0) FROM rank_counts WHERE board = $1 AND level = 3";
// The offset is skipped in best_order alone, before any entry is read.
constexpr auto kTopSql = Join(
    "SELECT e.id, e.name, e.score, e.max_chain, e.level, e.frames, e.seed, e.daily, e.uploaded_at, e.digest"
    " FROM (SELECT id, score, uploaded_at FROM best WHERE board = $1"
    "  ORDER BY ",
    kOrder, " LIMIT $2 OFFSET $3) AS b JOIN entries e ON e.id = b.id ORDER BY ", kOrderOfB);
const char* const kTop = kTopSql.text;
// Two seeks of best_order, each as long as a page: the place's own score
// after it, then the scores below (a score many players share is not read
// from its start).
constexpr auto kTopAfterSql = Join(
    "SELECT e.id, e.name, e.score, e.max_chain, e.level, e.frames, e.seed, e.daily, e.uploaded_at, e.digest"
    " FROM (SELECT * FROM (SELECT id, score, uploaded_at FROM best"
    "   WHERE board = $1 AND score = $3 AND (",
    kTies, ") > ($4, $5) ORDER BY ", kTies,
    " LIMIT $2) AS tied"
    "  UNION ALL SELECT * FROM (SELECT id, score, uploaded_at FROM best"
    "   WHERE board = $1 AND score < $3 ORDER BY ",
    kOrder, " LIMIT $2) AS below) AS b JOIN entries e ON e.id = b.id ORDER BY ", kOrderOfB, " LIMIT $2");
const char* const kTopAfter = kTopAfterSql.text;
}  // namespace rank_sql

std::vector<int64_t> AheadParams(const BestGame& game) {
    const int64_t s = game.score, u = game.uploadedAt;
    // At each level, the buckets ahead within the bucket above it.
    return {s >> 16, s >> 8,       ((s >> 16) + 1) << 8, s,       ((s >> 8) + 1) << 8, s,       u,
            game.id, u >> 32,      (u >> 32) << 8,       u >> 24, (u >> 24) << 8,      u >> 16, (u >> 16) << 8,
            u >> 8,  (u >> 8) << 8};
}

void PlaceGame(RankRows& rows, const BoardEntry& entry) {
    const BestGame game{entry.id, entry.score, entry.uploadedAt};
    Counts counts;
    for (const std::string& board : BoardsOf(entry)) {
        std::optional<BestGame> best = rows.Best(board, entry.name, true);
        if (!best) {
            if (rows.InsertBest(board, entry.name, game)) {
                Count(counts, board, game, 1);
                continue;
            }
            best = rows.Best(board, entry.name, true);  // committed meanwhile by another writer
            if (!best) throw StoreError("a player's place vanished");
        }
        if (!RanksBefore(entry, AsEntry(*best))) continue;
        rows.UpdateBest(board, entry.name, game);
        Count(counts, board, *best, -1);
        Count(counts, board, game, 1);
    }
    Write(rows, counts);
}

void UnplaceGame(RankRows& rows, const BoardEntry& entry) {
    Counts counts;
    for (const std::string& board : BoardsOf(entry)) {
        const std::optional<BestGame> best = rows.Best(board, entry.name, true);
        if (!best || best->id != entry.id) continue;
        Count(counts, board, *best, -1);
        if (const std::optional<BestGame> next = rows.NextBest(board, entry.name)) {
            rows.UpdateBest(board, entry.name, *next);
            Count(counts, board, *next, 1);
        } else {
            rows.DeleteBest(board, entry.name);
        }
    }
    Write(rows, counts);
}

Standing StandingIn(RankRows& rows, const BoardEntry& entry) {
    Standing standing;
    // rank 0 where the player has no place (the game was taken off the board).
    auto place = [&](const std::string& board, int64_t* rank, int64_t* total) {
        const std::optional<BestGame> best = rows.Best(board, entry.name, false);
        if (best) *rank = rows.Ahead(board, *best) + 1;
        if (total) *total = rows.Total(board);
        return best;
    };
    const std::optional<BestGame> best = place("", &standing.rank, &standing.total);
    standing.ranked = best && best->id == entry.id;
    if (!entry.daily.empty()) place(entry.daily, &standing.dailyRank, nullptr);
    return standing;
}

ScorePage ListIn(RankRows& rows, const ScoreQuery& query) {
    ScorePage page;
    std::optional<BestGame> after;
    if (query.after) after = BestGame{query.after->id, query.after->score, query.after->uploadedAt};
    page.entries = rows.Top(query.daily, query.limit, after ? 0 : query.offset, after);
    page.total = rows.Total(query.daily);
    if (!after)
        page.ahead = query.offset;
    else if (page.entries.empty())
        page.ahead = page.total;
    else
        page.ahead = rows.Ahead(query.daily, {page.entries[0].id, page.entries[0].score, page.entries[0].uploadedAt});
    return page;
}
