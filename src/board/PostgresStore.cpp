/*
 * Keeps the board's entries, replay files, names, bans and upload limits in PostgreSQL. A method
 * that needs the database borrows a pooled connection through a Lease, opens a transaction on it
 * and runs inside Guard, which turns a failure into a StoreError. Changes to which entries are on
 * the board go through PostgresRanks on the same transaction, so the rows and the players' places
 * are committed together or not at all. The constructor brings the schema up to date before other
 * calls can run.
 */
#include "board/PostgresStore.h"

#include <algorithm>
#include <atomic>
#include <pqxx/pqxx>

#include "board/BoardRanks.h"

namespace {

// Any number: servers starting together make the tables one at a time.
constexpr int64_t kSchemaLock = 0x5a656c6d;  // "Zelm"

// Reads by position, so a query must select kEntryColumns first and in this order. What a query
// adds after them is at index 10: removed in the known statement, replay in ForEach. A NULL daily
// becomes the empty string, the reverse of OrNull.
BoardEntry EntryOf(const pqxx::row& row) {
    BoardEntry e;
    e.id = row[0].as<int64_t>();
    e.name = row[1].as<std::string>();
    e.score = row[2].as<int>();
    e.maxChain = row[3].as<int>();
    e.level = row[4].as<int>();
    e.frames = row[5].as<int>();
    e.seed = row[6].as<int>();
    e.daily = row[7].is_null() ? std::string() : row[7].as<std::string>();
    e.uploadedAt = row[8].as<int64_t>();
    e.digest = row[9].as<std::string>();
    return e;
}

std::vector<uint8_t> BytesOf(const pqxx::field& field) {
    const pqxx::binarystring bytes(field);
    return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size());
}

// "" is bound as NULL.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The database's message without the connection string (which may hold a password).
[[noreturn]] void Rethrow(const std::exception& e) { throw StoreError(std::string("postgresql: ") + e.what()); }

BestGame BestOf(const pqxx::row& row) { return {row[0].as<int64_t>(), row[1].as<int>(), row[2].as<int64_t>()}; }

}  // namespace

// The statements of an upload and of the board's ranks, prepared once per
// connection (pqxx prepares each on its first use).
struct PostgresStore::Connection {
    explicit Connection(const std::string& url) : db(url) {
        // A digest already stored gives no row back instead of an error. An error would abort the
        // transaction, which Add still needs to look up the stored entry.
        db.prepare(
            "add",
            "INSERT INTO entries (digest, name, score, max_chain, level, frames, seed, daily, uploaded_at, replay)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (digest) DO NOTHING RETURNING id");
        // One round trip: the bucket refilled for the time since it was last
        // seen, a token taken only when one is there (no row back: refused).
        db.prepare(
            "token",
            "INSERT INTO upload_tokens AS t (address, tokens, last_ms) VALUES ($1, $3::float8 - 1, $4::bigint)"
            " ON CONFLICT (address) DO UPDATE SET"
            " tokens = LEAST($3::float8, t.tokens + GREATEST(0, $4::bigint - t.last_ms) * $2::float8 / 1000.0) - 1,"
            " last_ms = $4::bigint"
            " WHERE LEAST($3::float8, t.tokens + GREATEST(0, $4::bigint - t.last_ms) * $2::float8 / 1000.0) >= 1"
            " RETURNING tokens");
        // Removed entries are matched too, with the flag as an extra column, so a game taken off
        // the board is recognised when its file is sent again.
        db.prepare("known", std::string("SELECT ") + kEntryColumns + ", removed FROM entries WHERE digest = $1");
        db.prepare("best", rank_sql::kBest);
        // FOR UPDATE keeps the row locked until the transaction ends, so two transactions that
        // read a name's best this way take turns.
        db.prepare("best_lock", std::string(rank_sql::kBest) + " FOR UPDATE");
        db.prepare("insert_best", rank_sql::kInsertBest);
        db.prepare("update_best", rank_sql::kUpdateBest);
        db.prepare("delete_best", rank_sql::kDeleteBest);
        db.prepare("next_best", rank_sql::kNextBest);
        db.prepare("add_count", rank_sql::kAddCount);
        db.prepare("ahead", rank_sql::kAhead);
        db.prepare("total", rank_sql::kTotal);
        db.prepare("top", rank_sql::kTop);
        db.prepare("top_after", rank_sql::kTopAfter);
    }
    pqxx::connection db;
};

