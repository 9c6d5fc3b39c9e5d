/*
 * Serves the score board over HTTP with cpp-httplib: it takes replay uploads, plays them back,
 * stores those that pass, and answers score lists, single entries, replay files and an HTML page.
 * An upload goes through its request checks on the connection's thread, is then judged on the
 * verification queue while that thread waits, and last claims its name and enters the store.
 * Handlers that read or write entries run inside Guarded, which turns a StoreError into a 503. The
 * constructor sets up the routes, so a caller needs only Bind, then Run, which lasts until Stop.
 */
#include "board/BoardServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/AddressBlock.h"
#include "board/BoardJson.h"
#include "board/BoardPage.h"
#include "board/BoardStore.h"
#include "board/DailyBoard.h"
#include "board/PlayerName.h"
#include "board/RateLimiter.h"
#include "board/VerifyQueue.h"
#include "core/DailySeed.h"

namespace {

// The refusal text in Scores spells this number out, so change the two together.
constexpr int kMaxListLimit = 100;
// Connections waiting for accept. Debian's cpp-httplib is a built library that
// listens with a backlog of 5 whatever we define; a burst of clients beyond
// that has its handshakes dropped and retried a second later, or lost.
constexpr int kListenBacklog = 1024;
// ParseCount alone would let through offsets of up to 18 digits; this holds them to a billion.
constexpr int64_t kMaxListOffset = 1000000000;

// hardware_concurrency may return 0 when the count is unknown, and a queue needs at least one
// worker.
int DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// Wall-clock time, because daily boards hang on the UTC date; the rate limiter uses the steady
// clock instead, which a clock change cannot move.
int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& why) { SendJson(res, status, {{"error", why}}); }

// reason: a word the game picks its own message by.
void SendRefusal(httplib::Response& res, int status, const std::string& reason, const std::string& why) {
    SendJson(res, status, {{"error", why}, {"reason", reason}});
}

// "Bearer KEY": the game's key is random, 32 to 128 characters of a token.
// keyHash gets its SHA-256 in hex, "" when no key came; false when the
// header is there but no such key.
bool KeyHashOf(const httplib::Request& req, std::string* keyHash) {
    // Cleared first, so a request without the header leaves "", which ClaimName takes as an upload
    // without a key.
    keyHash->clear();
    if (!req.has_header("Authorization")) return true;
    // Two Authorization headers would leave it open which key counts, so they are refused rather
    // than one being picked.
    if (req.get_header_value_count("Authorization") != 1) return false;
    const std::string value = req.get_header_value("Authorization");
    constexpr size_t kScheme = 7;  // "Bearer "
    // The scheme's name matches in any letter case, but exactly one blank must follow it: a second
    // one would become part of the key and fail the character check below.
    if (value.size() < kScheme || strncasecmp(value.c_str(), "Bearer ", kScheme) != 0) return false;
    const std::string key = value.substr(kScheme);
    if (key.size() < 32 || key.size() > 128) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("-._~+/=", c) == nullptr) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Only the hash leaves this function, so the store never sees the key itself. SHA-256 gives 32
    // bytes, hence 64 hex digits.
    if (EVP_Digest(key.data(), key.size(), digest, &size, EVP_sha256(), nullptr) != 1) return false;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        *keyHash += kHex[digest[i] >> 4];
        *keyHash += kHex[digest[i] & 15];
    }
    return true;
}

// A whole number of at most 18 digits, nothing else (no sign, no blank, no
// leading zero unless the number is 0).
bool ParseCount(const std::string& text, int64_t* out) {
    // Eighteen digits reach 999999999999999999, below the int64_t limit of about 9.22e18, so the
    // parse cannot overflow. "0" passes, "007" does not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
    if (text[0] < '0' || text[0] > '9') return false;  // from_chars would take a minus
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, *out);
    // from_chars stops at the first character that is no digit: for "12x" it stores 12 and leaves
    // at on the x, so the comparison with end refuses it. out may thus be written even when the
    // result is false.
    return ec == std::errc() && at == end;
}

