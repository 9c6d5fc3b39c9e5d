/*
 * Answers the board's HTTP requests: Handle passes a parsed request to Route, which picks a method
 * of Impl by path, and turns an exception from it into a 503 or 500. An upload is checked cheapest
 * first, then played back by a worker of the queue while its handler waits, and only then claims
 * its name and goes into the store. Admit and Note stand outside Handle: the caller asks Admit for
 * an upload token before Handle, and gives the response to Note afterwards to have it counted.
 * Store calls and playbacks are timed into histograms, which the metrics page prints with the
 * counters.
 */
#include "board/BoardHandlers.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/AddressBlock.h"
#include "board/BoardJson.h"
#include "board/BoardPage.h"
#include "board/BoardStore.h"
#include "board/DailyBoard.h"
#include "board/PlayerName.h"
#include "board/RateLimiter.h"
#include "board/UploadCheck.h"
#include "board/VerifyQueue.h"
#include "core/DailySeed.h"

namespace {

// The error text in Scores and the query in Page repeat this number, so change them together.
constexpr int kMaxListLimit = 100;
// Deeper pages go by after=, which costs the same at any depth.
constexpr int64_t kMaxListOffset = 10000;

// hardware_concurrency may return 0 when the count is unknown; one worker is then the least that
// can still judge uploads.
int DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// Uses the system clock because the daily boards need calendar time; durations in this file are
// taken from the steady clock instead.
int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// dump throws on text that is not valid UTF-8; inside Handle that exception ends as a 500.
HttpResponse Json(int status, const nlohmann::json& body) {
    HttpResponse res;
    res.status = status;
    res.contentType = "application/json; charset=utf-8";
    res.body = body.dump();
    return res;
}

// "Bearer KEY": the game's key is random, 32 to 128 characters of a token.
// keyHash gets its SHA-256 in hex, "" when no key came; false when the
// header is there but no such key.
bool KeyHashOf(const HttpRequest& req, std::string* keyHash) {
    // Cleared first, so a missing header (true, empty hash) and a malformed one (false) both leave
    // no old hash behind. The caller has to look at the result to tell the two apart.
    keyHash->clear();
    int count = 0;
    const std::string* value = nullptr;
    for (const auto& [k, v] : req.headers)
        if (strcasecmp(k.c_str(), "Authorization") == 0) ++count, value = &v;
    if (count == 0) return true;
    // Two Authorization headers are refused rather than choosing one of them.
    if (count != 1) return false;
    constexpr size_t kScheme = 7;  // "Bearer "
    // The scheme is compared without regard to case, but exactly one blank belongs to it: a second
    // blank would become the key's first character and fail the check below.
    if (value->size() < kScheme || strncasecmp(value->c_str(), "Bearer ", kScheme) != 0) return false;
    const std::string key = value->substr(kScheme);
    if (key.size() < 32 || key.size() > 128) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("-._~+/=", c) == nullptr) return false;
    *keyHash = Sha256Hex(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    return true;
}

// A whole number of at most 18 digits, nothing else (no sign, no blank, no
// leading zero unless the number is 0).
bool ParseCount(const std::string& text, int64_t* out) {
    // 18 digits stay below the int64_t maximum, which has 19, so the conversion cannot overflow.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
    if (text[0] < '0' || text[0] > '9') return false;  // from_chars would take a minus
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, *out);
    // The end check refuses "12a", for which from_chars reads 12 and stops. By then *out already
    // holds 12, so callers must not use it after false.
    return ec == std::errc() && at == end;
}

bool ParseId(const std::string& text, int64_t* id) { return ParseCount(text, id) && *id > 0; }

// The value of a parameter given at most once; false when given twice.
bool SingleParam(const HttpRequest& req, const char* key, std::string* value) {
    // A parameter that is absent gives true and an empty value, the same as "key=" does; callers
    // treat both as not given.
    int n = 0;
    value->clear();
    for (const auto& [k, v] : req.params) {
        if (k != key) continue;
        if (++n > 1) return false;
        *value = v;
    }
    return true;
}

