#include "board/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "board/BoardRanks.h"

namespace {

// One prepared statement, finalized when it goes.
class Statement {
public:
    // The shared SQL's $N are SQLite's ?N.
    Statement(sqlite3* db, std::string sql) : db(db) {
        // Each dollar sign changes, so the SQL may hold none inside a literal: name = $2 becomes
        // name = ?2.
        for (char& c : sql)
            if (c == '$') c = '?';
        // A failed prepare leaves stmt null, so throwing from the constructor, which skips the
        // destructor, leaks nothing.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(stmt, i, v));
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        Check(sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Stores an empty string as NULL, which Text later reads back as empty; Add uses it for the
    // daily column.
    Statement& BindOrNull(int i, const std::string& v) {
        if (v.empty()) {
            Check(sqlite3_bind_null(stmt, i));
            return *this;
        }
        return Bind(i, v);
    }
    Statement& Bind(int i, const std::vector<uint8_t>& v) {
        // SQLITE_STATIC makes no copy: the vector must stay alive and unchanged until the
        // statement is done with it. Add's file does, being the caller's.
        Check(sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
        return *this;
    }
    // True while a row comes.
    bool Step() {
        // Any code but a row or the end throws, so callers that ignore the result still hear of a
        // failed write.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column) const {
        // The pointer belongs to the statement and dies at the next step, so the text is copied
        // out. NULL gives an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
    }
    std::vector<uint8_t> Blob(int column) const {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
        return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt, column)) : std::vector<uint8_t>();
    }
    // Reads columns 0 to 9, so a query must select kEntryColumns first; extra columns start at 10,
    // as removed in Add and replay in ForEach do.
    BoardEntry Entry() const {
        BoardEntry e;
        e.id = Int(0);
        e.name = Text(1);
        e.score = static_cast<int>(Int(2));
        e.maxChain = static_cast<int>(Int(3));
        e.level = static_cast<int>(Int(4));
        e.frames = static_cast<int>(Int(5));
        e.seed = static_cast<int>(Int(6));
        e.daily = Text(7);
        e.uploadedAt = Int(8);
        e.digest = Text(9);
        return e;
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db)); }
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError("sqlite: " + text);
    }
}

// A write transaction, rolled back unless committed.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so no other connection can write between this
    // transaction's reads and its writes.
    explicit Transaction(sqlite3* db) : db(db) { Exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The raw call, because Exec would throw out of a destructor.
        if (db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        // db is cleared only after COMMIT worked; if it throws, the destructor still rolls back.
        Exec(db, "COMMIT");
        db = nullptr;
    }

private:
    sqlite3* db;
};

BestGame BestOf(const Statement& row) { return {row.Int(0), static_cast<int>(row.Int(1)), row.Int(2)}; }

