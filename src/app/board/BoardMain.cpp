// zelm-board: the score board service and its moderation.
//
//   zelm-board serve [--listen HOST:PORT] [--database URL] [--workers N] [--queue N]
//                    [--rate N] [--burst N] [--max-cpu SECONDS] [--trust-forwarded-for]
//                    [--game DIR] [--connections-per-address N] [--no-access-log]
//   zelm-board remove ID [--database URL]
//   zelm-board rescore [--database URL] [-j N]
//
// The database is "sqlite:PATH" (the default: sqlite:zelm-board.db) or a
// PostgreSQL URL; without --database, $ZELM_BOARD_DATABASE names it, which
// keeps a password off the command line.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardServer.h"
#include "board/BoardStore.h"
#include "board/UploadCheck.h"

namespace {

const char* const kUsage =
    "Usage: zelm-board serve [--listen HOST:PORT] [--database URL] [--workers N] [--queue N]\n"
    "                        [--rate N] [--burst N] [--max-cpu SECONDS] [--trust-forwarded-for]\n"
    "                        [--game DIR] [--connections-per-address N] [--no-access-log]\n"
    "       zelm-board remove ID [--database URL]\n"
    "       zelm-board rescore [--database URL] [-j N]\n"
    "\n"
    "serve     answers the board's HTTP API and page (default 127.0.0.1:8080; port 0 takes a free\n"
    "          one). Uploads are re-played by N workers (one per core), with at most --queue waiting\n"
    "          (4 per worker; more get 503), each within --max-cpu seconds (2). --rate uploads per\n"
    "          minute per address (30; 0 no limit), --burst at once (10). --trust-forwarded-for:\n"
    "          behind a reverse proxy, the client is the last address of X-Forwarded-For.\n"
    "          --game DIR: the browser version (make web's build-web) at /play/, and a \"watch\"\n"
    "          link beside each replay that plays it there.\n"
    "          --connections-per-address: open connections one address (an IPv6 /64) may hold (128;\n"
    "          0 no cap; not counted with --trust-forwarded-for). Each request is one JSON line on\n"
    "          standard output (time, address, method, path, status, bytes, ms, an upload's verdict)\n"
    "          unless --no-access-log. /healthz: alive; /readyz: the database takes writes;\n"
    "          /metrics: Prometheus.\n"
    "remove    takes the entry off the board (it stays in the database, and the same file is not\n"
    "          taken again).\n"
    "rescore   re-plays every replay on the board and names any whose result differs from the\n"
    "          entry's; exit status 1 if one does.\n"
    "\n"
    "--database sqlite:PATH (default sqlite:zelm-board.db) or postgresql://USER@HOST:PORT/DB;\n"
    "$ZELM_BOARD_DATABASE when --database is not given. A password is better in ~/.pgpass or\n"
    "$PGPASSWORD than on the command line; it is never printed.\n";

int Usage(const char* why) {
    std::fprintf(stderr, "zelm-board: %s\n\n%s", why, kUsage);
    return 2;
}

bool ParseInt(const char* text, long long low, long long high, long long* out) {
    const char* end = text + std::strlen(text);
    auto [at, ec] = std::from_chars(text, end, *out);
    return ec == std::errc() && at == end && *out >= low && *out <= high;
}

// "127.0.0.1:8080", "[::1]:8080", "localhost:0"
bool ParseListen(const std::string& text, std::string* host, int* port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    long long p = 0;
    if (h.empty() || !ParseInt(text.c_str() + colon + 1, 0, 65535, &p)) return false;
    *host = h;
    *port = static_cast<int>(p);
    return true;
}

std::string DefaultDatabase() {
    const char* env = std::getenv("ZELM_BOARD_DATABASE");
    return env && *env ? env : "sqlite:zelm-board.db";
}

std::unique_ptr<BoardStore> Open(const std::string& url, int pool) {
    try {
        return OpenBoardStore(url, pool);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s: %s\n", RedactDatabaseUrl(url).c_str(), e.what());
        return nullptr;
    }
}

int Serve(int argc, char** argv) {
    BoardOptions options;
    std::string database = DefaultDatabase();
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        if (arg == "--trust-forwarded-for") {
            options.trustForwardedFor = true;
            continue;
        }
        if (arg == "--no-access-log") {
            options.accessLog = false;
            continue;
        }
        if (!value) return Usage(("missing value after " + arg).c_str());
        ++i;
        if (arg == "--listen") {
            if (!ParseListen(value, &options.host, &options.port)) return Usage("--listen takes HOST:PORT");
        } else if (arg == "--game") {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(std::filesystem::path(value) / "index.html", ec))
                return Usage("--game takes the browser version's folder (make web's build-web)");
            options.gameDir = std::filesystem::absolute(value, ec).string();
        } else if (arg == "--database") {
            database = value;
        } else if (arg == "--workers") {
            if (!ParseInt(value, 1, 256, &n)) return Usage("--workers takes 1 to 256");
            options.workers = static_cast<int>(n);
        } else if (arg == "--queue") {
            if (!ParseInt(value, 1, 100000, &n)) return Usage("--queue takes 1 to 100000");
            options.queue = static_cast<int>(n);
        } else if (arg == "--rate") {
            if (!ParseInt(value, 0, 1000000, &n)) return Usage("--rate takes 0 to 1000000 per minute");
            options.uploadsPerMinute = static_cast<double>(n);
        } else if (arg == "--burst") {
            if (!ParseInt(value, 1, 1000000, &n)) return Usage("--burst takes 1 to 1000000");
            options.uploadBurst = static_cast<int>(n);
        } else if (arg == "--connections-per-address") {
            if (!ParseInt(value, 0, 100000, &n)) return Usage("--connections-per-address takes 0 to 100000");
            options.maxConnectionsPerAddress = static_cast<int>(n);
        } else if (arg == "--max-cpu") {
            char* end = nullptr;
            const double s = std::strtod(value, &end);
            if (*end != '\0' || !(s > 0 && s <= 600)) return Usage("--max-cpu takes seconds, more than 0, to 600");
            options.limits.maxCpuSeconds = s;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }

    // SIGINT and SIGTERM end the server through a thread of its own; every
    // thread made after this inherits the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);  // Run ended by itself
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const int workers = options.workers > 0 ? options.workers : std::max(1, (int)std::thread::hardware_concurrency());
    std::unique_ptr<BoardStore> store = Open(database, workers + 4);
    if (!store) return 1;
    BoardServer server(*store, options);
    const int port = server.Bind();
    if (port < 0) {
        std::fprintf(stderr, "zelm-board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("zelm-board: listening on http://%s%s%s:%d/ (database %s, %d workers)\n", v6 ? "[" : "",
                options.host.c_str(), v6 ? "]" : "", port, RedactDatabaseUrl(database).c_str(), workers);
    std::fflush(stdout);

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    const bool ok = server.Run();
    // Run ended by a signal, or by a failure: wake the stopper either way.
    pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
    return ok ? 0 : 1;
}

int Remove(int argc, char** argv) {
    std::string database = DefaultDatabase();
    long long id = 0;
    bool haveId = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0 && i + 1 < argc) {
            database = argv[++i];
        } else if (!haveId && ParseInt(argv[i], 1, (1LL << 62), &id)) {
            haveId = true;
        } else {
            return Usage("remove takes one entry's ID and --database");
        }
    }
    if (!haveId) return Usage("remove needs the entry's ID");
    std::unique_ptr<BoardStore> store = Open(database, 1);
    if (!store) return 1;
    try {
        if (!store->Remove(id)) {
            std::fprintf(stderr, "zelm-board: no entry %lld on the board\n", id);
            return 1;
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
    std::printf("zelm-board: entry %lld taken off the board\n", id);
    return 0;
}

int Rescore(int argc, char** argv) {
    std::string database = DefaultDatabase();
    long long threads = std::max(1, (int)std::thread::hardware_concurrency());
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0 && i + 1 < argc) {
            database = argv[++i];
        } else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 256, &threads)) return Usage("-j takes 1 to 256");
        } else {
            return Usage("rescore takes --database and -j");
        }
    }
    std::unique_ptr<BoardStore> store = Open(database, 2);
    if (!store) return 1;

    // Batches of entries re-played on the threads; differences printed as they are found.
    std::mutex printing;
    std::atomic<long long> checked{0}, differ{0};
    std::vector<std::pair<BoardEntry, std::vector<uint8_t>>> batch;
    auto runBatch = [&] {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < batch.size();) {
                const auto& [entry, file] = batch[i];
                UploadLimits limits;
                limits.maxCpuSeconds = 0;  // the operator waits; no entry is cut short
                const UploadVerdict v = JudgeUpload(file.data(), file.size(), limits);
                const VerifyResult& r = v.result;
                const bool same = v.kind == UploadVerdict::Accepted && r.score == entry.score &&
                                  r.maxChain == entry.maxChain && r.level == entry.level && r.frames == entry.frames &&
                                  r.seed == entry.seed;
                ++checked;
                if (same) continue;
                ++differ;
                std::lock_guard<std::mutex> lock(printing);
                std::printf("entry %lld (%s): stored score %d chain %d level %d; re-play: %s\n",
                            static_cast<long long>(entry.id), entry.name.c_str(), entry.score, entry.maxChain,
                            entry.level,
                            v.kind == UploadVerdict::Accepted
                                ? ("score " + std::to_string(r.score) + " chain " + std::to_string(r.maxChain) +
                                   " level " + std::to_string(r.level))
                                      .c_str()
                                : v.error.c_str());
            }
        };
        std::vector<std::thread> pool;
        for (long long t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
        batch.clear();
    };
    try {
        store->ForEach([&](const BoardEntry& entry, const std::vector<uint8_t>& file) {
            batch.emplace_back(entry, file);
            if (batch.size() >= 256) runBatch();
        });
        runBatch();
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
    std::printf("zelm-board: %lld entries re-played, %lld differ\n", checked.load(), differ.load());
    return differ > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("which command?");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == "serve") return Serve(argc - 2, argv + 2);
    if (command == "remove") return Remove(argc - 2, argv + 2);
    if (command == "rescore") return Rescore(argc - 2, argv + 2);
    return Usage(("unknown command " + command).c_str());
}