namespace {

class PostgresRanks : public RankRows {
public:
    // Borrows the caller's transaction, which must outlive this object. Nothing here commits:
    // changes to the places stand or fall with the caller's own commit.
    explicit PostgresRanks(pqxx::transaction_base& work) : work(work) {}
    std::optional<BestGame> Best(const std::string& board, const std::string& name, bool lock) override {
        const pqxx::result best = work.exec_prepared(lock ? "best_lock" : "best", board, name);
        if (best.empty()) return std::nullopt;
        return BestOf(best[0]);
    }
    bool InsertBest(const std::string& board, const std::string& name, const BestGame& best) override {
        return !work.exec_prepared("insert_best", board, name, best.id, best.score, best.uploadedAt).empty();
    }
    void UpdateBest(const std::string& board, const std::string& name, const BestGame& best) override {
        work.exec_prepared("update_best", board, name, best.id, best.score, best.uploadedAt);
    }
    void DeleteBest(const std::string& board, const std::string& name) override {
        work.exec_prepared("delete_best", board, name);
    }
    std::optional<BestGame> NextBest(const std::string& board, const std::string& name) override {
        // Takes the name first and the board second, the other way round from the other statements
        // here; both are strings, so a swap would compile and go unnoticed.
        const pqxx::result next = work.exec_prepared("next_best", name, board);
        if (next.empty()) return std::nullopt;
        return BestOf(next[0]);
    }
    void AddCount(const std::string& board, int level, int64_t bucket, int64_t sub, int64_t delta) override {
        work.exec_prepared("add_count", board, level, bucket, sub, delta);
    }
    int64_t Ahead(const std::string& board, const BestGame& game) override {
        // The sixteen values must come in the order the statement numbers them, following the
        // board as its first parameter.
        const std::vector<int64_t> p = AheadParams(game);
        return work
            .exec_prepared("ahead", board, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
                           p[12], p[13], p[14], p[15])[0][0]
            .as<int64_t>();
    }
    int64_t Total(const std::string& board) override { return work.exec_prepared("total", board)[0][0].as<int64_t>(); }
    std::vector<BoardEntry> Top(const std::string& board, int limit, int64_t offset,
                                const std::optional<BestGame>& after) override {
        // With after set, the page continues from that game's score, upload time and id, and
        // offset is ignored.
        const pqxx::result rows =
            after ? work.exec_prepared("top_after", board, limit, after->score, after->uploadedAt, after->id)
                  : work.exec_prepared("top", board, limit, offset);
        std::vector<BoardEntry> entries;
        for (const pqxx::row& row : rows) entries.push_back(EntryOf(row));
        return entries;
    }

private:
    pqxx::transaction_base& work;
};

// Takes the name's entries on the board off it, and so the name off its
// places; the entries taken.
std::vector<BoardEntry> UnplaceNamed(pqxx::work& work, PostgresRanks& ranks, const std::string& name) {
    std::vector<BoardEntry> entries;
    for (const pqxx::row& row :
         work.exec_params(std::string("UPDATE entries SET removed = TRUE WHERE name = $1 AND NOT removed RETURNING ") +
                              kEntryColumns,
                          name))
        entries.push_back(EntryOf(row));
    // All the entries are marked removed before the first is unplaced, the same order as in
    // Remove. Entries removed earlier don't come back from the update, so they aren't unplaced
    // twice.
    for (const BoardEntry& entry : entries) UnplaceGame(ranks, entry);
    return entries;
}

}  // namespace