class SqliteRanks : public RankRows {
public:
    explicit SqliteRanks(sqlite3* db) : db(db) {}
    std::optional<BestGame> Best(const std::string& board, const std::string& name, bool) override {
        Statement best(db, rank_sql::kBest);
        best.Bind(1, board).Bind(2, name);
        if (!best.Step()) return std::nullopt;
        return BestOf(best);
    }
    bool InsertBest(const std::string& board, const std::string& name, const BestGame& best) override {
        Statement insert(db, rank_sql::kInsertBest);
        insert.Bind(1, board).Bind(2, name).Bind(3, best.id).Bind(4, best.score).Bind(5, best.uploadedAt);
        // A row from the first step counts as inserted; the statement is then stepped to its end
        // before it is finalized.
        const bool inserted = insert.Step();
        while (insert.Step()) {
        }
        return inserted;
    }
    void UpdateBest(const std::string& board, const std::string& name, const BestGame& best) override {
        Statement update(db, rank_sql::kUpdateBest);
        update.Bind(1, board).Bind(2, name).Bind(3, best.id).Bind(4, best.score).Bind(5, best.uploadedAt);
        update.Step();
    }
    void DeleteBest(const std::string& board, const std::string& name) override {
        Statement remove(db, rank_sql::kDeleteBest);
        remove.Bind(1, board).Bind(2, name);
        remove.Step();
    }
    std::optional<BestGame> NextBest(const std::string& board, const std::string& name) override {
        Statement next(db, rank_sql::kNextBest);
        // Name comes first here and board second, the reverse of Best and DeleteBest.
        next.Bind(1, name).Bind(2, board);
        if (!next.Step()) return std::nullopt;
        return BestOf(next);
    }
    void AddCount(const std::string& board, int level, int64_t bucket, int64_t sub, int64_t delta) override {
        Statement add(db, rank_sql::kAddCount);
        add.Bind(1, board).Bind(2, level).Bind(3, bucket).Bind(4, sub).Bind(5, delta);
        add.Step();
    }
    int64_t Ahead(const std::string& board, const BestGame& game) override {
        Statement ahead(db, rank_sql::kAhead);
        ahead.Bind(1, board);
        const std::vector<int64_t> params = AheadParams(game);
        // AheadParams fills ?2 onwards in its own order: three values would land in ?2, ?3 and ?4.
        for (size_t i = 0; i < params.size(); ++i) ahead.Bind(static_cast<int>(i) + 2, params[i]);
        ahead.Step();
        return ahead.Int(0);
    }
    int64_t Total(const std::string& board) override {
        Statement total(db, rank_sql::kTotal);
        total.Bind(1, board);
        total.Step();
        return total.Int(0);
    }
    std::vector<BoardEntry> Top(const std::string& board, int limit, int64_t offset,
                                const std::optional<BestGame>& after) override {
        // With a game to go on from, ?3 to ?5 are its score, time and id; otherwise ?3 is an
        // offset.
        Statement top(db, after ? rank_sql::kTopAfter : rank_sql::kTop);
        top.Bind(1, board).Bind(2, limit);
        if (after)
            top.Bind(3, after->score).Bind(4, after->uploadedAt).Bind(5, after->id);
        else
            top.Bind(3, offset);
        std::vector<BoardEntry> entries;
        while (top.Step()) entries.push_back(top.Entry());
        return entries;
    }

private:
    sqlite3* db;
};

bool HasTable(sqlite3* db, const char* name) {
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    table.Bind(1, std::string(name));
    return table.Step();
}

// Brings the file's schema to this build's, in one transaction: a crash
// in the middle leaves the board as it was.
void Migrate(sqlite3* db) {
    Transaction transaction(db);
    // A file with entries but no board_schema counts as version 1, a file with neither as 0; a
    // recorded version overrides both.
    int64_t version = HasTable(db, "entries") ? 1 : 0;
    if (HasTable(db, "board_schema")) {
        Statement read(db, "SELECT version FROM board_schema");
        if (read.Step()) version = read.Int(0);
    }
    const std::vector<SchemaStep>& steps = SchemaSteps();
    if (version > static_cast<int64_t>(steps.size()))
        throw StoreError("sqlite: the board's schema is version " + std::to_string(version) + ", newer than this " +
                         "build's " + std::to_string(steps.size()));
    if (version == static_cast<int64_t>(steps.size())) return;
    // version counts the steps already done and so is the index of the next: at version 1 of 3,
    // steps[1] and steps[2] run.
    for (size_t step = static_cast<size_t>(version); step < steps.size(); ++step) Exec(db, steps[step].sqlite.c_str());
    // Emptied first so the table keeps a single row, the one read at the next open.
    Exec(db, "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL); DELETE FROM board_schema;");
    Statement write(db, "INSERT INTO board_schema (version) VALUES (?1)");
    write.Bind(1, static_cast<int64_t>(steps.size()));
    write.Step();
    transaction.Commit();
}

// Takes the name's entries on the board off it, and so the name off its
// places; the entries taken.
std::vector<BoardEntry> UnplaceNamed(sqlite3* db, SqliteRanks& ranks, const std::string& name) {
    // Read before the update: afterwards removed = 0 would find none of them. The caller holds the
    // mutex and an open transaction.
    Statement find(db, std::string("SELECT ") + kEntryColumns + " FROM entries WHERE name = ?1 AND removed = 0");
    find.Bind(1, name);
    std::vector<BoardEntry> entries;
    while (find.Step()) entries.push_back(find.Entry());
    Statement remove(db, "UPDATE entries SET removed = 1 WHERE name = ?1 AND removed = 0");
    remove.Bind(1, name);
    remove.Step();
    // The flags are set first, as in Remove, so none of these rows is still live when UnplaceGame
    // runs.
    for (const BoardEntry& entry : entries) UnplaceGame(ranks, entry);
    return entries;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
    // NOMUTEX drops SQLite's own lock on the connection, so every use of db has to hold the
    // store's mutex.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        // WAL with FULL: every commit syncs the log, so an answered upload is on disk.
        Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        Migrate(db);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db); }