// "/replays/" + ID + ".rpy" -> ID (no slash in it); false for another path.
bool Between(const std::string& path, const std::string& prefix, const std::string& suffix, std::string* middle) {
    // The length check keeps prefix and suffix from overlapping. "/replays/12.rpy" has 15
    // characters, 9 of prefix and 4 of suffix, which leaves the 2 of "12". An empty suffix matches
    // at the end of every path.
    if (path.size() < prefix.size() + suffix.size()) return false;
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    *middle = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    return middle->find('/') == std::string::npos;
}

const char* MimeTypeOf(const std::filesystem::path& file) {
    // clang-format off
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html"}, {".htm", "text/html"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".css", "text/css"}, {".wasm", "application/wasm"}, {".data", "application/octet-stream"},
        {".json", "application/json"}, {".png", "image/png"}, {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"}, {".txt", "text/plain"}, {".map", "application/json"},
    };
    // clang-format on
    const std::string ext = file.extension().string();
    // The comparison is exact, so ".PNG" in capitals falls through to the general binary type.
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// Returns -1 for a character that is no hex digit, which PercentDecode also uses for "text ended
// too early".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Seconds in Prometheus buckets.
class Histogram {
public:
    // Buckets are cumulative, as Prometheus expects: a time counts in each bound it does not
    // exceed. 0.004 seconds adds to 0.005 and the eight bounds above it, not to 0.001 or 0.0025.
    void Add(double seconds) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < kBounds.size(); ++i)
            if (seconds <= kBounds[i]) ++counts[i];
        ++count;
        sum += seconds;
    }
    void Write(std::string& out, const std::string& name, const std::string& help) {
        // The lock is held for the whole text, so buckets, sum and count belong to the same moment
        // even while other threads add times.
        std::lock_guard<std::mutex> lock(mutex);
        out += "# HELP " + name + " " + help + "\n# TYPE " + name + " histogram\n";
        for (size_t i = 0; i < kBounds.size(); ++i) {
            char le[32];
            std::snprintf(le, sizeof le, "%g", kBounds[i]);
            out += name + "_bucket{le=\"" + le + "\"} " + std::to_string(counts[i]) + "\n";
        }
        // The +Inf bucket takes in every time, also those above the last bound of 2.5, so it has
        // to equal the count.
        out += name + "_bucket{le=\"+Inf\"} " + std::to_string(count) + "\n";
        char total[64];
        std::snprintf(total, sizeof total, "%.6f", sum);
        out += name + "_sum " + total + "\n" + name + "_count " + std::to_string(count) + "\n";
    }

private:
    static constexpr std::array<double, 11> kBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};
    std::mutex mutex;
    std::array<uint64_t, 11> counts{};
    uint64_t count = 0;
    double sum = 0;
};

// A database that fails fails for every request at once: its message is
// printed at most once a second, with how many were not.
class ThrottledLog {
public:
    void Print(const std::string& message) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        // A held message is only counted, not kept: its text is lost, and the number appears with
        // the next message that is printed. The steady clock keeps a change of the system time
        // from stretching the pause.
        if (printed && now - last < std::chrono::seconds(1)) {
            ++held;
            return;
        }
        if (held > 0)
            std::fprintf(stderr, "zelm-board: %s (and %llu more errors since the last one printed)\n", message.c_str(),
                         static_cast<unsigned long long>(held));
        else
            std::fprintf(stderr, "zelm-board: %s\n", message.c_str());
        printed = true;
        last = now;
        held = 0;
    }

private:
    std::mutex mutex;
    bool printed = false;
    std::chrono::steady_clock::time_point last;
    uint64_t held = 0;
};

