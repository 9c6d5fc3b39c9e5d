/*
 * Turns a board URL into an address, posts one replay to it and sorts whatever comes back into an
 * UploadOutcome. ParseBoardUrl decides which addresses may be used; OpenBoardClient does not test
 * them again, so an address has to pass the parser first. UploadReplay words a transport error
 * itself, or hands status, headers and body to ReadBoardAnswer, which touches no network. Nothing
 * is kept between calls.
 */
#include "app/online/BoardClient.h"

#include <httplib.h>

#include <strings.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>

namespace {

// An IPv4 address in 127.0.0.0/8, written as inet_pton reads one: four
// decimal parts of at most 255, no leading zeros.
bool IsLoopbackV4(const std::string& host) {
    // Filled part by part; each one is set and checked before the next is read.
    int parts[4];
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        // The size test comes first: "127.0" fails here at i = 2 instead of reading past its end.
        if (i > 0 && (at >= host.size() || host[at++] != '.')) return false;
        // The scan takes up to four digits, enough to see that a part is too long: "1270" gives
        // length 4 and is refused.
        const size_t start = at;
        while (at < host.size() && at - start < 4 && std::isdigit(static_cast<unsigned char>(host[at]))) at++;
        const size_t length = at - start;
        if (length == 0 || length > 3 || (length > 1 && host[start] == '0')) return false;
        // One to three digits are certain here, so the conversion can neither fail nor overflow.
        std::from_chars(host.data() + start, host.data() + at, parts[i]);
        if (parts[i] > 255) return false;
    }
    // The whole text must be used up: "127.0.0.1.board" has four good parts, but it is a name that
    // could resolve anywhere.
    return at == host.size() && parts[0] == 127;
}

// Compares the text and resolves nothing, so another spelling such as 0:0:0:0:0:0:0:1 does not
// count. The IPv6 form is expected without brackets.
bool IsLoopback(const std::string& host) { return host == "localhost" || host == "::1" || IsLoopbackV4(host); }

// The whole reason, for the player's terminal: the library's own names are
// one word ("Connection") that reads as a cut-off line.
std::string NoAnswerReason(httplib::Error error, const BoardAddress& board) {
    // A colon in the host means IPv6, whose brackets ParseBoardUrl took off. They go back on to
    // set the port apart: ::1 and 8080 give [::1]:8080.
    const std::string where = (board.host.find(':') != std::string::npos ? "[" + board.host + "]" : board.host) + ":" +
                              std::to_string(board.port);
    switch (error) {
        case httplib::Error::Connection:
            return "could not connect to " + where + " (is the board running there?)";
        case httplib::Error::ConnectionTimeout:
            return "the connection to " + where + " timed out";
        case httplib::Error::BindIPAddress:
            return "no local address to connect to " + where + " from";
        case httplib::Error::Read:
            return "the connection to " + where + " broke before the answer came";
        case httplib::Error::Write:
            return "the connection to " + where + " broke while the replay was sent";
        case httplib::Error::ExceedRedirectCount:
            return where + " sent the upload elsewhere too many times";
        case httplib::Error::Canceled:
            return "the upload to " + where + " was cancelled";
        case httplib::Error::SSLConnection:
            return "no secure connection to " + where + " could be set up";
        case httplib::Error::SSLLoadingCerts:
            return "the system's certificates could not be loaded";
        case httplib::Error::SSLServerVerification:
            return "the certificate of " + where + " was not trusted";
        case httplib::Error::Compression:
            return "the answer of " + where + " could not be unpacked";
        default:
            return "the upload to " + where + " failed (" + httplib::to_string(error) + ")";
    }
}

}  // namespace

