/*
 * Derives each day's seed from a secret, so that it cannot be worked out from the date alone, and
 * recognises a daily game by its seed. Servers that share the secret agree on the seeds without
 * storing them. The secret is loaded from a file, which LoadDailySecret creates with random text
 * when it is missing.
 */
#include "board/DailyBoard.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "board/UploadCheck.h"
#include "core/DailySeed.h"
#include "core/ReplayFormat.h"

int32_t BoardDailySeed(const std::string& secret, int64_t day) {
    const std::string date = FormatUtcDay(day);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(date.data()), date.size(), mac, &size);
    // The first four bytes, highest first. They are widened before shifting because a byte would
    // become a signed int, which 24 places could overflow.
    const uint32_t word = (uint32_t{mac[0]} << 24) | (uint32_t{mac[1]} << 16) | (uint32_t{mac[2]} << 8) | mac[3];
    // The range is a power of two, so the cut keeps every seed equally likely.
    return static_cast<int32_t>(word & (static_cast<uint32_t>(kReplaySeedMax) - 1));
}

nlohmann::json DailyJson(const std::string& secret, int64_t nowSeconds) {
    const int64_t day = UtcDayOf(nowSeconds);
    // Counts to the next UTC midnight: 86400 at the day's first second, 1 at its last.
    return {{"day", FormatUtcDay(day)},
            {"seed", BoardDailySeed(secret, day)},
            {"secondsLeft", (day + 1) * 86400 - nowSeconds}};
}

std::string DailyBoardOf(const std::string& secret, int32_t seed, int64_t nowSeconds) {
    const int64_t today = UtcDayOf(nowSeconds);
    // Yesterday counts too, so a game begun before midnight and uploaded after it still reaches
    // its own day's board.
    for (int64_t day : {today, today - 1})
        if (BoardDailySeed(secret, day) == seed) return FormatUtcDay(day);
    return "";
}

std::string RandomDailySecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return HexOf(bytes, sizeof bytes);
}

namespace {

constexpr size_t kMaxSecretFile = 4096;

std::string Why(const std::string& path, const char* what) { return path + ": " + what + ": " + std::strerror(errno); }

// Written aside and linked into place: the name appears whole or not at all,
// and a secret already there is never replaced.
bool MakeSecretFile(const std::string& path, std::string* error) {
    std::string text = RandomDailySecret();
    if (text.empty()) {
        *error = "no random bytes for a new daily secret";
        return false;
    }
    text += '\n';
    std::string part = path + ".partXXXXXX";
    const int fd = mkostemp(part.data(), O_CLOEXEC);  // the owner's alone
    if (fd < 0) {
        *error = Why(path, "cannot make the daily secret");
        return false;
    }
    // A short write counts as a failure, and the data is synced before the link, so the final name
    // never stands for a partly written secret.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    // EEXIST means another process made the file first. That is a success, because the caller
    // reads whatever file now has the name.
    const bool linked = written && (link(part.c_str(), path.c_str()) == 0 || errno == EEXIST);
    if (!linked) *error = Why(path, "cannot make the daily secret");
    // Removes only the temporary name; after a link the file lives on under path.
    unlink(part.c_str());
    return linked;
}

}  // namespace

// A new secret is read back from the file rather than passed on, so servers starting together all
// use the one that was linked first. secret is set only on success.
bool LoadDailySecret(const std::string& path, std::string* secret, std::string* error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            *error = Why(path, "cannot read the daily secret");
            return false;
        }
        if (!MakeSecretFile(path, error)) return false;
    } else if (!S_ISREG(info.st_mode)) {
        *error = path + ": the daily secret is not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = Why(path, "cannot read the daily secret");
        return false;
    }
    std::string text;
    in.seekg(0, std::ios::end);
    // Checked before reading, so a wrong path to a huge file does not fill memory.
    if (in.tellg() > static_cast<std::streamoff>(kMaxSecretFile)) {
        *error = path + ": the daily secret is longer than 4096 bytes";
        return false;
    }
    in.seekg(0);
    text.assign(std::istreambuf_iterator<char>(in), {});
    // An editor's line end is no part of it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // Measured after the trim, so line ends and trailing blanks cannot make up the length.
    if (text.size() < kMinDailySecretBytes) {
        *error = path + ": the daily secret is shorter than 16 bytes";
        return false;
    }
    *secret = text;
    return true;
}