// Runs call and adds its duration to the histogram. The time is added by a destructor, so a call
// that throws is measured too, and the result passes through unchanged. A nested Timed on the same
// histogram would count the inner time twice.
template <class Call>
auto Timed(Histogram& histogram, Call call) {
    const auto start = std::chrono::steady_clock::now();
    struct Stop {
        Histogram& h;
        std::chrono::steady_clock::time_point start;
        ~Stop() { h.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()); }
    } stop{histogram, start};
    return call();
}

// The position of a word here is the index of its counter in uploads: Note searches by word and
// Metrics prints by position. A verdict missing from this list would be counted nowhere.
const char* const kVerdicts[] = {"accepted",     "known", "refused",     "too_large", "encoded",
                                 "rate_limited", "busy",  "bad_request", "removed",   "store_error"};

}  // namespace

// Names match without regard to case and the first match wins. The pointer leads into the
// request's own headers, so it is good only while they live unchanged.
const std::string* HttpRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return &v;
    return nullptr;
}

bool PercentDecode(const std::string& text, bool plusIsSpace, std::string* out) {
    out->clear();
    out->reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Needs two hex digits after the sign: "%41" gives 4 * 16 + 1 = 65, the letter A,
            // while "%4" at the end fails. After a failure out holds the part decoded so far.
            const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            out->push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out->push_back(' ');
        } else {
            out->push_back(c);
        }
    }
    return true;
}

// Splits at '&' and '=' before decoding, so an encoded "%26" stays inside its value. "a=1&&b"
// gives a with "1" and b with an empty value; the empty part between is skipped. Repeated keys are
// all kept, which lets SingleParam find them.
bool ParseQuery(const std::string& query, HttpFields* out) {
    out->clear();
    size_t at = 0;
    // at may equal the size, where substr still gives an empty part; the step past end then
    // finishes the loop, also for an empty query.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(at, end - at);
        if (!part.empty()) {
            const size_t eq = part.find('=');
            std::string key, value;
            if (!PercentDecode(part.substr(0, eq), true, &key)) return false;
            if (eq != std::string::npos && !PercentDecode(part.substr(eq + 1), true, &value)) return false;
            out->emplace_back(std::move(key), std::move(value));
        }
        at = end + 1;
    }
    return true;
}

// Holds everything the requests share: the store, the options, the worker queue and the figures.
// Its methods let StoreError pass up to the public wrappers, which turn it into a response.
struct BoardHandlers::Impl {
    Impl(BoardStore& store, const BoardOptions& options)
        : store(store),
          options(options),
          workers(options.workers > 0 ? options.workers : DefaultWorkers()),
          queue(workers, options.queue > 0 ? options.queue : 4 * workers) {
        // The member is meant, not the constant parameter of the same name. The secret is drawn
        // once here, so the daily seeds given out and the check of an uploaded seed use the same
        // one for the life of this object.
        if (this->options.dailySecret.empty()) this->options.dailySecret = RandomDailySecret();
    }

    // The address that upload limits and bans go by. Of a forwarded chain "a, b" only the part
    // after the last comma, "b", is taken, since the parts before it may have been sent by the
    // client.
    std::string ClientAddress(const HttpRequest& req) const {
        const std::string* chain = options.trustForwardedFor ? req.Header("X-Forwarded-For") : nullptr;
        if (chain) {
            const size_t comma = chain->rfind(',');
            std::string last = comma == std::string::npos ? *chain : chain->substr(comma + 1);
            // When the part is all blanks, find_first_not_of gives npos and everything is erased;
            // the connection's own address is then used below.
            last.erase(0, last.find_first_not_of(' '));
            if (!last.empty() && last.size() <= 64) return last;
        }
        return req.remoteAddress;
    }

