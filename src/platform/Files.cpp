// Game paths, game files, the settings read and the single-instance guard.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

// Bytes pass through as they are: settings files are cp932, not UTF-8.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cctype>
#include <filesystem>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PlatformImpl.h"

namespace {

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; k++)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Where relative game paths lead; empty: the current directory.
std::vector<PathRule> pathRules;
std::string defaultRoot;

const std::string* RootFor(const std::string& relative) {
    std::string first = relative.substr(0, relative.find('/'));
    for (const PathRule& rule : pathRules)
        if (rule.first == first) return &rule.root;
    return defaultRoot.empty() ? nullptr : &defaultRoot;
}

}  // namespace

void SetPathRoots(const std::vector<PathRule>& rules, const std::string& otherRoot) {
    pathRules = rules;
    defaultRoot = otherRoot;
}

// Game names are cp932 with backslashes. Non-ASCII names are turned into
// UTF-8 first, so a 0x5C trail byte of a double-byte character is not taken
// for a separator. A name that is valid UTF-8 already (a dropped file) is
// only given forward slashes.
std::string NativePath(const char* gamePath) {
    if (!gamePath) return std::string();
    std::string path = gamePath;
    if (!IsAscii(path) && !IsValidUtf8(path)) path = Cp932ToUtf8(path);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] == '/') return path;
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    const std::string* root = pathRules.empty() && defaultRoot.empty() ? nullptr : RootFor(relative);
    const std::string own = platform::LanguageVariant(relative, root ? *root : std::string());
    if (own != relative) return root ? *root + "/" + own : own;
    return root ? *root + "/" + relative : path;
}

std::FILE* OpenGameFile(const char* gamePath, const char* mode) {
    if (!gamePath || !mode) return nullptr;
    return std::fopen(NativePath(gamePath).c_str(), mode);
}

int RemoveGameFile(const char* gamePath) {
    if (!gamePath) return -1;
    return std::remove(NativePath(gamePath).c_str()) == 0 ? 0 : -1;
}

namespace {

// The data reaches the disk before the rename publishes the file.
bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

// ... and the rename itself survives a power loss.
void SyncFolderOf(const std::string& nativePath) {
    std::filesystem::path folder = std::filesystem::path(nativePath).parent_path();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The finished temporary file takes the target's name.
int Publish(const std::string& temp, const std::string& target) {
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        return -1;
    }
    SyncFolderOf(target);
    return 0;
}

}  // namespace

int WriteFileAtomically(const std::string& nativePath, const void* bytes, size_t size) {
    std::string temp = nativePath + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return -1;
    bool ok = std::fwrite(bytes, 1, size, file) == size && SyncFile(file);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return -1;
    }
    return Publish(temp, nativePath);
}

int WriteGameFileAtomically(const char* gamePath, const void* bytes, size_t size) {
    if (!gamePath) return -1;
    return WriteFileAtomically(NativePath(gamePath), bytes, size);
}

int PublishGameFile(const char* tempGamePath, const char* gamePath) {
    if (!tempGamePath || !gamePath) return -1;
    const std::string temp = NativePath(tempGamePath);
    std::FILE* file = std::fopen(temp.c_str(), "rb");
    const bool synced = file && fsync(fileno(file)) == 0;
    if (file) std::fclose(file);
    if (!synced) {
        std::remove(temp.c_str());
        return -1;
    }
    return Publish(temp, NativePath(gamePath));
}

// A look, then the rename: only one copy of the game runs in a folder (the
// single-instance guard), so nobody takes the name in between.
int MoveGameFileIfAbsent(const char* gamePath, const char* newGamePath) {
    if (!gamePath || !newGamePath) return -1;
    const std::string target = NativePath(newGamePath);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, ec);
    if (status.type() != std::filesystem::file_type::not_found) return -1;
    std::filesystem::rename(NativePath(gamePath), target, ec);
    if (ec) return -1;
    SyncFolderOf(target);
    return 0;
}

namespace platform {

bool ReadWholeFile(const char* gamePath, std::string* bytes) {
    std::FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace platform

int ReadSettingText(const char* section, const char* key, std::string* value, const char* gamePath) {
    if (!section || !key || !gamePath || !value) return 0;
    std::string bytes;
    if (!platform::ReadWholeFile(gamePath, &bytes)) return 0;
    return platform::FindSetting(bytes, section, key, value) ? 1 : 0;
}

bool platform::FindSetting(std::string bytes, const char* section, const char* key, std::string* value) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    CSimpleIniA ini(false, true, false);  // the A variant compares names case-insensitively
    if (ini.LoadData(bytes.data(), bytes.size()) < 0) return false;
    const char* found = ini.GetValue(section, key, nullptr);
    if (!found) return false;
    *value = found;
    return true;
}

// Like the Windows profile read: case-insensitive names, the first of
// duplicate keys, the value's leading integer as atoi takes it (0 when it
// has none), def when the file, the section or the key is missing.
int ReadSetting(const char* section, const char* key, int def, const char* gamePath) {
    std::string value;
    if (ReadSettingText(section, key, &value, gamePath) != 1) return def;
    const char* p = value.c_str();
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p++ - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

// An advisory lock on a file in the user's runtime folder (or the temporary
// folder). The descriptor stays open until the process ends; O_CLOEXEC so a
// child process does not inherit the lock. A lock file that cannot be made
// or is not ours does not stop the game. Beside the lock the holder listens
// on a datagram socket; a second copy sends it one byte ('r'), or 'o' and the
// path of a file to open, and the holder raises its window (and takes the
// file as if dropped) when it next pumps messages.
namespace {

int raiseSocket = -1;

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;  // too long a folder: no raising
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

void Listen(const std::string& path) {
    sockaddr_un address;
    if (!SocketAddress(path, &address)) return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(path.c_str());  // left by a copy that crashed; we hold the lock now
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    // Only this user's copies may hand over files (the temporary folder is shared).
    chmod(path.c_str(), 0600);
    raiseSocket = fd;
}

void AskHolder(const std::string& path, const char* openFile) {
    sockaddr_un address;
    if (!SocketAddress(path, &address)) return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const std::string message = openFile && *openFile ? std::string("o") + openFile : std::string("r");
    sendto(fd, message.data(), message.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
}

}  // namespace

int platform::TakeRaiseRequest(std::vector<std::string>* files) {
    if (raiseSocket < 0) return 0;
    char buffer[PATH_MAX + 2];
    int asked = 0;
    ssize_t n;
    while ((n = recv(raiseSocket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        asked = 1;
        // A path cut by the buffer would name another file: it is left out.
        if (buffer[0] == 'o' && n > 1 && n < static_cast<ssize_t>(sizeof buffer) && files)
            files->emplace_back(buffer + 1, static_cast<size_t>(n - 1));
    }
    return asked;
}

int AcquireSingleInstance(const char* name, const char* openFile) {
    static int lockFd = -1;
    if (lockFd >= 0) return 1;
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string base = std::string(dir) + "/" + (name ? name : "Zelm") + "-" + std::to_string(getuid());
    std::string path = base + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
        close(fd);
        return 1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) AskHolder(base + ".sock", openFile);
        return held ? 0 : 1;
    }
    lockFd = fd;
    Listen(base + ".sock");
    return 1;
}
