// zelm-board: the score board service and its moderation.
//
//   zelm-board serve [--listen HOST:PORT] [--database URL] [--workers N] [--queue N]
//                    [--rate N] [--burst N] [--max-cpu SECONDS] [--trust-forwarded-for]
//                    [--game DIR] [--daily-secret FILE] [--config FILE]
//                    [--connections-per-address N] [--no-access-log]
//   zelm-board remove ID [--database URL]
//   zelm-board remove --name NAME [--database URL]
//   zelm-board rescore [--database URL] [-j N]
//   zelm-board reset-name NAME | ban-name NAME | ban-address ADDR | rename OLD NEW [--database URL]
//   zelm-board backup PATH [--database URL]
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

#include "app/board/ServeSettings.h"
#include "board/BoardServer.h"
#include "board/AddressBlock.h"
#include "board/DailyBoard.h"
#include "board/BoardStore.h"
#include "board/PlayerName.h"
#include "board/UploadCheck.h"

namespace {

// Usage prints this to standard error under a complaint, and the help command prints it to
// standard output, so both show the same text. Adjacent literals join into one string, so each
// line needs its own \n.
const char* const kUsage =
    "Usage: zelm-board serve [--listen HOST:PORT] [--database URL] [--workers N] [--queue N]\n"
    "                        [--rate N] [--burst N] [--max-cpu SECONDS] [--trust-forwarded-for]\n"
    "                        [--game DIR] [--daily-secret FILE] [--config FILE]\n"
    "                        [--connections-per-address N] [--no-access-log]\n"
    "       zelm-board remove ID [--database URL]\n"
    "       zelm-board remove --name NAME [--database URL]\n"
    "       zelm-board rescore [--database URL] [-j N]\n"
    "       zelm-board reset-name NAME | ban-name NAME | ban-address ADDR | rename OLD NEW\n"
    "                  [--database URL]\n"
    "       zelm-board backup PATH [--database URL]\n"
    "\n"
    "serve     answers the board's HTTP API and page (default 127.0.0.1:8080; port 0 takes a free\n"
    "          one). Uploads are re-played by N workers (one per core), with at most --queue waiting\n"
    "          (4 per worker; more get 503), each within --max-cpu seconds (2). --rate uploads per\n"
    "          minute per address (30; 0 no limit), --burst at once (10). --trust-forwarded-for:\n"
    "          behind a reverse proxy, the client is the last address of X-Forwarded-For.\n"
    "          --game DIR: the browser version (make web's build-web) at /play/, and a \"watch\"\n"
    "          link beside each replay that plays it there.\n"
    "          --daily-secret FILE: the secret the daily seeds are made from (made at the first start\n"
    "          when missing; $STATE_DIRECTORY/daily.secret, else zelm-board.secret). Every server of\n"
    "          one board needs the same file. --config FILE: settings read before the flags, which\n"
    "          win ([serve] with each flag's name as key; ./zelm-board.ini when there is one).\n"
    "          --connections-per-address: open connections one address (an IPv6 /64) may hold (128;\n"
    "          0 no cap; not counted with --trust-forwarded-for). Each request is one JSON line on\n"
    "          standard output (time, address, method, path, status, bytes, ms, an upload's verdict)\n"
    "          unless --no-access-log. /healthz: alive; /readyz: the database takes writes;\n"
    "          /metrics: Prometheus.\n"
    "remove    takes the entry off the board (it stays in the database, and the same file is not\n"
    "          taken again). --name NAME: every entry of that player (the name and its look-alikes).\n"
    "rescore   re-plays every replay on the board and names any whose result differs from the\n"
    "          entry's; exit status 1 if one does.\n"
    "reset-name frees a name from the key it belongs to (and from a ban): the next upload's key\n"
    "          takes it. ban-name refuses uploads under the name and its look-alikes (403).\n"
    "ban-address refuses uploads from an IPv4 address, or an IPv6 address's /64 (403).\n"
    "rename    gives a player's entries and key the new name (refused when another key holds it).\n"
    "backup    copies a SQLite board, while it serves, into a new file PATH (one moment of it, every\n"
    "          entry and place). A PostgreSQL board is backed up with pg_dump (docs/board.md).\n"
    "\n"
    "--database sqlite:PATH (default sqlite:zelm-board.db) or postgresql://USER@HOST:PORT/DB;\n"
    "$ZELM_BOARD_DATABASE when --database is not given. A password is better in ~/.pgpass or\n"
    "$PGPASSWORD than on the command line; it is never printed.\n";

// Returns the exit status 2 for a command line that can't be used, so a caller can write "return
// Usage(...)". Failures while a command runs give 1 instead.
int Usage(const char* why) {
    std::fprintf(stderr, "zelm-board: %s\n\n%s", why, kUsage);
    return 2;
}

// The whole text must be one number: from_chars stops at the first character it can't use, so
// "12x" leaves at short of end and fails, as do "", "+5" and " 5". *out is written before the
// range check, so a caller must not use it after false.
bool ParseInt(const char* text, long long low, long long high, long long* out) {
    const char* end = text + std::strlen(text);
    auto [at, ec] = std::from_chars(text, end, *out);
    return ec == std::errc() && at == end && *out >= low && *out <= high;
}

// A variable that is set but empty counts as unset, so the SQLite default still applies. Each
// command starts from this value and lets --database replace it.
std::string DefaultDatabase() {
    const char* env = std::getenv("ZELM_BOARD_DATABASE");
    return env && *env ? env : "sqlite:zelm-board.db";
}

// Turns a StoreError into a printed line and a null pointer; callers test for null and exit with
// 1. The URL is printed only through RedactDatabaseUrl, as it may carry a password.
std::unique_ptr<BoardStore> Open(const std::string& url, int pool) {
    try {
        return OpenBoardStore(url, pool);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s: %s\n", RedactDatabaseUrl(url).c_str(), e.what());
        return nullptr;
    }
}

// Runs the server until a signal or a failure ends it. The order matters: settings and the daily
// secret come first, then the signal mask, and only then the store, the server and the stopper
// thread, so that the threads they make inherit the mask.
int Serve(int argc, char** argv) {
    ServeSettings settings = DefaultServeSettings();
    if (const std::string why = ParseServeArguments(argc, argv, &settings); !why.empty()) return Usage(why.c_str());
    // A reference, not a copy: LoadDailySecret below writes the secret into settings through it,
    // and the server is built from the same options.
    BoardOptions& options = settings.options;
    const std::string& database = settings.database;
    std::string error;
    if (!LoadDailySecret(settings.dailySecret, &options.dailySecret, &error)) {
        std::fprintf(stderr, "zelm-board: %s\n", error.c_str());
        return 1;
    }

    // SIGINT and SIGTERM end the server through a thread of its own; every
    // thread made after this inherits the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // It must be in the set as well: sigwait takes only signals in its set, and an unblocked
    // SIGUSR1 would end the process by default.
    sigaddset(&stopSignals, SIGUSR1);  // Run ended by itself
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
    // whole process; ignored, the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);

    // hardware_concurrency may return 0 when the count isn't known, hence the floor of 1. The
    // number is worked out here because the store's pool size and the start line need it too.
    const int workers = options.workers > 0 ? options.workers : std::max(1, (int)std::thread::hardware_concurrency());
    std::unique_ptr<BoardStore> store = Open(database, workers + 4);
    if (!store) return 1;
    // The server holds on to *store, which is declared before it and so is destroyed after it.
    BoardServer server(*store, options);
    // Bind gives the port in use, or a negative number on failure. With port 0 in the settings
    // this is the free port that was taken, so the start line prints this value and not
    // options.port.
    const int port = server.Bind();
    if (port < 0) {
        std::fprintf(stderr, "zelm-board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::printf("zelm-board: listening on http://%s%s%s:%d/ (database %s, %d workers, daily seeds from %s%s%s)\n",
                v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "", port, RedactDatabaseUrl(database).c_str(), workers,
                settings.dailySecret.c_str(), settings.settingsFile.empty() ? "" : ", settings ",
                settings.settingsFile.c_str());
    // Standard output to a pipe or file is buffered in full, and Run blocks from here on; without
    // the flush, whoever waits for this line to learn the port might not see it.
    std::fflush(stdout);

    // sigwait receives the signal as an ordinary return in this thread, so Stop is called from
    // normal code and not from a signal handler, where few functions may be called.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    const bool ok = server.Run();
    // Run ended by a signal, or by a failure: wake the stopper either way.
    pthread_kill(stopper.native_handle(), SIGUSR1);
    // The join must come before the function returns: the lambda refers to stopSignals and server
    // on this stack, and destroying a joinable std::thread ends the program.
    stopper.join();
    return ok ? 0 : 1;
}

// The spellings entries are stored under that compare as name does.
std::vector<std::string> SpellingsOf(BoardStore& store, const std::string& skeleton) {
    // Entries keep their names as the players wrote them, and the store is asked to change exact
    // spellings, so every stored name is reduced to its skeleton and compared here. The list is
    // empty when no entry matches.
    std::vector<std::string> same;
    for (const std::string& stored : store.EntryNames())
        if (NameSkeleton(stored) == skeleton) same.push_back(stored);
    return same;
}

// The skeleton of a name given on the command line; "" (and why, printed) when the board would refuse it.
std::string SkeletonArgument(const std::string& name) {
    // Two checks in turn: the name as written, then its skeleton, which is made only from a name
    // that passed the first. Callers take an empty result as refused and exit with 2, the reason
    // being printed already.
    std::string problem = PlayerNameProblem(name);
    const std::string skeleton = problem.empty() ? NameSkeleton(name) : "";
    if (problem.empty()) problem = NameSkeletonProblem(name, skeleton);
    if (!problem.empty()) std::fprintf(stderr, "zelm-board: %s: %s\n", name.c_str(), problem.c_str());
    return problem.empty() ? skeleton : "";
}

// The operator's commands on names and addresses: the arguments, then --database.
int NameCommand(const std::string& command, int argc, char** argv) {
    // Arguments that aren't --database with a value are collected in order and counted afterwards,
    // so the option may stand before, between or after them.
    std::string database = DefaultDatabase();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0 && i + 1 < argc)
            database = argv[++i];
        else
            args.push_back(argv[i]);
    }
    const size_t wanted = command == "rename" ? 2 : 1;
    if (args.size() != wanted)
        return Usage(
            (command + (wanted == 2 ? " takes OLD and NEW" : " takes one argument") + " and --database").c_str());
    std::string block, skeleton, target;
    // The arguments are checked before the store is opened, so a bad name or address leaves the
    // database untouched.
    if (command == "ban-address") {
        block = AddressBlock(args[0]);
        if (block.empty()) return Usage("ban-address takes an IPv4 address or an IPv6 address (or its /64)");
    } else {
        skeleton = SkeletonArgument(args[0]);
        if (skeleton.empty()) return 2;
        // target is the new name's skeleton, needed only to move the key. The entries themselves
        // get the new name as typed, in args[1].
        if (wanted == 2 && (target = SkeletonArgument(args[1])).empty()) return 2;
    }
    std::unique_ptr<BoardStore> store = Open(database, 1);
    if (!store) return 1;
    try {
        if (command == "ban-address") {
            store->BanAddress(block);
            std::printf("zelm-board: uploads from %s are refused\n", block.c_str());
        } else if (command == "ban-name") {
            store->BanName(skeleton);
            std::printf("zelm-board: uploads under %s (and its look-alikes) are refused\n", args[0].c_str());
        } else if (command == "reset-name") {
            // False means there was nothing to free, neither a key nor a ban; that is reported as
            // a failure so that a mistyped name is noticed.
            if (!store->ResetName(skeleton)) {
                std::fprintf(stderr, "zelm-board: %s belongs to no key and is not banned\n", args[0].c_str());
                return 1;
            }
            std::printf("zelm-board: %s is free: the next upload's key takes it\n", args[0].c_str());
        } else {
            // The key moves first: when another key holds the new name, the command stops here,
            // before any entry has been renamed.
            if (!store->MoveName(skeleton, target)) {
                std::fprintf(stderr, "zelm-board: %s belongs to another key (reset-name it first)\n", args[1].c_str());
                return 1;
            }
            // The old name's skeleton is widened to all its stored spellings, so look-alikes are
            // renamed together. A count of 0 is no failure, since a name may belong to a key
            // without having entries.
            const int64_t n = store->RenameEntries(SpellingsOf(*store, skeleton), args[1]);
            std::printf("zelm-board: %lld entries of %s are now %s\n", static_cast<long long>(n), args[0].c_str(),
                        args[1].c_str());
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The --name form of Remove. Exit status 2 means a refused name, 1 a store error or no entry taken
// off, and 0 at least one entry taken off.
int RemoveNamed(const std::string& database, const std::string& name) {
    const std::string skeleton = SkeletonArgument(name);
    if (skeleton.empty()) return 2;
    std::unique_ptr<BoardStore> store = Open(database, 1);
    if (!store) return 1;
    try {
        const int64_t n = store->RemoveEntriesNamed(SpellingsOf(*store, skeleton));
        std::printf("zelm-board: %lld entries of %s taken off the board\n", static_cast<long long>(n), name.c_str());
        return n > 0 ? 0 : 1;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
}

int Remove(int argc, char** argv) {
    std::string database = DefaultDatabase();
    long long id = 0;
    bool haveId = false;
    std::string name;
    // An ID and --name exclude each other, and each may be given once: after "12", both "13" and
    // "--name X" fall through to the usage error.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0 && i + 1 < argc) {
            database = argv[++i];
        } else if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc && name.empty() && !haveId) {
            name = argv[++i];
        } else if (!haveId && name.empty() && ParseInt(argv[i], 1, (1LL << 62), &id)) {
            haveId = true;
        } else {
            return Usage("remove takes one entry's ID (or --name NAME) and --database");
        }
    }
    if (!name.empty()) return RemoveNamed(database, name);
    if (!haveId) return Usage("remove needs the entry's ID or --name NAME");
    std::unique_ptr<BoardStore> store = Open(database, 1);
    if (!store) return 1;
    try {
        // False when the board has no such entry; the exit status 1 lets a script tell this from a
        // removal.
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

// Reads the board in batches and re-plays each batch on several threads, while the store itself is
// read by the calling thread alone. The exit status is 1 when an entry differs or the store fails,
// and 2 for bad arguments.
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
    // Atomic because all the threads count at once, outside the printing lock; the totals are read
    // after the last batch has been joined.
    std::atomic<long long> checked{0}, differ{0};
    std::vector<std::pair<BoardEntry, std::vector<uint8_t>>> batch;
    auto runBatch = [&] {
        // The threads share this index, and fetch_add hands each entry to exactly one of them. A
        // thread stuck on a long replay doesn't hold up the others, which go on taking entries.
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < batch.size();) {
                // References into batch, not copies, so batch must not change while the threads
                // run: it is filled before they start and cleared after the joins.
                const auto& [entry, file] = batch[i];
                UploadLimits limits;
                limits.maxCpuSeconds = 0;  // the operator waits; no entry is cut short
                const UploadVerdict v = JudgeUpload(file.data(), file.size(), limits);
                const VerifyResult& r = v.result;
                // A file that is no longer accepted counts as different too, whatever its numbers;
                // v.kind is tested first for that. The report then shows v.error in place of a
                // result.
                const bool same = v.kind == UploadVerdict::Accepted && r.score == entry.score &&
                                  r.maxChain == entry.maxChain && r.level == entry.level && r.frames == entry.frames &&
                                  r.seed == entry.seed;
                ++checked;
                if (same) continue;
                ++differ;
                std::lock_guard<std::mutex> lock(printing);
                // The joined text is a temporary that lives until the end of this whole statement,
                // so its c_str() stays valid for printf. Taken out into a pointer beforehand, it
                // would dangle.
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
        // Starts at 1 because the calling thread works as well: -j 4 makes three threads, and -j 1
        // makes none.
        for (long long t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
        batch.clear();
    };
    try {
        store->ForEach([&](const BoardEntry& entry, const std::vector<uint8_t>& file) {
            // Copies the entry and its file, since they are re-played after this callback has
            // returned for most of a batch.
            batch.emplace_back(entry, file);
            // Limits how many replay files are in memory at once. With 600 entries, two batches of
            // 256 run inside ForEach and the last 88 in the call after it.
            if (batch.size() >= 256) runBatch();
        });
        // The rest that didn't fill a batch. When nothing is left, each thread finds the first
        // index past the end and stops.
        runBatch();
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
    std::printf("zelm-board: %lld entries re-played, %lld differ\n", checked.load(), differ.load());
    // Any difference makes the status 1, so a script can check the board without reading the
    // output.
    return differ > 0 ? 1 : 0;
}

int Backup(int argc, char** argv) {
    std::string database = DefaultDatabase();
    std::string path;
    // One path and the option, in either order. An argument that starts with '-' is never taken as
    // the path, so a mistyped option isn't used as a file name; a file so named can be given as
    // ./-name.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0 && i + 1 < argc)
            database = argv[++i];
        else if (path.empty() && argv[i][0] != '-')
            path = argv[i];
        else
            return Usage("backup takes the copy's PATH and --database");
    }
    if (path.empty()) return Usage("backup needs the copy's PATH");
    std::unique_ptr<BoardStore> store = Open(database, 1);
    if (!store) return 1;
    // The success line comes after this block, so it is printed only when Backup returned without
    // a StoreError.
    try {
        store->Backup(path);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "zelm-board: %s\n", e.what());
        return 1;
    }
    std::printf("zelm-board: board copied to %s\n", path.c_str());
    return 0;
}

}  // namespace

// Picks the command and passes on the arguments after it: argc - 2 and argv + 2 drop the program's
// name and the command, so each handler's index 0 is its first own argument. The handler's result
// is the exit status.
int main(int argc, char** argv) {
    if (argc < 2) return Usage("which command?");
    const std::string command = argv[1];
    // Help that was asked for goes to standard output with status 0, unlike the same text after a
    // mistake.
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == "serve") return Serve(argc - 2, argv + 2);
    if (command == "remove") return Remove(argc - 2, argv + 2);
    if (command == "rescore") return Rescore(argc - 2, argv + 2);
    // These four share one handler, which needs the command's name to tell them apart.
    if (command == "reset-name" || command == "ban-name" || command == "ban-address" || command == "rename")
        return NameCommand(command, argc - 2, argv + 2);
    if (command == "backup") return Backup(argc - 2, argv + 2);
    return Usage(("unknown command " + command).c_str());
}
