#include "board/SqliteStore.h"

#include <sqlite3.h>

#include <memory>

namespace {

const char* const kSqliteSchema =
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
    "CREATE INDEX IF NOT EXISTS entries_daily ON entries(daily, removed, score DESC, uploaded_at, id);"
    // A name's key (its SHA-256), or only a ban; the operator's banned address blocks.
    "CREATE TABLE IF NOT EXISTS names ("
    " skeleton TEXT PRIMARY KEY, key_hash TEXT, banned INTEGER NOT NULL DEFAULT 0, since INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS banned_addresses (block TEXT PRIMARY KEY, since INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_name ON entries(name);";

// One prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db(db) {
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
    Statement& BindOrNull(int i, const std::string& v) {
        if (v.empty()) {
            Check(sqlite3_bind_null(stmt, i));
            return *this;
        }
        return Bind(i, v);
    }
    Statement& Bind(int i, const std::vector<uint8_t>& v) {
        Check(sqlite3_bind_blob(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
        return *this;
    }
    // True while a row comes.
    bool Step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
    }
    std::vector<uint8_t> Blob(int column) const {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, column));
        return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt, column)) : std::vector<uint8_t>();
    }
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

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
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
        Exec(db, kSqliteSchema);
    } catch (...) {
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(db); }

BoardStore::AddResult SqliteStore::Add(BoardEntry& entry, const std::vector<uint8_t>& file) {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t now = NowMs();
    Statement insert(db,
                     "INSERT INTO entries (digest, name, score, max_chain, level, frames, seed, daily, uploaded_at,"
                     " replay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(digest) DO NOTHING");
    insert.Bind(1, entry.digest).Bind(2, entry.name).Bind(3, entry.score).Bind(4, entry.maxChain);
    insert.Bind(5, entry.level).Bind(6, entry.frames).Bind(7, entry.seed).BindOrNull(8, entry.daily);
    insert.Bind(9, now).Bind(10, file);
    insert.Step();
    if (sqlite3_changes(db) == 1) {
        entry.id = sqlite3_last_insert_rowid(db);
        entry.uploadedAt = now;
        return AddResult::Added;
    }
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
    Statement count(db,
                    "SELECT COUNT(*) FILTER (WHERE ahead), COUNT(*), COUNT(*) FILTER (WHERE ahead AND daily = ?1)"
                    " FROM (SELECT daily, (score > ?2 OR (score = ?2 AND (uploaded_at < ?3 OR"
                    " (uploaded_at = ?3 AND id < ?4)))) AS ahead FROM entries WHERE removed = 0) AS board");
    count.BindOrNull(1, entry.daily).Bind(2, entry.score).Bind(3, entry.uploadedAt).Bind(4, entry.id);
    count.Step();
    return {count.Int(0) + 1, count.Int(1), entry.daily.empty() ? 0 : count.Int(2) + 1};
}

ScorePage SqliteStore::List(const ScoreQuery& query) {
    std::lock_guard<std::mutex> lock(mutex);
    ScorePage page;
    Statement list(db, std::string("SELECT ") + kEntryColumns +
                           " FROM entries WHERE removed = 0 AND (?1 IS NULL OR daily = ?1)"
                           " ORDER BY score DESC, uploaded_at, id LIMIT ?2 OFFSET ?3");
    list.BindOrNull(1, query.daily).Bind(2, query.limit).Bind(3, query.offset);
    while (list.Step()) page.entries.push_back(list.Entry());
    Statement count(db, "SELECT COUNT(*) FROM entries WHERE removed = 0 AND (?1 IS NULL OR daily = ?1)");
    count.BindOrNull(1, query.daily);
    count.Step();
    page.total = count.Int(0);
    return page;
}

bool SqliteStore::Remove(int64_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement remove(db, "UPDATE entries SET removed = 1 WHERE id = ?1 AND removed = 0");
    remove.Bind(1, id);
    remove.Step();
    return sqlite3_changes(db) == 1;
}

void SqliteStore::ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) {
    // In pages by id, so the lock is not held while the caller re-plays.
    int64_t after = 0;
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
        for (const auto& [entry, file] : batch) visit(entry, file);
        after = batch.back().first.id;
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
        Statement claim(
            db,
            "INSERT INTO names (skeleton, key_hash, since) VALUES (?1, ?2, ?3) ON CONFLICT(skeleton)"
            " DO UPDATE SET key_hash = excluded.key_hash WHERE names.key_hash IS NULL AND names.banned = 0");
        claim.Bind(1, skeleton).Bind(2, keyHash).Bind(3, NowMs());
        claim.Step();
    }
    Statement holder(db, "SELECT key_hash, banned FROM names WHERE skeleton = ?1");
    holder.Bind(1, skeleton);
    if (!holder.Step()) return NameClaim::Free;
    if (holder.Int(1)) return NameClaim::Banned;
    const std::string held = holder.Text(0);
    if (held.empty()) return NameClaim::Free;
    return held == keyHash ? NameClaim::Owner : NameClaim::Taken;
}

bool SqliteStore::ResetName(const std::string& skeleton) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement reset(db, "DELETE FROM names WHERE skeleton = ?1");
    reset.Bind(1, skeleton);
    reset.Step();
    return sqlite3_changes(db) == 1;
}

void SqliteStore::BanName(const std::string& skeleton) {
    std::lock_guard<std::mutex> lock(mutex);
    Statement ban(db,
                  "INSERT INTO names (skeleton, banned, since) VALUES (?1, 1, ?2)"
                  " ON CONFLICT(skeleton) DO UPDATE SET banned = 1");
    ban.Bind(1, skeleton).Bind(2, NowMs());
    ban.Step();
}

bool SqliteStore::MoveName(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex);
    if (from == to) return true;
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
    Statement names(db, "SELECT DISTINCT name FROM entries ORDER BY name");
    std::vector<std::string> out;
    while (names.Step()) out.push_back(names.Text(0));
    return out;
}

int64_t SqliteStore::RenameEntries(const std::vector<std::string>& names, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex);
    Exec(db, "BEGIN IMMEDIATE");
    try {
        int64_t changed = 0;
        for (const std::string& name : names) {
            Statement rename(db, "UPDATE entries SET name = ?2 WHERE name = ?1");
            rename.Bind(1, name).Bind(2, to);
            rename.Step();
            changed += sqlite3_changes(db);
        }
        Exec(db, "COMMIT");
        return changed;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int64_t SqliteStore::RemoveEntriesNamed(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(mutex);
    Exec(db, "BEGIN IMMEDIATE");
    try {
        int64_t removed = 0;
        for (const std::string& name : names) {
            Statement remove(db, "UPDATE entries SET removed = 1 WHERE name = ?1 AND removed = 0");
            remove.Bind(1, name);
            remove.Step();
            removed += sqlite3_changes(db);
        }
        Exec(db, "COMMIT");
        return removed;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
