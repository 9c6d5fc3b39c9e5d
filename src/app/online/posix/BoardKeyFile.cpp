// The board's key file on POSIX: getrandom, a file of mode 0600 linked into
// place.
#include "app/online/BoardKeyFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Reads, makes random bytes for, and writes a small one-line text file. The three calls share no
// state; a failed write or draw leaves its message in *error, while a read reports a status alone.
// Two processes creating the file at once both succeed, but one line wins, so a writer must read
// the file back to know what it holds.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

KeyFileRead ReadKeyFile(const std::string& path, std::string* text) {
    // With O_NOFOLLOW a symbolic link as the last part of the path fails to open and counts as
    // Unreadable, not Missing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? KeyFileRead::Missing : KeyFileRead::Unreadable;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n < 0) return KeyFileRead::Unreadable;
    text->assign(buffer, static_cast<size_t>(n));
    // For blank text find_last_not_of gives npos, and npos + 1 is 0, so everything is erased.
    text->erase(text->find_last_not_of(" \t\r\n") + 1);
    return KeyFileRead::Read;
}

bool SystemRandomBytes(unsigned char* bytes, size_t count, std::string* error) {
    for (size_t got = 0; got < count;) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = SystemError("no randomness for the board's key");
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteNewKeyFile(const std::string& path, const std::string& line, std::string* error) {
    std::string part = path + ".XXXXXX";
    const int fd = mkstemp(part.data());  // mode 0600
    if (fd < 0) {
        *error = SystemError("cannot write the board's key beside " + path);
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    const bool linked = ok && link(part.c_str(), path.c_str()) == 0;
    // Kept now because the unlink below may change errno.
    const int linkError = errno;
    unlink(part.c_str());
    // EEXIST after a complete write means a file was already there: it stays, and this counts as
    // success.
    if (!linked && !(ok && linkError == EEXIST)) {
        errno = linkError;
        *error = SystemError("cannot write the board's key to " + path);
        return false;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder makes the new name itself last through a crash; failure here is ignored.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