// Zero parses as a count but is no entry's id.
bool ParseId(const std::string& text, int64_t* id) { return ParseCount(text, id) && *id > 0; }

// The value of a parameter given at most once; false when given twice.
bool SingleParam(const httplib::Request& req, const char* key, std::string* value) {
    // A missing parameter and an empty one both come out as "", so "limit=" gets the default just
    // as leaving it out does.
    const size_t n = req.get_param_value_count(key);
    if (n > 1) return false;
    *value = n == 1 ? req.get_param_value(key) : std::string();
    return true;
}

}  // namespace

// Holds what the handlers share. They run on many pool threads at once, so what is set up before
// Run, such as options and workers, must stay unchanged while serving.
struct BoardServer::Impl {
    Impl(BoardStore& store, const BoardOptions& options)
        : store(store),
          options(options),
          workers(options.workers > 0 ? options.workers : DefaultWorkers()),
          queue(workers, options.queue > 0 ? options.queue : 4 * workers),
          limiter(options.uploadsPerMinute, options.uploadBurst) {
        // Without a configured secret the daily seeds last only as long as this process: a restart
        // draws other seeds for the same day. The parameter hides the member of the same name,
        // hence this->.
        if (this->options.dailySecret.empty()) this->options.dailySecret = RandomDailySecret();
    }

    std::string ClientAddress(const httplib::Request& req) const {
        if (options.trustForwardedFor && req.has_header("X-Forwarded-For")) {
            const std::string chain = req.get_header_value("X-Forwarded-For");
            // Each proxy appends the address it saw, so only the last one comes from the proxy in
            // front; those before it may be whatever the client sent. From "A, B" this takes " B",
            // then drops the blank.
            const size_t comma = chain.rfind(',');
            std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
            // When the rest is all blanks the search gives npos and erase empties the string, so
            // the connection's own address is used below.
            last.erase(0, last.find_first_not_of(' '));
            if (!last.empty() && last.size() <= 64) return last;
        }
        return req.remote_addr;
    }

    // The entry as the API gives it, with its place on the board.
    nlohmann::json Described(const BoardEntry& entry) {
        nlohmann::json out = EntryJson(entry);
        // The standing is asked for after the entry is stored or found, so the rank counts this
        // game too.
        const Standing standing = store.StandingOf(entry);
        out["rank"] = standing.rank;
        out["total"] = standing.total;
        // dailyRank is left out, not sent as 0, for a game that is on no daily board.
        if (!entry.daily.empty()) out["dailyRank"] = standing.dailyRank;
        return out;
    }

