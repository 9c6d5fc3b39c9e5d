// The score board at size, on loopback only, bounded in count: a store
// filled with N synthetic entries (10,000,000 unless told), then a zelm-board
// server in this process answering each kind of call S times (200), with
// p50/p95/max of each.
//
//   BoardScale [--postgres URL] [--entries N] [--samples S] [--deep offset|after] [--scores K]
//
// The fill: the store is opened (made at this build's schema), its indexes
// and rank tables dropped, N entries written by one statement, and the store
// opened again, which builds what it needs (that open is timed: a board of
// the first schema is migrated the same way). One player per two entries, one
// entry in a hundred on today's daily board, scores 0 to K - 1 (300,000; 1:
// every player ties, the ranks' worst case).
//
// Calls: an upload of a new bot game (under an existing player's name or a
// new one), GET /api/v1/replays/ID of a random entry, GET /, a scores page at
// an offset up to 10,000, and a deep page: offset= anywhere (--deep offset,
// for builds before after=) or after= a random entry (the default).
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <pqxx/pqxx>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/BotReplays.h"
#include "board/BoardServer.h"
#include "board/BoardStore.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Drops what the store builds over entries, so the fill writes only rows
// and the next open builds the rest.
const char* const kUndo =
    "DROP TABLE IF EXISTS board_schema; DROP TABLE IF EXISTS best; DROP TABLE IF EXISTS rank_counts;"
    "DROP INDEX IF EXISTS entries_rank; DROP INDEX IF EXISTS entries_daily; DROP INDEX IF EXISTS entries_player;";

void FillSqlite(const std::string& path, long long entries, const std::string& today, long long scores) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql = std::string(kUndo) +
                            "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN;"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(entries) +
                            ")"
                            " INSERT INTO entries (id, digest, name, score, max_chain, level, frames, seed, daily,"
                            " uploaded_at, replay)"
                            " SELECT i, printf('%016x', i), 'p' || (i % " +
                            std::to_string(std::max(1LL, entries / 2)) + "), abs(random()) % " +
                            std::to_string(scores) + ", 5, 9, 4000, i, CASE WHEN i % 100 = 0 THEN '" + today +
                            "' END, 1600000000000 + i * 10, randomblob(64) FROM n; COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "BoardScale: fill: %s\n", error ? error : "?");
        std::exit(1);
    }
    sqlite3_close(db);
}

void FillPostgres(const std::string& url, long long entries, const std::string& today, long long scores) {
    pqxx::connection c(url);
    pqxx::nontransaction(c).exec(std::string(kUndo) + "TRUNCATE entries;");
    pqxx::work w(c);
    w.exec(
        "INSERT INTO entries (id, digest, name, score, max_chain, level, frames, seed, daily, uploaded_at, replay)"
        " SELECT i, lpad(to_hex(i), 16, '0'), 'p' || (i % " +
        std::to_string(std::max(1LL, entries / 2)) + "), floor(random() * " + std::to_string(scores) +
        ")::int, 5, 9, 4000, i, CASE WHEN i % 100 = 0 THEN '" + today +
        "' END, 1600000000000 + i * 10, decode(md5(i::text) || md5(i::text), 'hex')"
        " FROM generate_series(1, " +
        std::to_string(entries) + ") AS i");
    w.exec("SELECT setval(pg_get_serial_sequence('entries', 'id'), " + std::to_string(entries) + ")");
    w.commit();
    pqxx::nontransaction(c).exec("VACUUM ANALYZE entries");
}

