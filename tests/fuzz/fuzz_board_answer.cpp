// Arbitrary bytes as a score board's answer to an upload, as the game reads
// it: two bytes of status, header lines up to an empty one, then the body.
// Never an exception or a crash; the outcome follows from the status alone
// (a 200 or 201 is on the board or unreadable, a 403 is the name's, ...);
// what it carries is in range, and its reason can be written as JSON.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/online/BoardClient.h"

namespace {

UploadOutcome::Kind KindForStatus(int status, UploadOutcome::Kind got) {
    if (status == 200 || status == 201)
        return got == UploadOutcome::Ranked ? UploadOutcome::Ranked : UploadOutcome::Unreadable;
    if (status == 400 || status == 413 || status == 415 || status == 422) return UploadOutcome::Refused;
    if (status == 403) return UploadOutcome::NameRefused;
    return UploadOutcome::Retry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // 100 to 599, with the statuses the game tells apart often.
    static const int kCommon[] = {200, 201, 400, 403, 413, 415, 422, 429, 503};
    const int status = data[0] < 9 ? kCommon[data[0]] : 100 + (data[0] * 256 + data[1]) % 500;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::pair<std::string, std::string>> headers;
    size_t at = 0;
    for (;;) {
        const size_t end = rest.find('\n', at);
        if (end == std::string::npos || end == at) {
            at = end == std::string::npos ? rest.size() : end + 1;
            break;
        }
        const std::string line = rest.substr(at, end - at);
        const size_t colon = line.find(':');
        // As HTTP reads a field: the blanks after the colon are not the value's.
        const size_t value = colon == std::string::npos ? line.size() : line.find_first_not_of(" \t", colon + 1);
        headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
        at = end + 1;
    }
    const std::string body = rest.substr(at);

    const UploadOutcome o = ReadBoardAnswer(status, headers, body);
    if (o.status != status || o.kind != KindForStatus(status, o.kind)) std::abort();
    if (o.kind == UploadOutcome::Ranked) {
        if (o.id < 1 || o.rank < 1 || o.rank > o.total || !o.error.empty()) std::abort();
        if (!o.daily.empty() && o.daily.size() != 10) std::abort();
    } else if (o.error.empty()) {
        std::abort();  // the title and the log say why
    }
    if (o.error.size() > 200 || o.reason.size() > 200) std::abort();
    // Throws (and so fails here) on anything that is not UTF-8.
    (void)nlohmann::json({{"error", o.error}, {"reason", o.reason}, {"daily", o.daily}}).dump();
    const UploadOutcome again = ReadBoardAnswer(status, headers, body);
    if (again.kind != o.kind || again.id != o.id || again.rank != o.rank || again.error != o.error) std::abort();
    return 0;
}