    // The order matters: rate, ban, name, key and size are checked before the costly playback, the
    // name is claimed only after it, and Add comes last, so a refused name never leaves an entry
    // behind.
    void Upload(const httplib::Request& req, httplib::Response& res) {
        // Asked first, so uploads refused further down use up the allowance as well.
        if (!limiter.Allow(ClientAddress(req), std::chrono::steady_clock::now())) {
            res.set_header("Retry-After", std::to_string(limiter.RetryAfterSeconds()));
            return SendError(res, 429, "too many uploads from this address; try again later");
        }
        // An address for which AddressBlock gives "" skips the ban lookup altogether.
        if (const std::string block = AddressBlock(ClientAddress(req)); !block.empty() && store.AddressBanned(block))
            return SendRefusal(res, 403, "address-banned", "the board takes no uploads from this address");
        std::string name;
        if (!SingleParam(req, "name", &name)) return SendError(res, 400, "give the name once");
        if (const std::string problem = PlayerNameProblem(name); !problem.empty())
            return SendRefusal(res, 400, "name-invalid", problem);
        // Names are claimed by skeleton, so two spellings that share one compete for the same
        // claim, while the entry keeps the spelling as sent.
        const std::string skeleton = NameSkeleton(name);
        if (const std::string problem = NameSkeletonProblem(name, skeleton); !problem.empty())
            return SendRefusal(res, 400, "name-invalid", problem);
        std::string keyHash;
        if (!KeyHashOf(req, &keyHash))
            return SendRefusal(res, 400, "key-invalid",
                               "Authorization is not \"Bearer\" and a key of 32 to 128 characters");
        if (req.body.size() > options.limits.maxBytes)
            return SendError(res, 413, "the file is larger than the board takes");

        // A promise can only be moved, which would make the lambda below move-only too; the shared
        // pointer keeps it copyable.
        auto verdict = std::make_shared<std::promise<UploadVerdict>>();
        std::future<UploadVerdict> judged = verdict->get_future();
        const std::string* body = &req.body;  // lives until this handler returns, which waits for the job
        const UploadLimits limits = options.limits;
        // Does not wait for room: when the queue is full the client gets a 503 at once and may
        // retry, instead of holding this thread for an unknown time.
        if (!queue.TrySubmit([verdict, body, limits] {
                verdict->set_value(JudgeUpload(reinterpret_cast<const uint8_t*>(body->data()), body->size(), limits));
            })) {
            res.set_header("Retry-After", "2");
            return SendError(res, 503, "the board is busy checking other replays; try again shortly");
        }
        // Blocks this connection's thread until a worker has set the verdict; the thread pool in
        // Route is sized for these waits.
        const UploadVerdict v = judged.get();
        if (v.kind == UploadVerdict::TooLarge) return SendError(res, 413, v.error);
        if (v.kind == UploadVerdict::Refused) return SendError(res, 422, v.error);
        // Claimed only by a game the board has played back.
        switch (store.ClaimName(skeleton, keyHash)) {
            case BoardStore::NameClaim::Free:
            case BoardStore::NameClaim::Owner:
                break;
            case BoardStore::NameClaim::Banned:
                return SendRefusal(res, 403, "name-banned", "this name may not be used on the board");
            case BoardStore::NameClaim::Taken:
                // Without a key the player may well be the name's owner on a game that sends none,
                // so the reason asks for an update; with a key, the name is known to be held by
                // another one.
                return keyHash.empty()
                           ? SendRefusal(res, 403, "key-required",
                                         "this name belongs to a player's key; update the game to upload with one")
                           : SendRefusal(res, 403, "name-taken",
                                         "this name (or one that looks like it) is another player's");
        }

        BoardEntry entry;
        entry.name = name;
        // Score, chain, level, frames and seed come from the playback, not from anything the
        // request claims; only the name is the client's word.
        entry.score = v.result.score;
        entry.maxChain = v.result.maxChain;
        entry.level = v.result.level;
        entry.frames = v.result.frames;
        entry.seed = v.result.seed;
        // The seed decides whether this is a daily game, and for which date; "" puts it on the
        // all-time board only.
        entry.daily = DailyBoardOf(options.dailySecret, v.result.seed, NowSeconds());
        entry.digest = v.gameDigest;
        const std::vector<uint8_t> file(req.body.begin(), req.body.end());
        // Add changes entry: a new one gets its id and upload time, while for a known game it
        // becomes the entry already kept. The 200 answer therefore describes the stored entry,
        // possibly under another name than the one just sent.
        switch (store.Add(entry, file)) {
            case BoardStore::AddResult::Added:
                return SendJson(res, 201, Described(entry));
            case BoardStore::AddResult::Known:
                return SendJson(res, 200, Described(entry));
            case BoardStore::AddResult::Removed:
                return SendError(res, 422, "this replay was taken off the board by its moderators");
        }
    }