    // The entry as the API gives it, with its place on the board.
    nlohmann::json Described(const BoardEntry& entry) {
        nlohmann::json out = EntryJson(entry);
        // The standing is asked from the store at each call, so the rank is the one at the time of
        // the answer and not a part of the entry.
        const Standing standing = store.StandingOf(entry);
        out["rank"] = standing.rank;
        out["total"] = standing.total;
        out["ranked"] = standing.ranked;
        if (!entry.daily.empty()) out["dailyRank"] = standing.dailyRank;
        return out;
    }

    // nullopt means go on: for requests other than uploads, when the limit is switched off with 0
    // or less, or when a token was taken. Each call for an upload may spend a token, so ask once
    // per request.
    std::optional<HttpResponse> Admit(const HttpRequest& req) {
        if (req.path != "/api/v1/replays" || req.method != "POST" || options.uploadsPerMinute <= 0) return std::nullopt;
        const double perSecond = options.uploadsPerMinute / 60.0;
        const std::string key = RateLimiter::AddressKey(ClientAddress(req));
        if (Timed(storeSeconds, [&] { return store.TakeUploadToken(key, perSecond, options.uploadBurst); }))
            return std::nullopt;
        HttpResponse res = Error(429, "too many uploads from this address; try again later");
        // The wait is the time one token takes to grow back: 12 uploads a minute are 0.2 a second,
        // so 5 seconds. Rounding up, with 1 as the least, keeps a fast rate from telling the
        // client 0.
        res.headers.emplace_back("Retry-After",
                                 std::to_string(std::max(1, static_cast<int>(std::ceil(1 / perSecond)))));
        res.verdict = "rate_limited";
        return res;
    }

    // reason: a word the game picks its own message by.
    static HttpResponse Refusal(int status, const std::string& reason, const std::string& why) {
        return Json(status, {{"error", why}, {"reason", reason}});
    }