void Report(const char* what, std::vector<double>& ms, int failed) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
    std::printf("%-44s %5zu calls  p50 %8.2f ms  p95 %8.2f ms  max %8.2f ms%s\n", what, ms.size(), at(0.5), at(0.95),
                ms.empty() ? 0.0 : ms.back(), failed ? "  (some answers were not 2xx)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::string postgres, deep = "after";
    long long entries = 10000000, scores = 300000;
    int samples = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--postgres"))
            postgres = argv[i + 1];
        else if (!std::strcmp(argv[i], "--entries"))
            entries = std::clamp(std::atoll(argv[i + 1]), 1LL, 100000000LL);
        else if (!std::strcmp(argv[i], "--samples"))
            samples = std::clamp(std::atoi(argv[i + 1]), 1, 10000);
        else if (!std::strcmp(argv[i], "--scores"))
            scores = std::clamp(std::atoll(argv[i + 1]), 1LL, 1000000000LL);
        else if (!std::strcmp(argv[i], "--deep"))
            deep = argv[i + 1];
    }
    const auto recordStart = Clock::now();
    std::vector<BotReplay> games = RecordBotReplays(samples, 9001, 1, "greedy", 20);
    std::printf("%zu bot games of 20 turns recorded in %.1f s\n", games.size(), Seconds(recordStart));

    const fs::path folder = fs::temp_directory_path() / ("zelm-board-scale-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string url = postgres.empty() ? "sqlite:" + (folder / "board.db").string() : postgres;
    const std::string today = Today();
    OpenBoardStore(url, 1).reset();
    const auto fillStart = Clock::now();
    if (postgres.empty())
        FillSqlite((folder / "board.db").string(), entries, today, scores);
    else
        FillPostgres(postgres, entries, today, scores);
    std::printf("%lld entries written in %.1f s\n", entries, Seconds(fillStart));
    const auto openStart = Clock::now();
    std::unique_ptr<BoardStore> store = OpenBoardStore(url, 8);
    std::printf("the store opened over them (its indexes and ranks built) in %.1f s\n", Seconds(openStart));

    BoardOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.uploadsPerMinute = 0;
    options.accessLog = false;  // a line per call would be timed too
    {
        BoardServer server(*store, options);
        const int port = server.Bind();
        std::thread serving([&] { server.Run(); });
        std::printf("board on 127.0.0.1:%d, %s, %lld entries\n", port, postgres.empty() ? "SQLite" : "PostgreSQL",
                    entries);
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(600);
        std::mt19937_64 rng(42);
        auto measure = [&](const char* what, const std::function<httplib::Result(int)>& call) {
            std::vector<double> ms;
            int failed = 0;
            for (int i = 0; i < samples; ++i) {
                const auto t0 = Clock::now();
                const httplib::Result res = call(i);
                ms.push_back(Seconds(t0) * 1000);
                if (!res || res->status / 100 != 2) ++failed;
            }
            Report(what, ms, failed);
        };
        auto randomId = [&] { return std::to_string(1 + rng() % static_cast<unsigned long long>(entries)); };
        measure("POST /api/v1/replays (a new game)", [&](int i) {
            const std::string name =
                i % 2 ? "p" + std::to_string(rng() % std::max(1LL, entries / 2)) : "new" + std::to_string(i);
            const BotReplay& game = games[static_cast<size_t>(i) % games.size()];
            return client.Post(("/api/v1/replays?name=" + name).c_str(),
                               std::string(game.bytes.begin(), game.bytes.end()), "application/octet-stream");
        });
        measure("GET /api/v1/replays/ID (a random entry)",
                [&](int) { return client.Get(("/api/v1/replays/" + randomId()).c_str()); });
        measure("GET / (the page: top 100, today's top 100)", [&](int) { return client.Get("/"); });
        measure("GET /api/v1/scores?offset=(0..10000)", [&](int) {
            return client.Get(("/api/v1/scores?limit=20&offset=" + std::to_string(rng() % 10001)).c_str());
        });
        if (deep == "offset")
            measure("GET /api/v1/scores?offset=(anywhere)", [&](int) {
                return client.Get(("/api/v1/scores?limit=20&offset=" +
                                   std::to_string(rng() % static_cast<unsigned long long>(entries / 2)))
                                      .c_str());
            });
        else
            measure("GET /api/v1/scores?after=(a random entry)",
                    [&](int) { return client.Get(("/api/v1/scores?limit=20&after=" + randomId()).c_str()); });
        server.Stop();
        serving.join();
    }
    store.reset();
    fs::remove_all(folder);
    return 0;
}