// Fills a local address and copies it out only at the end, so a refused URL leaves *out as it was.
bool ParseBoardUrl(const std::string& url, BoardAddress* out, std::string* error) {
    BoardAddress a;
    std::string rest;
    // rfind at position 0 can match only at the start, so this is a prefix test, and a
    // case-sensitive one.
    if (url.rfind("https://", 0) == 0) {
        a.https = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        *error = "the board's URL must start with https:// (or http:// on this machine)";
        return false;
    }
    // "host:8443/zelm/" splits into "host:8443" and "/zelm". Trailing slashes go because request
    // paths add their own leading one.
    const size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    a.base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!a.base.empty() && a.base.back() == '/') a.base.pop_back();
    a.port = a.https ? 443 : 80;
    // An IPv6 address has colons of its own, so brackets are handled before any search for the
    // port's colon.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            *error = "the board's URL has a broken [address]";
            return false;
        }
        a.host = hostPort.substr(1, close - 1);
        hostPort = hostPort.substr(close + 1);
        if (!hostPort.empty() && hostPort.front() != ':') {
            *error = "the board's URL has a broken port";
            return false;
        }
        hostPort = hostPort.empty() ? "" : hostPort.substr(1);
    } else {
        const size_t colon = hostPort.rfind(':');
        a.host = hostPort.substr(0, colon);
        hostPort = colon == std::string::npos ? "" : hostPort.substr(colon + 1);
    }
    // Only the port's text is left. When it is empty, also after a bare colon as in "host:", the
    // scheme's port stays.
    if (!hostPort.empty()) {
        int port = 0;
        // from_chars stops at the first character that is no digit without reporting an error, so
        // the end is compared too: "80x" reads as 80 but stops one short.
        auto [at, ec] = std::from_chars(hostPort.data(), hostPort.data() + hostPort.size(), port);
        if (ec != std::errc() || at != hostPort.data() + hostPort.size() || port < 1 || port > 65535) {
            *error = "the board's URL has a broken port";
            return false;
        }
        a.port = port;
    }
    // The base goes in front of /api/v1, so a ? or # in it would cut the request's path short.
    if (a.host.empty() || a.host.find_first_of("@?# ") != std::string::npos ||
        a.base.find_first_of("?# ") != std::string::npos) {
        *error = "the board's URL has no usable host";
        return false;
    }
    // An upload can carry the player's key in a header, which plain HTTP would send readable over
    // the network.
    if (!a.https && !IsLoopback(a.host)) {
        *error = "plain http:// is for a board on this machine only; use https://";
        return false;
    }
    *out = a;
    return true;
}

std::unique_ptr<httplib::Client> OpenBoardClient(const BoardAddress& board, int timeoutSeconds) {
    std::unique_ptr<httplib::Client> client;
    if (board.https) {
        // This constructor picks TLS by the scheme in its text, where an IPv6 host needs its
        // brackets; the plain one below takes the bare host.
        client = std::make_unique<httplib::Client>(
            "https://" + (board.host.find(':') != std::string::npos ? "[" + board.host + "]" : board.host) + ":" +
            std::to_string(board.port));
        client->enable_server_certificate_verification(true);  // the system's CAs, and the host name
    } else {
        client = std::make_unique<httplib::Client>(board.host, board.port);
    }
    // In seconds. Connecting has a short limit of its own, whatever the caller allows for reading
    // and writing.
    client->set_connection_timeout(5);
    client->set_read_timeout(timeoutSeconds);
    client->set_write_timeout(timeoutSeconds);
    // A redirect could lead to an address that never passed ParseBoardUrl. A 3xx comes back as a
    // plain status instead, which ReadBoardAnswer leaves at Retry.
    client->set_follow_location(false);
    return client;
}

UploadOutcome UploadReplay(const BoardAddress& board, const std::vector<uint8_t>& file, const std::string& name,
                           const std::string& key) {
    UploadOutcome outcome;
    const std::unique_ptr<httplib::Client> client = OpenBoardClient(board, 30);
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    // The name is percent-encoded so it stays one parameter: "a&b" is sent as a%26b.
    const std::string path = board.base + "/api/v1/replays?name=" + httplib::detail::encode_query_param(name);
    const httplib::Result res =
        client->Post(path.c_str(), headers, std::string(file.begin(), file.end()), "application/octet-stream");
    // No HTTP answer came. The outcome keeps its defaults, status 0 and kind Retry, so the replay
    // is not given up.
    if (!res) {
        outcome.error = "no answer: " + NoAnswerReason(res.error(), board);
        // A bad certificate can surface under another error, so the verify result is asked too,
        // unless the sentence already says it.
        if (board.https && client->get_openssl_verify_result() != 0 &&
            res.error() != httplib::Error::SSLServerVerification)
            outcome.error += " (the board's certificate was not trusted)";
        return outcome;
    }
    return ReadBoardAnswer(res->status, {res->headers.begin(), res->headers.end()}, res->body);
}