// A connection borrowed from the pool for one call; one that broke is dropped.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store(store) {
        // Waits without a time limit while the pool is used up. A thread that holds a lease must
        // not take another: with a pool of one it would wait for itself.
        std::unique_lock<std::mutex> lock(store.mutex);
        store.returned.wait(lock, [&] { return !store.idle.empty() || store.outstanding < store.poolSize; });
        if (!store.idle.empty()) {
            connection = std::move(store.idle.back());
            store.idle.pop_back();
            return;
        }
        // Counted before the lock is let go, so other threads can't push the pool past its size
        // meanwhile. Connecting runs unlocked, as it may be slow and would hold up other leases.
        ++store.outstanding;
        lock.unlock();
        try {
            connection = store.Connect();
        } catch (...) {
            // The destructor doesn't run for a constructor that threw, so the count is given back
            // here.
            Drop();
            throw;
        }
    }
    // A working connection returns to idle and stays counted in outstanding; a broken one is
    // closed and uncounted, so a waiting thread may open another. Methods declare their
    // transaction after the lease, so it is destroyed first, and an uncommitted one is rolled back
    // before the connection is passed on.
    ~Lease() {
        if (!connection) return;
        if (!connection->db.is_open()) {
            connection.reset();
            Drop();
            return;
        }
        std::lock_guard<std::mutex> lock(store.mutex);
        store.idle.push_back(std::move(connection));
        store.returned.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pqxx::connection& operator*() { return connection->db; }

private:
    void Drop() {
        std::lock_guard<std::mutex> lock(store.mutex);
        --store.outstanding;
        store.returned.notify_one();
    }
    PostgresStore& store;
    std::unique_ptr<Connection> connection;
};

// Runs body; a failure of the database or its library becomes a StoreError.
template <class Body>
auto Guard(Body body) {
    // A StoreError passes unchanged, as it already carries its prefix. The return type is deduced
    // from the body, so a body whose returns differ in type has to name its own, as in Find.
    try {
        return body();
    } catch (const StoreError&) {
        throw;
    } catch (const pqxx::failure& e) {
        Rethrow(e);
    } catch (const std::exception& e) {
        Rethrow(e);
    }
}

// Brings the database's schema to this build's, in one transaction.
PostgresStore::PostgresStore(const std::string& url, int poolSize) : url(url), poolSize(poolSize < 1 ? 1 : poolSize) {
    Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        // Held until the transaction ends, by commit or rollback. A second server starting at the
        // same time waits here, then reads the version the first one wrote.
        work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        const pqxx::row tables =
            work.exec("SELECT to_regclass('entries') IS NOT NULL, to_regclass('board_schema') IS NOT NULL")[0];
        // Without an entries table the database counts as version 0, with one but no board_schema
        // as version 1; a recorded version overrides both.
        int64_t version = tables[0].as<bool>() ? 1 : 0;
        if (tables[1].as<bool>()) {
            const pqxx::result read = work.exec("SELECT version FROM board_schema");
            if (!read.empty()) version = read[0][0].as<int64_t>();
        }
        const std::vector<SchemaStep>& steps = SchemaSteps();
        if (version > static_cast<int64_t>(steps.size()))
            throw StoreError("postgresql: the board's schema is version " + std::to_string(version) +
                             ", newer than this build's " + std::to_string(steps.size()));
        // Nothing was written, so no commit is needed; the rollback also frees the lock.
        if (version == static_cast<int64_t>(steps.size())) return;
        // Version n means the first n steps are done: at version 1 with three steps, steps[1] and
        // steps[2] run and 3 is recorded. A failing step undoes the earlier ones with it.
        for (size_t step = static_cast<size_t>(version); step < steps.size(); ++step) work.exec(steps[step].postgres);
        // Two statements in one string work with exec but not with exec_params, which takes a
        // single one. Deleting before the insert keeps the table at one row.
        work.exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL); DELETE FROM board_schema;");
        work.exec_params("INSERT INTO board_schema (version) VALUES ($1)", static_cast<int64_t>(steps.size()));
        work.commit();
    });
}

