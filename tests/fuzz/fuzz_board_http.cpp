// Arbitrary bytes as what a client sends the board: parsed, checked and
// answered as a connection's bytes are (framing, limits, rate, routes,
// handlers), with no socket. Never a crash; every answer is one HTTP/1.1
// status line with a known code; no upload of these bytes gets onto the board.
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "board/BoardHandlers.h"
#include "board/BoardServer.h"
#include "board/BoardStore.h"

namespace {

std::unique_ptr<BoardStore> store;
std::unique_ptr<BoardHandlers> handlers;
constexpr size_t kMaxBody = 64 * 1024;  // small, so the fuzzer reaches the limit

void SetUpOnce() {
    if (handlers) return;
    fuzz::StartHeadlessOnce();
    store = OpenBoardStore("sqlite:" + (fuzz::MakeScratch("board_http") / "board.db").string());
    BoardOptions options;
    options.workers = 1;
    options.queue = 4;
    options.uploadsPerMinute = 0;
    options.accessLog = false;
    options.limits.maxBytes = kMaxBody;
    handlers = std::make_unique<BoardHandlers>(*store, options);
}

bool KnownStatus(int status) {
    for (int s : {200, 201, 400, 404, 413, 415, 422, 429, 431, 503})
        if (status == s) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const std::string answers =
        AnswerRawRequests(*handlers, std::string(reinterpret_cast<const char*>(data), size), kMaxBody);
    for (size_t at = answers.find("HTTP/"); at != std::string::npos; at = answers.find("\r\nHTTP/1.1 ", at + 1)) {
        const size_t line = at == 0 ? 0 : at + 2;
        if (answers.compare(line, 9, "HTTP/1.1 ") != 0) std::abort();
        if (!KnownStatus(std::atoi(answers.c_str() + line + 9))) std::abort();
    }
    if (!answers.empty() && answers.compare(0, 9, "HTTP/1.1 ") != 0) std::abort();
    if (store->List(ScoreQuery{}).total != 0) std::abort();
    return 0;
}