    void Scores(const httplib::Request& req, httplib::Response& res) {
        ScoreQuery query;
        std::string limit, offset, daily;
        if (!SingleParam(req, "limit", &limit) || !SingleParam(req, "offset", &offset) ||
            !SingleParam(req, "daily", &daily))
            return SendError(res, 400, "give each parameter once");
        // Reused for limit and offset; each value is copied into the query before the next parse
        // overwrites it.
        int64_t n = 0;
        if (!limit.empty()) {
            if (!ParseCount(limit, &n) || n < 1 || n > kMaxListLimit)
                return SendError(res, 400, "limit is a number from 1 to 100");
            query.limit = static_cast<int>(n);
        }
        if (!offset.empty()) {
            if (!ParseCount(offset, &n) || n > kMaxListOffset) return SendError(res, 400, "offset is a number from 0");
            query.offset = n;
        }
        if (!daily.empty()) {
            int64_t day = 0;
            // Parsed only to check the date; the query takes the text itself, the form in which
            // entries store their day.
            if (!ParseUtcDay(daily, &day)) return SendError(res, 400, "daily is a date YYYY-MM-DD");
            query.daily = daily;
        }
        const ScorePage page = store.List(query);
        // The offset goes along because the page holds only its own slice of the board.
        SendJson(res, 200, PageJson(page, query.offset));
    }

    void Replay(const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        // The route's pattern takes any text without a slash, even none, so a malformed id reaches
        // this check and gets a 400 that explains it rather than a plain 404.
        if (!ParseId(req.matches[1], &id)) return SendError(res, 400, "an entry's id is a positive whole number");
        const std::optional<BoardEntry> entry = store.Find(id);
        if (!entry) return SendError(res, 404, "no such entry");
        SendJson(res, 200, Described(*entry));
    }

    void ReplayFile(const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        if (!ParseId(req.matches[1], &id)) return SendError(res, 400, "an entry's id is a positive whole number");
        std::vector<uint8_t> file;
        if (!store.ReplayFile(id, &file)) return SendError(res, 404, "no such entry");
        // The file name is built from the parsed number, so no text from the request gets into the
        // header.
        res.set_header("Content-Disposition", "attachment; filename=\"zelm-board-" + std::to_string(id) + ".rpy\"");
        res.set_content(std::string(file.begin(), file.end()), kReplayMimeType);
    }