BoardStore::AddResult SqliteStore::Add(BoardEntry& entry, const std::vector<uint8_t>& file) {
    std::lock_guard<std::mutex> lock(mutex);
    Transaction transaction(db);
    const int64_t now = NowMs();
    Statement insert(db,
                     "INSERT INTO entries (digest, name, score, max_chain, level, frames, seed, daily, uploaded_at,"
                     " replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(digest) DO NOTHING");
    insert.Bind(1, entry.digest).Bind(2, entry.name).Bind(3, entry.score).Bind(4, entry.maxChain);
    insert.Bind(5, entry.level).Bind(6, entry.frames).Bind(7, entry.seed).BindOrNull(8, entry.daily);
    insert.Bind(9, now).Bind(10, file);
    insert.Step();
    // DO NOTHING leaves the change count at 0 when the digest is already there; 1 means a new row.
    if (sqlite3_changes(db) == 1) {
        // The id and time exist only now, and PlaceGame gets them with the entry; a throw in it
        // undoes the insert too.
        entry.id = sqlite3_last_insert_rowid(db);
        entry.uploadedAt = now;
        SqliteRanks ranks(db);
        PlaceGame(ranks, entry);
        transaction.Commit();
        return AddResult::Added;
    }
    // No commit on this path, as nothing was inserted. The caller's entry is replaced by the
    // stored one, even when that was removed.
    Statement known(db, std::string("SELECT ") + kEntryColumns + ", removed FROM entries WHERE digest = ?1");
    known.Bind(1, entry.digest);
    if (!known.Step()) throw StoreError("sqlite: a known file vanished");
    entry = known.Entry();
    return known.Int(10) ? AddResult::Removed : AddResult::Known;
}

std::optional<BoardEntry> SqliteStore::Find(int64_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement find(db, std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = ?1 AND removed = 0");
    find.Bind(1, id);
    if (!find.Step()) return std::nullopt;
    return find.Entry();
}

bool SqliteStore::ReplayFile(int64_t id, std::vector<uint8_t>* file) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement find(db, "SELECT replay FROM entries WHERE id = ?1 AND removed = 0");
    find.Bind(1, id);
    if (!find.Step()) return false;
    *file = find.Blob(0);
    return true;
}

Standing SqliteStore::StandingOf(const BoardEntry& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    // SqliteRanks locks nothing itself: the lock above covers all the queries StandingIn makes
    // through it.
    SqliteRanks ranks(db);
    return StandingIn(ranks, entry);
}

ScorePage SqliteStore::List(const ScoreQuery& query) {
    std::lock_guard<std::mutex> lock(mutex);
    SqliteRanks ranks(db);
    return ListIn(ranks, query);
}

bool SqliteStore::Remove(int64_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    Transaction transaction(db);
    Statement find(db, std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id = ?1 AND removed = 0");
    find.Bind(1, id);
    // An unknown id and one removed before both end here, and the transaction rolls back with
    // nothing changed.
    if (!find.Step()) return false;
    const BoardEntry entry = find.Entry();
    // Only the flag changes: the row keeps its digest, so the same file sent again gets Removed
    // from Add.
    Statement remove(db, "UPDATE entries SET removed = 1 WHERE id = ?1");
    remove.Bind(1, id);
    remove.Step();
    SqliteRanks ranks(db);
    UnplaceGame(ranks, entry);
    transaction.Commit();
    return true;
}

void SqliteStore::ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) {
    // In pages by id, so the lock is not held while the caller re-plays.
    int64_t after = 0;
    // For ids 1 to 150 the pages hold 64, 64 and 22 entries, and a fourth, empty one ends the
    // loop.
    for (;;) {
        std::vector<std::pair<BoardEntry, std::vector<uint8_t>>> batch;
        {
            std::lock_guard<std::mutex> lock(mutex);
            Statement page(db, std::string("SELECT ") + kEntryColumns +
                                   ", replay FROM entries WHERE removed = 0 AND id > ?1 ORDER BY id LIMIT 64");
            page.Bind(1, after);
            while (page.Step()) batch.emplace_back(page.Entry(), page.Blob(10));
        }
        if (batch.empty()) return;
        // The lock is free here, so visit may call the store, even Remove; an entry removed since
        // its page was read is still visited.
        for (const auto& [entry, file] : batch) visit(entry, file);
        after = batch.back().first.id;
    }
}

