#include "board/PostgresStore.h"

#include <pqxx/pqxx>

namespace {

const char* const kPostgresSchema =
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
    "CREATE INDEX IF NOT EXISTS entries_daily ON entries(daily, removed, score DESC, uploaded_at, id);"
    // A name's key (its SHA-256), or only a ban; the operator's banned address blocks.
    "CREATE TABLE IF NOT EXISTS names ("
    " skeleton TEXT PRIMARY KEY, key_hash TEXT, banned BOOLEAN NOT NULL DEFAULT FALSE, since BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS banned_addresses (block TEXT PRIMARY KEY, since BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_name ON entries(name);";

// Any number: servers starting together make the tables one at a time.
constexpr int64_t kSchemaLock = 0x5a656c6d;  // "Zelm"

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

}  // namespace

// The statements of an upload, prepared once per connection: an upload is
// one insert and one look at the board, each a single round trip that
// commits on its own (a nontransaction), durable before it returns.
struct PostgresStore::Connection {
    explicit Connection(const std::string& url) : db(url) {
        db.prepare(
            "add",
            "INSERT INTO entries (digest, name, score, max_chain, level, frames, seed, daily, uploaded_at, replay)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (digest) DO NOTHING RETURNING id");
        db.prepare("known", std::string("SELECT ") + kEntryColumns + ", removed FROM entries WHERE digest = $1");
        db.prepare("standing",
                   "SELECT COUNT(*) FILTER (WHERE ahead), COUNT(*), COUNT(*) FILTER (WHERE ahead AND daily = $1)"
                   " FROM (SELECT daily, (score > $2 OR (score = $2 AND (uploaded_at < $3 OR"
                   " (uploaded_at = $3 AND id < $4)))) AS ahead FROM entries WHERE NOT removed) AS board");
    }
    pqxx::connection db;
};

// A connection borrowed from the pool for one call; one that broke is dropped.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store(store) {
        std::unique_lock<std::mutex> lock(store.mutex);
        store.returned.wait(lock, [&] { return !store.idle.empty() || store.outstanding < store.poolSize; });
        if (!store.idle.empty()) {
            connection = std::move(store.idle.back());
            store.idle.pop_back();
            return;
        }
        ++store.outstanding;
        lock.unlock();
        try {
            connection = store.Connect();
        } catch (...) {
            Drop();
            throw;
        }
    }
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

PostgresStore::PostgresStore(const std::string& url, int poolSize) : url(url), poolSize(poolSize < 1 ? 1 : poolSize) {
    Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        work.exec(kPostgresSchema);
        work.commit();
    });
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
    try {
        return std::make_unique<Connection>(url);
    } catch (const std::exception& e) {
        // libpq's message names host and port, never the password.
        throw StoreError(std::string("postgresql: cannot connect: ") + e.what());
    }
}

BoardStore::AddResult PostgresStore::Add(BoardEntry& entry, const std::vector<uint8_t>& file) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
        const int64_t now = NowMs();
        const pqxx::binarystring bytes(file.data(), file.size());
        const pqxx::result added =
            work.exec_prepared("add", entry.digest, entry.name, entry.score, entry.maxChain, entry.level, entry.frames,
                               entry.seed, OrNull(entry.daily), now, bytes);
        if (!added.empty()) {
            entry.id = added[0][0].as<int64_t>();
            entry.uploadedAt = now;
            return AddResult::Added;
        }
        // Committed by whoever sent the game first: this statement sees it.
        const pqxx::result known = work.exec_prepared("known", entry.digest);
        if (known.empty()) throw StoreError("postgresql: a known file vanished");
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
        pqxx::nontransaction work(*lease);
        const pqxx::result count =
            work.exec_prepared("standing", OrNull(entry.daily), entry.score, entry.uploadedAt, entry.id);
        return Standing{count[0][0].as<int64_t>() + 1, count[0][1].as<int64_t>(),
                        entry.daily.empty() ? 0 : count[0][2].as<int64_t>() + 1};
    });
}

ScorePage PostgresStore::List(const ScoreQuery& query) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::read_transaction work(*lease);
        ScorePage page;
        const pqxx::result rows =
            work.exec_params(std::string("SELECT ") + kEntryColumns +
                                 " FROM entries WHERE NOT removed AND ($1::text IS NULL OR daily = $1)"
                                 " ORDER BY score DESC, uploaded_at, id LIMIT $2 OFFSET $3",
                             OrNull(query.daily), query.limit, query.offset);
        for (const pqxx::row& row : rows) page.entries.push_back(EntryOf(row));
        const pqxx::result count = work.exec_params(
            "SELECT COUNT(*) FROM entries WHERE NOT removed AND ($1::text IS NULL OR daily = $1)", OrNull(query.daily));
        page.total = count[0][0].as<int64_t>();
        return page;
    });
}

bool PostgresStore::Remove(int64_t id) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        const pqxx::result removed =
            work.exec_params("UPDATE entries SET removed = TRUE WHERE id = $1 AND NOT removed RETURNING id", id);
        work.commit();
        return !removed.empty();
    });
}

void PostgresStore::ForEach(const std::function<void(const BoardEntry&, const std::vector<uint8_t>&)>& visit) {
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
        if (!keyHash.empty())
            work.exec_params(
                "INSERT INTO names (skeleton, key_hash, since) VALUES ($1, $2, $3) ON CONFLICT (skeleton)"
                " DO UPDATE SET key_hash = excluded.key_hash WHERE names.key_hash IS NULL AND NOT names.banned",
                skeleton, keyHash, NowMs());
        // Committed by whoever claimed it first: this statement sees it.
        const pqxx::result holder =
            work.exec_params("SELECT key_hash, banned FROM names WHERE skeleton = $1", skeleton);
        if (holder.empty()) return NameClaim::Free;
        if (holder[0][1].as<bool>()) return NameClaim::Banned;
        if (holder[0][0].is_null()) return NameClaim::Free;
        return holder[0][0].as<std::string>() == keyHash ? NameClaim::Owner : NameClaim::Taken;
    });
}

bool PostgresStore::ResetName(const std::string& skeleton) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::nontransaction work(*lease);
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
        return !work.exec_params("SELECT 1 FROM banned_addresses WHERE block = $1", block).empty();
    });
}

std::vector<std::string> PostgresStore::EntryNames() {
    return Guard([&] {
        Lease lease(*this);
        pqxx::read_transaction work(*lease);
        std::vector<std::string> out;
        for (const pqxx::row& row : work.exec("SELECT DISTINCT name FROM entries ORDER BY name"))
            out.push_back(row[0].as<std::string>());
        return out;
    });
}

int64_t PostgresStore::RenameEntries(const std::vector<std::string>& names, const std::string& to) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        int64_t changed = 0;
        for (const std::string& name : names)
            changed += static_cast<int64_t>(
                work.exec_params("UPDATE entries SET name = $2 WHERE name = $1", name, to).affected_rows());
        work.commit();
        return changed;
    });
}

int64_t PostgresStore::RemoveEntriesNamed(const std::vector<std::string>& names) {
    return Guard([&] {
        Lease lease(*this);
        pqxx::work work(*lease);
        int64_t removed = 0;
        for (const std::string& name : names)
            removed += static_cast<int64_t>(
                work.exec_params("UPDATE entries SET removed = TRUE WHERE name = $1 AND NOT removed", name)
                    .affected_rows());
        work.commit();
        return removed;
    });
}