    void Page(httplib::Response& res) {
        // The date is taken once and used for both the query and the heading, so a page made
        // around midnight cannot show one day's games under another day's name.
        const int64_t today = UtcDayOf(NowSeconds());
        const ScorePage top = store.List(ScoreQuery{100, 0, ""});
        const ScorePage daily = store.List(ScoreQuery{100, 0, FormatUtcDay(today)});
        // The page may use inline styles and nothing else: a script or image added to it would not
        // load until this policy allows it.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(BoardPageHtml(top, daily, FormatUtcDay(today), !options.gameDir.empty()),
                        "text/html; charset=utf-8");
    }

    // Every handler: a database that does not answer is a 503, not a crash.
    template <class Handler>
    httplib::Server::Handler Guarded(Handler handler) {
        // Catches StoreError alone; other exceptions go on to the library. The details go to
        // standard error, while the client gets a fixed sentence.
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const StoreError& e) {
                std::fprintf(stderr, "zelm-board: %s\n", e.what());
                res.set_header("Retry-After", "5");
                SendError(res, 503, "the board's database is not answering");
            }
        };
    }

    void Route() {
        // Every upload being judged or queued holds one pool thread, so the pool covers both and
        // keeps 16 more for other requests. With 4 workers and the default queue that is 4 + 16 +
        // 16 = 36. The queue's size is worked out as in the constructor; change both together, or
        // waiting uploads could take every thread.
        server.new_task_queue = [n = workers + static_cast<int>(options.queue > 0 ? options.queue : 4 * workers) + 16] {
            return new httplib::ThreadPool(static_cast<size_t>(n));
        };
        // Remember the listening socket to deepen its backlog after the bind.
        // SO_REUSEADDR alone: a second board on the same port fails to start
        // rather than taking half of the first one's connections.
        server.set_socket_options([this](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listening = sock;
        });
        server.set_payload_max_length(options.limits.maxBytes);
        server.set_keep_alive_max_count(1000);
        // In seconds. A connection holds a pool thread while it is served, so a client that stalls
        // must give it back.
        server.set_read_timeout(10);
        server.set_write_timeout(10);
        server.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});
        server.Post("/api/v1/replays", Guarded([this](auto& req, auto& res) { Upload(req, res); }));
        server.Get("/api/v1/scores", Guarded([this](auto& req, auto& res) { Scores(req, res); }));
        server.Get(R"(/api/v1/replays/([^/]*))", Guarded([this](auto& req, auto& res) { Replay(req, res); }));
        server.Get(R"(/replays/([^/]*)\.rpy)", Guarded([this](auto& req, auto& res) { ReplayFile(req, res); }));
        // Needs no Guarded: the answer comes from the secret and the clock, without the store.
        server.Get("/api/v1/daily", [this](const httplib::Request&, httplib::Response& res) {
            SendJson(res, 200, DailyJson(options.dailySecret, NowSeconds()));
        });
        server.Get("/", Guarded([this](auto&, auto& res) { Page(res); }));
        // The browser version, as files: the library keeps requests inside
        // the folder. The page fetches its replays from /replays/ here.
        if (!options.gameDir.empty()) {
            // Browsers compile WebAssembly while it downloads only when it arrives with this type.
            server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
            server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
            if (!server.set_mount_point("/play", options.gameDir))
                std::fprintf(stderr, "zelm-board: %s is not a folder: /play/ answers 404\n", options.gameDir.c_str());
        }
        server.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
            const bool ok = store.Healthy();
            SendJson(res, ok ? 200 : 503, {{"status", ok ? "ok" : "database not answering"}});
        });
        // Answers the library makes itself (404, 413, ...) say why in JSON too.
        server.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                // The library calls this for its own errors and for those the handlers send. An
                // answer that already has a body keeps it, or SendError's reason would be replaced
                // by the general words below.
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                const char* why = res.status == 404   ? "not found"
                                  : res.status == 413 ? "the file is larger than the board takes"
                                  : res.status == 405 ? "method not allowed"
                                                      : "bad request";
                SendError(res, res.status, why);
                return httplib::Server::HandlerResponse::Handled;
            }));
    }

    // Not owned: the store must outlive the server.
    BoardStore& store;
    BoardOptions options;
    // Declared before queue because members are initialised in this order and the queue's
    // constructor reads it.
    int workers;
    VerifyQueue queue;
    RateLimiter limiter;
    httplib::Server server;
    // Set by the socket callback from Route during the bind, and read by Bind afterwards.
    socket_t listening = INVALID_SOCKET;
};

BoardServer::BoardServer(BoardStore& store, const BoardOptions& options)
    : impl(std::make_unique<Impl>(store, options)) {
    impl->Route();
}

BoardServer::~BoardServer() { Stop(); }

// Call once before Run. Port 0 lets the system choose, and the result tells which port it was.
int BoardServer::Bind() {
    int port = impl->options.port;
    // Both ways of binding end with -1 on failure, so the test below skips listen for either.
    if (port == 0)
        port = impl->server.bind_to_any_port(impl->options.host);
    else if (!impl->server.bind_to_port(impl->options.host, port))
        port = -1;
    // listen() again on a listening socket only sets its backlog.
    if (port > 0 && ::listen(impl->listening, kListenBacklog) != 0) {
        std::perror("zelm-board: listen");
        return -1;
    }
    return port;
}

// Serves on the socket that Bind opened, so Bind must have succeeded; blocks the calling thread
// until Stop.
bool BoardServer::Run() { return impl->server.listen_after_bind(); }

void BoardServer::Stop() { impl->server.stop(); }