void SqliteStore::Backup(const std::string& path) {
    // Into a file beside path, renamed when whole: a half-made copy never
    // looks like a backup. One step over a read transaction: in WAL mode the
    // copy is of one moment and uploads go on meanwhile.
    if (path.empty()) throw StoreError("sqlite: no backup file named");
    // Never over a file: it might be this very board.
    if (std::filesystem::exists(path)) throw StoreError("sqlite: " + path + " is there already");
    const std::string part = path + ".part";
    std::remove(part.c_str());
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(part.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK) {
        const std::string why = copy ? sqlite3_errmsg(copy) : "out of memory";
        sqlite3_close(copy);
        throw StoreError("sqlite: cannot make " + part + ": " + why);
    }
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
        // sqlite3_backup_init leaves its error on the destination, hence copy and not db.
        if (!backup) {
            failure = sqlite3_errmsg(copy);
        } else {
            // -1 copies all remaining pages in one call; any result but SQLITE_DONE is a failure,
            // with no retry.
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) failure = sqlite3_errstr(rc);
        }
    }
    // The copied pages carry the WAL mode over; switching back leaves a backup that needs no log
    // beside it.
    if (failure.empty() && sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        failure = sqlite3_errmsg(copy);
    sqlite3_close(copy);
    if (failure.empty() && std::rename(part.c_str(), path.c_str()) != 0) failure = "cannot rename it to " + path;
    if (!failure.empty()) {
        std::remove(part.c_str());
        throw StoreError("sqlite: backup: " + failure);
    }
}

bool SqliteStore::Healthy() {
    std::lock_guard<std::mutex> lock(mutex);
    try {
        Statement one(db, "SELECT 1");
        return one.Step();
    } catch (const StoreError&) {
        return false;
    }
}

BoardStore::NameClaim SqliteStore::ClaimName(const std::string& skeleton, const std::string& keyHash) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!keyHash.empty()) {
        // One statement takes a free name: a new skeleton is inserted, a row with neither key nor
        // ban gets this key, and any other row stays as it is. An empty keyHash only asks.
        Statement claim(
            db,
            "INSERT INTO names (skeleton, key_hash, since) VALUES (?1, ?2, ?3) ON CONFLICT(skeleton)"
            " DO UPDATE SET key_hash = excluded.key_hash WHERE names.key_hash IS NULL AND names.banned = 0");
        claim.Bind(1, skeleton).Bind(2, keyHash).Bind(3, NowMs());
        claim.Step();
    }
    // Read back to learn who holds it now: if A claimed first, A gets Owner and B gets Taken.
    Statement holder(db, "SELECT key_hash, banned FROM names WHERE skeleton = ?1");
    holder.Bind(1, skeleton);
    if (!holder.Step()) return NameClaim::Free;
    // Checked before the key, so a banned name gives Banned even to its owner.
    if (holder.Int(1)) return NameClaim::Banned;
    const std::string held = holder.Text(0);
    // A row without a key belongs to nobody; without this test an empty keyHash would equal it and
    // pass as Owner.
    if (held.empty()) return NameClaim::Free;
    return held == keyHash ? NameClaim::Owner : NameClaim::Taken;
}

bool SqliteStore::ResetName(const std::string& skeleton) {
    std::lock_guard<std::mutex> lock(mutex);
    // The key and the ban share one row, so this lifts a ban as well.
    Statement reset(db, "DELETE FROM names WHERE skeleton = ?1");
    reset.Bind(1, skeleton);
    reset.Step();
    return sqlite3_changes(db) == 1;
}