    // Takes one replay onto the board. Checks that need no playback come first, so a bad name, key
    // or size costs no worker. The player gives only the name and key; score, chain, level and
    // seed come from the playback.
    HttpResponse Upload(const HttpRequest& req) {
        // An address that gives no block skips the ban lookup instead of being refused.
        if (const std::string block = AddressBlock(ClientAddress(req));
            !block.empty() && Timed(storeSeconds, [&] { return store.AddressBanned(block); }))
            return Refusal(403, "address-banned", "the board takes no uploads from this address");
        std::string name;
        if (!SingleParam(req, "name", &name)) return Error(400, "give the name once");
        if (const std::string problem = PlayerNameProblem(name); !problem.empty())
            return Refusal(400, "name-invalid", problem);
        // Claims go by the skeleton, so names that reduce to the same one share a claim; the entry
        // keeps the name as the player wrote it.
        const std::string skeleton = NameSkeleton(name);
        if (const std::string problem = NameSkeletonProblem(name, skeleton); !problem.empty())
            return Refusal(400, "name-invalid", problem);
        std::string keyHash;
        if (!KeyHashOf(req, &keyHash))
            return Refusal(400, "key-invalid", "Authorization is not \"Bearer\" and a key of 32 to 128 characters");
        if (req.body.size() > options.limits.maxBytes) return Error(413, "the file is larger than the board takes");

        // The handler and the job both own the promise through the shared pointer, so it lasts
        // until the later of them is done with it.
        auto verdict = std::make_shared<std::promise<UploadVerdict>>();
        std::future<UploadVerdict> judged = verdict->get_future();
        const std::string* body = &req.body;  // lives until this handler returns, which waits for the job
        const UploadLimits limits = options.limits;
        // TrySubmit does not wait for room: when it returns false the job will not run, and the
        // client is told to come back instead of holding a handler.
        if (!queue.TrySubmit([this, verdict, body, limits] {
                verdict->set_value(Timed(verifySeconds, [&] {
                    return JudgeUpload(reinterpret_cast<const uint8_t*>(body->data()), body->size(), limits);
                }));
            })) {
            HttpResponse res = Error(503, "the board is busy checking other replays; try again shortly");
            res.headers.emplace_back("Retry-After", "2");
            return res;
        }
        // Blocks this handler until the worker has judged the file. The job reads the request's
        // body through a plain pointer, so no return may be put between the submit and this line.
        const UploadVerdict v = judged.get();
        if (v.kind == UploadVerdict::TooLarge) return Error(413, v.error);
        if (v.kind == UploadVerdict::Refused) {
            HttpResponse res = Error(422, v.error);
            // Set by hand, because Note would count a 422 without a verdict as "bad_request".
            res.verdict = "refused";
            return res;
        }

        // Claimed only by a game the board has played back.
        switch (Timed(storeSeconds, [&] { return store.ClaimName(skeleton, keyHash); })) {
            // Both outcomes let the upload go on: nobody else holds the name, or this key does.
            case BoardStore::NameClaim::Free:
            case BoardStore::NameClaim::Owner:
                break;
            case BoardStore::NameClaim::Banned:
                return Refusal(403, "name-banned", "this name may not be used on the board");
            case BoardStore::NameClaim::Taken:
                // An upload without a key gets a reason of its own, so the game can tell a player
                // to update rather than to pick another name.
                return keyHash.empty()
                           ? Refusal(403, "key-required",
                                     "this name belongs to a player's key; update the game to upload with one")
                           : Refusal(403, "name-taken", "this name (or one that looks like it) is another player's");
        }

        BoardEntry entry;
        entry.name = name;
        entry.score = v.result.score;
        entry.maxChain = v.result.maxChain;
        entry.level = v.result.level;
        entry.frames = v.result.frames;
        entry.seed = v.result.seed;
        // An empty result means the game belongs to no daily board; Described then leaves out
        // dailyRank.
        entry.daily = DailyBoardOf(options.dailySecret, v.result.seed, NowSeconds());
        entry.digest = v.gameDigest;
        const std::vector<uint8_t> file(req.body.begin(), req.body.end());
        HttpResponse res;
        switch (Timed(storeSeconds, [&] { return store.Add(entry, file); })) {
            // A new entry answers 201 and one already on the board 200, both with its current
            // standing, so sending the same replay again is no error for the client.
            case BoardStore::AddResult::Added:
                res = Json(201, Timed(storeSeconds, [&] { return Described(entry); }));
                res.verdict = "accepted";
                return res;
            case BoardStore::AddResult::Known:
                res = Json(200, Timed(storeSeconds, [&] { return Described(entry); }));
                res.verdict = "known";
                return res;
            // Leaves the switch for the refusal below it.
            case BoardStore::AddResult::Removed:
                break;
        }
        res = Error(422, "this replay was taken off the board by its moderators");
        res.verdict = "removed";
        return res;
    }

    HttpResponse Scores(const HttpRequest& req) {
        ScoreQuery query;
        std::string limit, offset, daily, after;
        if (!SingleParam(req, "limit", &limit) || !SingleParam(req, "offset", &offset) ||
            !SingleParam(req, "daily", &daily) || !SingleParam(req, "after", &after))
            return Error(400, "give each parameter once");
        // Shared by the number checks below; each use follows a successful parse, so a value left
        // by an earlier parameter is not taken for the next.
        int64_t n = 0;
        if (!limit.empty()) {
            if (!ParseCount(limit, &n) || n < 1 || n > kMaxListLimit)
                return Error(400, "limit is a number from 1 to 100");
            query.limit = static_cast<int>(n);
        }
        if (!offset.empty()) {
            if (!ParseCount(offset, &n) || n > kMaxListOffset)
                return Error(400, "offset is a number from 0 to 10000; page further with after=ID");
            query.offset = n;
        }
        if (!after.empty()) {
            // Goes by whether offset was given, not by its value: offset=0 together with after is
            // refused too.
            if (!offset.empty()) return Error(400, "give after or offset, not both");
            if (!ParseId(after, &n)) return Error(400, "after is an entry's id");
            // The whole entry is fetched, not only its id, as the list continues from its place.
            // An id that is not on the board is an error instead of an empty page.
            query.after = Timed(storeSeconds, [&] { return store.Find(n); });
            if (!query.after) return Error(400, "after names no entry on the board");
        }
        if (!daily.empty()) {
            int64_t day = 0;
            // The day number is not used further; the parse only checks the text, which then goes
            // to the store as it is.
            if (!ParseUtcDay(daily, &day)) return Error(400, "daily is a date YYYY-MM-DD");
            query.daily = daily;
        }
        const ScorePage page = Timed(storeSeconds, [&] { return store.List(query); });
        return Json(200, PageJson(page, page.ahead));
    }