namespace {

constexpr size_t kMaxErrorBytes = 200;
constexpr size_t kMaxAnswerBytes = size_t{64} * 1024;

// At most kMaxErrorBytes, cut before a character rather than in one, and
// with nothing that is not valid UTF-8 (the answer's bytes may be anything).
std::string Shortened(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gets 0.
        const size_t length = lead < 0x80         ? 1
                              : (lead >> 5) == 6  ? 2
                              : (lead >> 4) == 14 ? 3
                              : (lead >> 3) == 30 ? 4
                                                  : 0;
        // The length is held against the end first, so the loop below cannot read past a character
        // that was cut off.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            // Skips a single byte, so a good character right behind a broken one is still found.
            ++i;
            continue;
        }
        // With 199 bytes held, a two-byte character no longer fits and the text ends at 199.
        if (out.size() + length > kMaxErrorBytes) break;
        out.append(text, i, length);
        i += length;
    }
    return out;
}

// A whole number from 1 up, or nothing.
bool PositiveField(const nlohmann::json& body, const char* key, int64_t* out) {
    const auto found = body.find(key);
    if (found == body.end()) return false;
    // The parser stores numbers from 0 up as unsigned. The range is tested before the cast, which
    // would turn a value above INT64_MAX negative.
    if (found->is_number_unsigned()) {
        const auto n = found->get<uint64_t>();
        if (n < 1 || n > static_cast<uint64_t>(INT64_MAX)) return false;
        *out = static_cast<int64_t>(n);
        return true;
    }
    // Fractions and strings stop here, even 3.0 or "3"; a negative number fails the last test,
    // after *out was written.
    if (!found->is_number_integer()) return false;
    *out = found->get<int64_t>();
    return *out >= 1;
}

// A missing field, another type or a body that is no object all read as "", so get never meets a
// type it would throw on.
std::string StringField(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return "";
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The first Content-Type decides. Case and parameters do not matter: "Application/JSON;
// charset=utf-8" passes.
bool IsJson(const std::vector<std::pair<std::string, std::string>>& headers) {
    for (const auto& [name, value] : headers) {
        if (name.size() != 12 || strncasecmp(name.c_str(), "Content-Type", 12) != 0) continue;
        std::string type = value.substr(0, value.find(';'));
        // For a blank value npos empties the text here, and npos + 1 wraps to 0 in the next line,
        // which is harmless.
        type.erase(0, type.find_first_not_of(" \t"));
        type.erase(type.find_last_not_of(" \t") + 1);
        return type.size() == 16 && strncasecmp(type.c_str(), "application/json", 16) == 0;
    }
    return false;
}

}  // namespace

// A body that is not parsed leaves json null, and a failed parse leaves it discarded. Neither is
// an object, so the status alone decides then.
UploadOutcome ReadBoardAnswer(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                              const std::string& body) {
    UploadOutcome outcome;
    outcome.status = status;
    // An answer of the board's is a few hundred bytes; anything else is not read.
    const nlohmann::json json = IsJson(headers) && body.size() <= kMaxAnswerBytes
                                    ? nlohmann::json::parse(body, nullptr, false)
                                    : nlohmann::json();
    if (status == 200 || status == 201) {
        // The fallback for each early return below; fields read so far stay behind in the copy,
        // ranked.
        outcome.kind = UploadOutcome::Unreadable;
        outcome.error = "the board's answer could not be read";
        if (!json.is_object()) return outcome;
        UploadOutcome ranked = outcome;
        ranked.kind = UploadOutcome::Ranked;
        ranked.error.clear();
        if (!PositiveField(json, "id", &ranked.id) || !PositiveField(json, "rank", &ranked.rank) ||
            !PositiveField(json, "total", &ranked.total) || ranked.rank > ranked.total)
            return outcome;
        // Missing or null means no daily board, and ranked.daily stays empty.
        if (const auto daily = json.find("daily"); daily != json.end() && !daily->is_null()) {
            if (!daily->is_string()) return outcome;
            ranked.daily = daily->get<std::string>();
            for (size_t i = 0; i < ranked.daily.size(); ++i)
                if (ranked.daily.size() != 10 ||
                    !(i == 4 || i == 7 ? ranked.daily[i] == '-'
                                       : std::isdigit(static_cast<unsigned char>(ranked.daily[i]))))
                    return outcome;  // YYYY-MM-DD
        }
        return ranked;
    }
    outcome.error = Shortened(StringField(json, "error"));
    // Keeps the error from being empty: a 502 with an HTML page gives "HTTP 502".
    if (outcome.error.empty()) outcome.error = "HTTP " + std::to_string(status);
    outcome.reason = Shortened(StringField(json, "reason"));
    // Statuses not named here, such as 429 or 503, keep the default Retry.
    if (status == 400 || status == 413 || status == 415 || status == 422) outcome.kind = UploadOutcome::Refused;
    if (status == 403) outcome.kind = UploadOutcome::NameRefused;
    return outcome;
}