void SqliteStore::BanName(const std::string& skeleton) {
    std::lock_guard<std::mutex> lock(mutex);
    // An existing row keeps its key and its since; only the flag is raised.
    Statement ban(db,
                  "INSERT INTO names (skeleton, banned, since) VALUES (?1, 1, ?2)"
                  " ON CONFLICT(skeleton) DO UPDATE SET banned = 1");
    ban.Bind(1, skeleton).Bind(2, NowMs());
    ban.Step();
}

bool SqliteStore::MoveName(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex);
    if (from == to) return true;
    // The check and the move share a transaction, so no other connection can take the new name
    // between them.
    Exec(db, "BEGIN IMMEDIATE");
    try {
        Statement held(db, "SELECT 1 FROM names WHERE skeleton = ?1");
        held.Bind(1, to);
        if (held.Step()) {
            Exec(db, "ROLLBACK");
            return false;
        }
        Statement move(db, "UPDATE names SET skeleton = ?2 WHERE skeleton = ?1");
        move.Bind(1, from).Bind(2, to);
        move.Step();
        Exec(db, "COMMIT");
        return true;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStore::BanAddress(const std::string& block) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement ban(db, "INSERT INTO banned_addresses (block, since) VALUES (?1, ?2) ON CONFLICT(block) DO NOTHING");
    ban.Bind(1, block).Bind(2, NowMs());
    ban.Step();
}

bool SqliteStore::AddressBanned(const std::string& block) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement find(db, "SELECT 1 FROM banned_addresses WHERE block = ?1");
    find.Bind(1, block);
    return find.Step();
}

std::vector<std::string> SqliteStore::EntryNames() {
    std::lock_guard<std::mutex> lock(mutex);
    // Removed entries count too, as RenameEntries changes their names as well.
    Statement names(db, "SELECT DISTINCT name FROM entries ORDER BY name");
    std::vector<std::string> out;
    while (names.Step()) out.push_back(names.Text(0));
    return out;
}

int64_t SqliteStore::RenameEntries(const std::vector<std::string>& names, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex);
    Transaction transaction(db);
    SqliteRanks ranks(db);
    int64_t changed = 0;
    for (const std::string& name : names) {
        // Off the old name's places, then placed again under the new one.
        std::vector<BoardEntry> placed = UnplaceNamed(db, ranks, name);
        // No removed filter: entries taken down earlier are renamed too, and count in the result.
        Statement rename(db, "UPDATE entries SET name = ?2 WHERE name = ?1");
        rename.Bind(1, name).Bind(2, to);
        rename.Step();
        // Read at once, since the next update replaces the count.
        changed += sqlite3_changes(db);
        for (BoardEntry& entry : placed) {
            // By id, so only the entries that were live before come back; those removed earlier
            // stay removed.
            Statement back(db, "UPDATE entries SET removed = 0 WHERE id = ?1");
            back.Bind(1, entry.id);
            back.Step();
            entry.name = to;
            PlaceGame(ranks, entry);
        }
    }
    transaction.Commit();
    return changed;
}

int64_t SqliteStore::RemoveEntriesNamed(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(mutex);
    Transaction transaction(db);
    SqliteRanks ranks(db);
    int64_t removed = 0;
    // Counts only entries that were live; a name given twice adds 0 the second time.
    for (const std::string& name : names) removed += static_cast<int64_t>(UnplaceNamed(db, ranks, name).size());
    transaction.Commit();
    return removed;
}

bool SqliteStore::Writable() {
    std::lock_guard<std::mutex> lock(mutex);
    try {
        // The fixed id makes each probe replace the last, so the rows do not pile up. A failed
        // write gives false.
        Statement probe(db, "INSERT OR REPLACE INTO ready_probe (id, at) VALUES (1, ?)");
        probe.Bind(1, NowMs()).Step();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

bool SqliteStore::TakeUploadToken(const std::string& key, double perSecond, double burst) {
    // rates has its own mutex, so this does not wait for the database. The buckets live in memory
    // and start empty of keys with each new store.
    return rates.Allow(key, perSecond, burst, std::chrono::steady_clock::now());
}
