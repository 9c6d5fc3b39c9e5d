/*
 * Picks the store behind a database URL, PostgreSQL or SQLite by its prefix, and gives the stores
 * their clock and the logs a printable form of the URL.
 */
#include "board/BoardStore.h"

#include <chrono>

#include "board/PostgresStore.h"
#include "board/SqliteStore.h"

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<BoardStore> OpenBoardStore(const std::string& url, int poolSize) {
    // rfind from position 0 can match only at the start, so it is a prefix test.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStore>(url, poolSize);
    const std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    if (path.empty()) throw StoreError("no database file named");
    return std::make_unique<SqliteStore>(path);
}

std::string RedactDatabaseUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t start = scheme + 3;
    const size_t at = url.find('@', start);
    const size_t slash = url.find('/', start);
    std::string out = url;
    // An @ after the first slash belongs to the path, not to the login. u:pw@h/db becomes
    // u:***@h/db.
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = url.find(':', start);
        if (colon != std::string::npos && colon < at) out = url.substr(0, colon + 1) + "***" + url.substr(at);
    }
    // A password may also come as a parameter: ?password=...
    for (size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 12)) {
        // The value ends at the next &, semicolon or blank. The search then resumes 12 characters
        // on, past "password=" (9) and the stars (3).
        const size_t end = out.find_first_of("&; ", p);
        out = out.substr(0, p + 9) + "***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}
