// The board's HTTP service (Boost.Beast on Asio: connections cost no thread
// while they wait): the JSON API, the replay files and the HTML page. Uploads
// are re-played on the verification queue; the store keeps what passes. TLS
// belongs to a reverse proxy in front.
//
//   POST /api/v1/replays?name=NAME      body: the .rpy file
//        201 accepted, 200 the same file accepted before, 400 bad name,
//        413 too large, 415 a Content-Encoding, 422 refused {"error"},
//        429 too many, 503 busy
//   GET  /api/v1/scores?limit=N&offset=M[&daily=YYYY-MM-DD]
//        each player once, with their best game; offset at most 10000;
//        after=ID in its place: the page after that entry's place
//   GET  /api/v1/replays/ID             the entry; rank and total count players,
//                                       "ranked" whether it holds its player's place
//   GET  /api/v1/daily                  today's daily seed {"day", "seed", "secondsLeft"}
//   GET  /replays/ID.rpy                the file (application/x-zelm-replay)
//   GET  /                              the board as a page
//   GET  /healthz, /readyz (the store takes writes), /metrics (Prometheus)
#pragma once

#include <memory>
#include <string>

#include "board/UploadCheck.h"

class BoardStore;
class BoardHandlers;

constexpr const char* kReplayMimeType = "application/x-zelm-replay";

struct BoardOptions {
    std::string host = "127.0.0.1";  // loopback unless told otherwise
    int port = 8080;                 // 0: any free port (Bind says which)
    int workers = 0;                 // re-plays at once; 0: one per core
    int queue = 0;                   // uploads waiting for a worker; 0: 4 per worker
    UploadLimits limits;
    double uploadsPerMinute = 30;  // per client address; 0: no limit
    int uploadBurst = 10;
    // Behind a reverse proxy: the client is the last address of X-Forwarded-For.
    bool trustForwardedFor = false;
    // Open connections one address (an IPv6 /64) may hold; 0: no cap. Not
    // counted behind a trusted proxy, where every connection is the proxy's.
    int maxConnectionsPerAddress = 128;
    // One JSON line per request on standard output.
    bool accessLog = true;
    // The browser version's folder (make web's build-web), served at /play/;
    // the page then links "watch" beside each replay. Empty: neither.
    std::string gameDir;
    // The daily seeds' secret (the file's text, never logged). Empty: one
    // made up for this process, for a board of one server.
    std::string dailySecret;
};

// The answers the server would send to these raw request bytes, parsed and
// checked as a connection's are, with no socket (the fuzzer's way in).
std::string AnswerRawRequests(BoardHandlers& handlers, const std::string& bytes, size_t maxBody);

class BoardServer {
public:
    BoardServer(BoardStore& store, const BoardOptions& options);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // The port now listened on, or -1 when the address cannot be bound.
    int Bind();
    // Answers until Stop; false when it could not listen.
    bool Run();
    // From any thread (or a signal's thread): ends Run.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