    HttpResponse Replay(const std::string& idText) {
        int64_t id = 0;
        if (!ParseId(idText, &id)) return Error(400, "an entry's id is a positive whole number");
        // The lookup and the standing are timed as one, so this request adds a single sample to
        // the store's histogram.
        return Timed(storeSeconds, [&] {
            const std::optional<BoardEntry> entry = store.Find(id);
            if (!entry) return Error(404, "no such entry");
            return Json(200, Described(*entry));
        });
    }

    HttpResponse ReplayFile(const std::string& idText) {
        int64_t id = 0;
        if (!ParseId(idText, &id)) return Error(400, "an entry's id is a positive whole number");
        std::vector<uint8_t> file;
        if (!Timed(storeSeconds, [&] { return store.ReplayFile(id, &file); })) return Error(404, "no such entry");
        HttpResponse res;
        // The file name is built from the parsed number, not from the request's text, so nothing
        // but digits gets into the header.
        res.headers.emplace_back("Content-Disposition",
                                 "attachment; filename=\"zelm-board-" + std::to_string(id) + ".rpy\"");
        res.contentType = kReplayMimeType;
        res.body.assign(file.begin(), file.end());
        return res;
    }

    HttpResponse Page() {
        // The day is read once, so the list and the date shown above it agree even when midnight
        // passes between the store calls.
        const int64_t today = UtcDayOf(NowSeconds());
        ScoreQuery query;
        query.limit = 100;
        const ScorePage top = Timed(storeSeconds, [&] { return store.List(query); });
        // The same query is used again with its limit; only the day is added, which narrows the
        // list to today's board.
        query.daily = FormatUtcDay(today);
        const ScorePage daily = Timed(storeSeconds, [&] { return store.List(query); });
        HttpResponse res;
        // Allows the page its inline styles and nothing else: a script or an outside picture added
        // to the page would not load until this policy changes.
        res.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.contentType = "text/html; charset=utf-8";
        res.body = BoardPageHtml(top, daily, FormatUtcDay(today), !options.gameDir.empty());
        return res;
    }

    HttpResponse Healthz() {
        const bool ok = store.Healthy();
        return Json(ok ? 200 : 503, {{"status", ok ? "ok" : "database not answering"}});
    }

    // Ready: an upload now would be kept (a full disk answers 503 here).
    HttpResponse Readyz() {
        const bool ok = Timed(storeSeconds, [&] { return store.Writable(); });
        return Json(ok ? 200 : 503, {{"status", ok ? "ok" : "the database takes no writes"}});
    }

