#include "app/online/BoardKey.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kKeyBytes = 32;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file's first line, at most a few hundred bytes of it.
bool ReadKeyFile(const std::string& path, std::string* text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n < 0) return false;
    text->assign(buffer, static_cast<size_t>(n));
    text->erase(text->find_last_not_of(" \t\r\n") + 1);
    return true;
}

bool MakeKey(std::string* key, std::string* error) {
    unsigned char bytes[kKeyBytes];
    for (size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = SystemError("no randomness for the board's key");
            return false;
        }
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    key->clear();
    for (unsigned char b : bytes) {
        *key += kHex[b >> 4];
        *key += kHex[b & 15];
    }
    return true;
}

// Written aside and linked into place, so the file is whole or absent, and a
// second game starting at the same moment keeps the first one's key.
bool WriteNewKey(const std::string& path, const std::string& key, std::string* error) {
    std::string part = path + ".XXXXXX";
    const int fd = mkstemp(part.data());  // mode 0600
    if (fd < 0) {
        *error = SystemError("cannot write the board's key beside " + path);
        return false;
    }
    const std::string line = key + "\n";
    bool ok = fchmod(fd, 0600) == 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    const bool linked = ok && link(part.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    unlink(part.c_str());
    if (!linked && !(ok && linkError == EEXIST)) {
        errno = linkError;
        *error = SystemError("cannot write the board's key to " + path);
        return false;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

bool IsBoardKey(const std::string& text) {
    if (text.size() != 2 * kKeyBytes) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool LoadOrMakeBoardKey(const std::string& path, std::string* key, std::string* error) {
    std::string text;
    const bool read = ReadKeyFile(path, &text);
    if (read && IsBoardKey(text)) {
        *key = text;
        return true;
    }
    if (read || errno != ENOENT) {
        // Not a key: kept for the player to look at, never overwritten.
        std::error_code ec;
        std::filesystem::rename(path, path + ".damaged", ec);
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string made;
    if (!MakeKey(&made, error) || !WriteNewKey(path, made, error)) return false;
    // Whichever game linked its key first: both use that one.
    if (!ReadKeyFile(path, &text) || !IsBoardKey(text)) {
        *error = "the board's key in " + path + " cannot be read back";
        return false;
    }
    *key = text;
    return true;
}
