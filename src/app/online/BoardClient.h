// The game's side of the score board: one upload of a replay file. HTTPS
// (OpenSSL, the system's certificates, the host name checked) to any board;
// plain HTTP only to this machine (loopback), where nothing can listen in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BoardAddress {
    bool https = false;
    std::string host;
    int port = 0;
    std::string base;  // path before /api/v1, "" or "/zelm"
};

namespace httplib {
class Client;
}

// "https://host[:port][/base]" or "http://127.0.0.1:port" (loopback only).
// False with the reason when the URL cannot be used.
bool ParseBoardUrl(const std::string& url, BoardAddress* out, std::string* error);

struct UploadOutcome {
    enum Kind {
        Ranked,       // on the board (201 new, 200 sent before)
        Refused,      // the board will never take this file (400, 413, 415, 422): no use sending it again
        Retry,        // the board could not be reached or was busy: keep the file, send it later
        NameRefused,  // 403: the name is another player's, or banned, or this address is: not sent again
        Unreadable,   // 200 or 201 with an answer that is not the board's: it has the file; not sent again
    } kind = Retry;
    int status = 0;  // HTTP status, 0 when no answer came
    int64_t id = 0;
    int64_t rank = 0;
    int64_t total = 0;
    std::string daily;   // the daily board it is on, "" if none
    std::string error;   // the board's reason, or what went wrong on the way (valid UTF-8, at most 200 bytes)
    std::string reason;  // the board's word for a refusal: "name-taken", "name-banned", ... or ""
};

// A client for the board: HTTPS with its certificate checked, or plain HTTP
// to loopback; no redirects followed.
std::unique_ptr<httplib::Client> OpenBoardClient(const BoardAddress& board, int timeoutSeconds);

// key: the player's (BoardKey.h), sent as "Authorization: Bearer KEY"; "" sends none.
UploadOutcome UploadReplay(const BoardAddress& board, const std::vector<uint8_t>& file, const std::string& name,
                           const std::string& key);

// What an answer means, whatever it holds: every field is read with its type
// checked, and nothing in it can throw. headers: name and value as they came.
UploadOutcome ReadBoardAnswer(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                              const std::string& body);