// Defined here because the header only declares Connection, and destroying the idle list needs the
// whole type.
PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
    try {
        return std::make_unique<Connection>(url);
    } catch (const std::exception& e) {
        // libpq's message names host and port, never the password.
        throw StoreError(std::string("postgresql: cannot connect: ") + e.what());
    }
}

// One transaction: the entry and its player's place are committed
// together, durable before it returns.
BoardStore::AddResult PostgresStore::Add(BoardEntry& entry, const std::vector<uint8_t>& file) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        const int64_t now = NowMs();
        const pqxx::binarystring bytes(file.data(), file.size());
        // If another transaction is inserting the same digest, this waits for it to end: after its
        // commit no row comes back, after its rollback the insert goes ahead.
        const pqxx::result added =
            work.exec_prepared("add", entry.digest, entry.name, entry.score, entry.maxChain, entry.level, entry.frames,
                               entry.seed, OrNull(entry.daily), now, bytes);
        if (!added.empty()) {
            entry.id = added[0][0].as<int64_t>();
            entry.uploadedAt = now;
            PostgresRanks ranks(work);
            // A place records the id and upload time, so both are filled in first. Placing before
            // the commit means no reader sees the entry without its place.
            PlaceGame(ranks, entry);
            work.commit();
            return AddResult::Added;
        }
        // Committed by whoever sent the game first: this statement sees it
        // (each statement of a read-committed transaction looks anew).
        const pqxx::result known = work.exec_prepared("known", entry.digest);
        if (known.empty()) throw StoreError("postgresql: a known file vanished");
        // The caller's entry is replaced by the stored one, so id, name and time are those on
        // record. Nothing was inserted, so the transaction is left to roll back.
        entry = EntryOf(known[0]);
        return known[0][10].as<bool>() ? AddResult::Removed : AddResult::Known;
    });
}

std::optional<BoardEntry> PostgresStore::Find(int64_t id) {
    return Guard([&]() -> std::optional<BoardEntry> {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        const pqxx::result found = work.exec_params(
            std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = $1 AND NOT removed", id);
        if (found.empty()) return std::nullopt;
        return EntryOf(found[0]);
    });
}

bool PostgresStore::ReplayFile(int64_t id, std::vector<uint8_t>* file) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        const pqxx::result found = work.exec_params("SELECT replay FROM entries WHERE id = $1 AND NOT removed", id);
        if (found.empty()) return false;
        *file = BytesOf(found[0][0]);
        return true;
    });
}

Standing PostgresStore::StandingOf(const BoardEntry& entry) {
    return Guard([&] {
        Lease lease(*this);
        // Read-only: the database would refuse a write made through PostgresRanks here.
        pqxx::read_transaction work(*lease);
        PostgresRanks ranks(work);
        return StandingIn(ranks, entry);
    });
}

ScorePage PostgresStore::List(const ScoreQuery& query) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::read_transaction work(*lease);
        PostgresRanks ranks(work);
        return ListIn(ranks, query);
    });
}

bool PostgresStore::Remove(int64_t id) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        const pqxx::result removed = work.exec_params(std::string("UPDATE entries SET removed = TRUE WHERE id = $1") +
                                                          " AND NOT removed RETURNING " + kEntryColumns,
                                                      id);
        // An unknown id and one already removed both give no row, so a repeated call can't unplace
        // a game twice. The row stays with its digest, and sending the same file again is answered
        // with AddResult::Removed.
        if (removed.empty()) return false;
        PostgresRanks ranks(work);
        UnplaceGame(ranks, EntryOf(removed[0]));
        work.commit();
        return true;
    });
}

// A board on PostgreSQL is backed up by the database's own tools, e.g.
//   pg_dump --format=custom --file=board.dump "postgresql://USER@HOST/DB"
// (restored with pg_restore --dbname=...), which copies one moment while
// the servers go on.
void PostgresStore::Backup(const std::string&) {
    throw StoreError("postgresql: back the board up with pg_dump --format=custom (see docs/board.md)");
}

