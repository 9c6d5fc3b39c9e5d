// The board's answers, whatever carries them: a request as a value in (its
// path and parameters already decoded), an answer as a value out. The HTTP
// transport (BoardServer) parses, frames and bounds; this decides.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardServer.h"

class BoardStore;

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;         // "GET", "POST", ...
    std::string path;           // percent-decoded, without the query
    HttpFields params;          // the query, decoded, in order (a key may repeat)
    HttpFields headers;         // as received; names compared without case
    std::string remoteAddress;  // the peer, as text ("127.0.0.1", "::1")
    std::string body;

    // The first header of that name, or nullptr.
    const std::string* Header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    HttpFields headers;  // besides Content-Type and Content-Length
    std::string body;
    std::string file;     // or a file's path, sent as the body
    std::string verdict;  // an upload's outcome for the access log ("accepted", "refused", ...)
};

// "a=1&b=%20x+y" into decoded pairs; false when an escape is malformed.
bool ParseQuery(const std::string& query, HttpFields* out);
// %XX escapes decoded ('+' kept when plusIsSpace is false); false when malformed.
bool PercentDecode(const std::string& text, bool plusIsSpace, std::string* out);

// The figures /metrics gives, kept as the handlers and the transport go.
struct BoardStats {
    std::atomic<int> openConnections{0};
};

class BoardHandlers {
public:
    BoardHandlers(BoardStore& store, const BoardOptions& options);
    ~BoardHandlers();
    BoardHandlers(const BoardHandlers&) = delete;
    BoardHandlers& operator=(const BoardHandlers&) = delete;

    // What the head alone decides, before the body is read: an upload over
    // its address's rate is refused here. nullopt: read the body, then Handle.
    std::optional<HttpResponse> Admit(const HttpRequest& head);
    // The answer to a request whose body is whole.
    HttpResponse Handle(const HttpRequest& request);
    // The client the request counts for (X-Forwarded-For behind a trusted proxy).
    std::string ClientAddress(const HttpRequest& request) const;
    BoardStats& Stats();
    // Every answer once, as sent: an upload's verdict is set and counted.
    void Note(const HttpRequest& request, HttpResponse& response);
    // A JSON error answer of the board's own shape.
    static HttpResponse Error(int status, const std::string& why);
    // The worker threads that re-play uploads.
    int Workers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