    HttpResponse Metrics() {
        std::string out;
        out +=
            "# HELP zelm_board_uploads_total Uploads answered, by verdict.\n# TYPE zelm_board_uploads_total counter\n";
        // Each counter is read on its own without a common lock, so uploads answered meanwhile may
        // show in one figure and not yet in another.
        for (size_t i = 0; i < std::size(kVerdicts); ++i)
            out += std::string("zelm_board_uploads_total{verdict=\"") + kVerdicts[i] + "\"} " +
                   std::to_string(uploads[i].load()) + "\n";
        verifySeconds.Write(out, "zelm_board_verify_seconds", "Re-play time of one upload.");
        storeSeconds.Write(out, "zelm_board_store_seconds", "Time of one call to the store.");
        out += "# HELP zelm_board_queue_depth Uploads waiting for a worker.\n# TYPE zelm_board_queue_depth gauge\n";
        out += "zelm_board_queue_depth " + std::to_string(queue.Waiting()) + "\n";
        out +=
            "# HELP zelm_board_open_connections Connections open now.\n"
            "# TYPE zelm_board_open_connections gauge\n";
        out += "zelm_board_open_connections " + std::to_string(stats.openConnections.load()) + "\n";
        HttpResponse res;
        res.contentType = "text/plain; version=0.0.4; charset=utf-8";
        res.body = std::move(out);
        return res;
    }

    // Counts the response under one verdict, so call it once per upload. A verdict set earlier is
    // kept; otherwise the status decides, and statuses not named here, such as the 403 and 400
    // refusals, count as "bad_request".
    void Note(const HttpRequest& req, HttpResponse& res) {
        if (req.path != "/api/v1/replays" || req.method != "POST") return;
        if (res.verdict.empty()) {
            res.verdict = res.status == 413   ? "too_large"
                          : res.status == 415 ? "encoded"
                          : res.status == 429 ? "rate_limited"
                          : res.status == 503 ? "busy"
                                              : "bad_request";
        }
        for (size_t i = 0; i < std::size(kVerdicts); ++i)
            if (res.verdict == kVerdicts[i]) ++uploads[i];
    }

    // The browser version's files: nothing outside its folder, and no name
    // that climbs (a ".." part) is looked up at all.
    HttpResponse GameFile(const std::string& sub) {
        // An empty path or one ending in a slash means the folder's index page: "a/" becomes
        // "a/index.html".
        std::string rest = sub.empty() || sub.back() == '/' ? sub + "index.html" : sub;
        if (rest.find('\0') != std::string::npos || rest.find('\\') != std::string::npos)
            return Error(404, "not found");
        std::filesystem::path relative;
        // Rebuilds the path part by part, dropping empty and "." parts: "a//./b.js" becomes
        // "a/b.js". Since no part holds a slash, none can be an absolute path, which would replace
        // the folder when appended.
        for (size_t at = 0; at <= rest.size();) {
            size_t end = rest.find('/', at);
            if (end == std::string::npos) end = rest.size();
            const std::string part = rest.substr(at, end - at);
            if (part == "..") return Error(404, "not found");
            if (!part.empty() && part != ".") relative /= part;
            at = end + 1;
        }
        std::error_code ec;
        // The error_code forms below give false for a missing file instead of throwing, so it ends
        // as a 404 and not a 500.
        std::filesystem::path file = std::filesystem::path(options.gameDir) / relative;
        if (std::filesystem::is_directory(file, ec)) file /= "index.html";
        if (!std::filesystem::is_regular_file(file, ec)) return Error(404, "not found");
        HttpResponse res;
        res.contentType = MimeTypeOf(file);
        // Only the path is handed over; the body stays empty, and whoever sends the response has
        // to read the file.
        res.file = file.string();
        return res;
    }

    // HEAD takes the same way as GET and gets the full response built. The upload path comes
    // before the method check, because it is the one path that takes POST; a wrong method is
    // answered 404 like an unknown path.
    HttpResponse Route(const HttpRequest& req) {
        const bool get = req.method == "GET" || req.method == "HEAD";
        const std::string& path = req.path;
        std::string middle;
        if (path == "/api/v1/replays") return req.method == "POST" ? Upload(req) : Error(404, "not found");
        if (!get) return Error(404, "not found");
        if (path == "/api/v1/scores") return Scores(req);
        if (path == "/api/v1/daily") return Json(200, DailyJson(options.dailySecret, NowSeconds()));
        if (Between(path, "/api/v1/replays/", "", &middle)) return Replay(middle);
        if (Between(path, "/replays/", ".rpy", &middle)) return ReplayFile(middle);
        if (path == "/") return Page();
        if (path == "/healthz") return Healthz();
        if (path == "/readyz") return Readyz();
        if (path == "/metrics") return Metrics();
        // "/play/" has 6 characters, so "/play/a.js" gives "a.js", while "/play" and "/play/" give
        // an empty path and so the index page. "/player" does not match.
        if (!options.gameDir.empty() && (path == "/play" || path.rfind("/play/", 0) == 0))
            return GameFile(path.size() > 6 ? path.substr(6) : std::string());
        return Error(404, "not found");
    }