void PostgresStore::ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) {
    // Walks the entries by id, each batch on its own lease. With 150 entries the batches hold 64,
    // 64 and 22, and a fourth, empty one ends the loop. Ids must be above 0 to be seen.
    int64_t after = 0;
    for (;;) {
        std::vector<std::pair<BoardEntry, std::vector<uint8_t>>> batch = Guard([&] {
            Lease lease(*this);
            pqxx::read_transaction work(*lease);
            std::vector<std::pair<BoardEntry, std::vector<uint8_t>>> rows;
            const pqxx::result page =
                work.exec_params(std::string("SELECT ") + kEntryColumns +
                                     ", replay FROM entries WHERE NOT removed AND id > $1 ORDER BY id LIMIT 64",
                                 after);
            for (const pqxx::row& row : page) rows.emplace_back(EntryOf(row), BytesOf(row[10]));
            return rows;
        });
        if (batch.empty()) return;
        // The lease is back in the pool by now, so visit may call the store even with a pool of
        // one, and a slow visit holds no connection.
        for (const auto& [entry, file] : batch) visit(entry, file);
        after = batch.back().first.id;
    }
}

bool PostgresStore::Healthy() {
    try {
        return Guard([&] {
            Lease lease(*this);
            pqxx::nontransaction work(*lease);
            return work.exec("SELECT 1").size() == 1;
        });
    } catch (const StoreError&) {
        return false;
    }
}

BoardStore::NameClaim PostgresStore::ClaimName(const std::string& skeleton, const std::string& keyHash) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        // An empty keyHash only asks. With a key, the insert takes an unknown name, the update
        // takes one with neither key nor ban, and otherwise the row stays as it is. Each statement
        // commits on its own, so the select below reads the settled outcome: the first key to
        // claim a name gets Owner, a second one Taken.
        if (!keyHash.empty())
            work.exec_params(
                "INSERT INTO names (skeleton, key_hash, since) VALUES ($1, $2, $3) ON CONFLICT (skeleton)"
                " DO UPDATE SET key_hash = excluded.key_hash WHERE names.key_hash IS NULL AND NOT names.banned",
                skeleton, keyHash, NowMs());
        // Committed by whoever claimed it first: this statement sees it.
        const pqxx::result holder =
            work.exec_params("SELECT key_hash, banned FROM names WHERE skeleton = $1", skeleton);
        if (holder.empty()) return NameClaim::Free;
        // Checked before the key, so even the holder of a banned name is told Banned.
        if (holder[0][1].as<bool>()) return NameClaim::Banned;
        if (holder[0][0].is_null()) return NameClaim::Free;
        return holder[0][0].as<std::string>() == keyHash ? NameClaim::Owner : NameClaim::Taken;
    });
}

bool PostgresStore::ResetName(const std::string& skeleton) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        // Lifts a ban along with the key, as both live in the one row.
        return work.exec_params("DELETE FROM names WHERE skeleton = $1", skeleton).affected_rows() == 1;
    });
}

void PostgresStore::BanName(const std::string& skeleton) {
    Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        work.exec_params(
            "INSERT INTO names (skeleton, banned, since) VALUES ($1, TRUE, $2)"
            " ON CONFLICT (skeleton) DO UPDATE SET banned = TRUE",
            skeleton, NowMs());
    });
}

bool PostgresStore::MoveName(const std::string& from, const std::string& to) {
    if (from == to) return true;
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        const pqxx::result moved = work.exec_params(
            "UPDATE names SET skeleton = $2 WHERE skeleton = $1"
            " AND NOT EXISTS (SELECT 1 FROM names WHERE skeleton = $2)",
            from, to);
        // True also when there was nothing to move and the target has no row. If the target is
        // held, the source keeps its row and the answer is false.
        const bool free =
            moved.affected_rows() == 1 || work.exec_params("SELECT 1 FROM names WHERE skeleton = $1", to).empty();
        work.commit();
        return free;
    });
}

void PostgresStore::BanAddress(const std::string& block) {
    Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        work.exec_params("INSERT INTO banned_addresses (block, since) VALUES ($1, $2) ON CONFLICT (block) DO NOTHING",
                         block, NowMs());
    });
}

bool PostgresStore::AddressBanned(const std::string& block) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        // Compares the text exactly, so a block must be written the same way here as in
        // BanAddress.
        return !work.exec_params("SELECT 1 FROM banned_addresses WHERE block = $1", block).empty();
    });
}

std::vector<std::string> PostgresStore::EntryNames() {
    return Guard([&] {
        Lease lease(*this);
        pqxx::read_transaction work(*lease);
        std::vector<std::string> out;
        // Names of removed entries are included; RenameEntries renames those as well.
        for (const pqxx::row& row : work.exec("SELECT DISTINCT name FROM entries ORDER BY name"))
            out.push_back(row[0].as<std::string>());
        return out;
    });
}

int64_t PostgresStore::RenameEntries(const std::vector<std::string>& names, const std::string& to) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        PostgresRanks ranks(work);
        int64_t changed = 0;
        for (const std::string& name : names) {
            // Off the old name's places, then placed again under the new one.
            std::vector<BoardEntry> placed = UnplaceNamed(work, ranks, name);
            // Rows removed earlier are renamed and counted too: of five entries with two already
            // removed, three are placed anew but changed grows by five.
            changed += static_cast<int64_t>(
                work.exec_params("UPDATE entries SET name = $2 WHERE name = $1", name, to).affected_rows());
            for (BoardEntry& entry : placed) {
                // Undoes the mark UnplaceNamed set, for its entries only, so those removed earlier
                // stay off the board. The copy in hand still has the old name and needs the new
                // one before PlaceGame.
                work.exec_params("UPDATE entries SET removed = FALSE WHERE id = $1", entry.id);
                entry.name = to;
                PlaceGame(ranks, entry);
            }
        }
        work.commit();
        return changed;
    });
}

int64_t PostgresStore::RemoveEntriesNamed(const std::vector<std::string>& names) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        PostgresRanks ranks(work);
        int64_t removed = 0;
        // Counts only entries this call took off; a name listed twice adds nothing the second
        // time.
        for (const std::string& name : names) removed += static_cast<int64_t>(UnplaceNamed(work, ranks, name).size());
        work.commit();
        return removed;
    });
}

bool PostgresStore::Writable() {
    try {
        return Guard([&] {
            Lease lease(*this);
            pqxx::nontransaction work(*lease);
            // A real write, as a read-only database would still answer the select in Healthy. The
            // fixed id keeps the table at one row.
            work.exec_params(
                "INSERT INTO ready_probe (id, at) VALUES (1, $1) ON CONFLICT (id) DO UPDATE SET at = EXCLUDED.at",
                NowMs());
            return true;
        });
    } catch (const StoreError&) {
        return false;
    }
}

bool PostgresStore::TakeUploadToken(const std::string& key, double perSecond, double burst) {
    // No rate means no limit; returning here also keeps the cleanup below from dividing by zero.
    if (perSecond <= 0) return true;
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        // The same reading dates the bucket and sets the cleanup's cutoff. At 0.5 per second and a
        // burst of 3 a bucket fills within 6000 ms; with the extra second, rows untouched for over
        // 7000 ms go.
        const int64_t now = NowMs();
        // A burst below 1 is raised to 1, or the bucket could never hold a whole token. With 0.5
        // per second and a burst of 3, three uploads at once leave 0 tokens. One second later
        // there is 0.5, a refusal, which leaves the row and its last_ms alone, so at two seconds
        // there is 1 and the upload passes.
        const bool allowed = !work.exec_prepared("token", key, perSecond, std::max(1.0, burst), now).empty();
        // Now and then the buckets that have filled up again go: they are the
        // same as none, and the oldest addresses are the first of them.
        if (++tokensTaken % 1024 == 0)
            work.exec_params("DELETE FROM upload_tokens WHERE last_ms < $1",
                             now - static_cast<int64_t>(1000.0 * std::max(1.0, burst) / perSecond) - 1000);
        return allowed;
    });
}