    BoardStore& store;
    BoardOptions options;
    // Must stay declared before queue: members are initialised in this order, and the queue's size
    // is worked out from it.
    int workers;
    VerifyQueue queue;
    BoardStats stats;
    Histogram verifySeconds, storeSeconds;
    // Atomic, so that handlers on several threads can count without a lock.
    std::array<std::atomic<uint64_t>, std::size(kVerdicts)> uploads{};
    ThrottledLog storeErrors;
};

BoardHandlers::BoardHandlers(BoardStore& store, const BoardOptions& options)
    : impl(std::make_unique<Impl>(store, options)) {
    // Only a warning, and the board starts all the same. GameFile looks at the disk for each
    // request, so a folder that appears later is served.
    if (!options.gameDir.empty() && !std::filesystem::is_directory(options.gameDir))
        std::fprintf(stderr, "zelm-board: %s is not a folder: /play/ answers 404\n", options.gameDir.c_str());
}

BoardHandlers::~BoardHandlers() = default;

int BoardHandlers::Workers() const { return impl->workers; }

// Leaves the verdict empty; a caller that wants an upload counted under a particular word sets it
// afterwards.
HttpResponse BoardHandlers::Error(int status, const std::string& why) { return Json(status, {{"error", why}}); }

// When the store fails, the caller gets a response and not nullopt, so an upload whose token could
// not be checked is turned away instead of let through.
std::optional<HttpResponse> BoardHandlers::Admit(const HttpRequest& head) {
    try {
        return impl->Admit(head);
    } catch (const StoreError& e) {
        impl->storeErrors.Print(e.what());
        HttpResponse res = Error(503, "the board's database is not answering");
        res.headers.emplace_back("Retry-After", "5");
        res.verdict = "store_error";
        return res;
    } catch (const std::exception& e) {
        impl->storeErrors.Print(std::string("internal error: ") + e.what());
        return Error(500, "the board failed to answer");
    }
}

std::string BoardHandlers::ClientAddress(const HttpRequest& request) const { return impl->ClientAddress(request); }

BoardStats& BoardHandlers::Stats() { return impl->stats; }

void BoardHandlers::Note(const HttpRequest& request, HttpResponse& response) { impl->Note(request, response); }

HttpResponse BoardHandlers::Handle(const HttpRequest& request) {
    HttpResponse res;
    // A database that does not answer is a 503, not the server's end.
    try {
        // res is assigned only when Route returns, so after an exception nothing of a half-built
        // response is left.
        res = impl->Route(request);
    } catch (const StoreError& e) {
        impl->storeErrors.Print(e.what());
        res = Error(503, "the board's database is not answering");
        res.headers.emplace_back("Retry-After", "5");
        res.verdict = "store_error";
    } catch (const std::exception& e) {
        // Nothing may end the server: a fault of ours is this request's 500.
        impl->storeErrors.Print(std::string("internal error: ") + e.what());
        res = Error(500, "the board failed to answer");
    }
    // Added after the handlers so that errors carry them too. With no-store a browser keeps
    // neither scores, which change, nor the game's files, which it fetches anew on each visit.
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.headers.emplace_back("Cache-Control", "no-store");
    return res;
}
