// The POSIX services: flock and an AF_UNIX socket for the single instance,
// iconv for code page 932, HOME and the XDG folders, /proc/self/exe, signals.
#include "platform/posix/PosixServices.h"

#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A signal handler gets no context, so what it sets is the process's: the
// request itself, and whether a question is open (then it ends the program).
volatile std::sig_atomic_t quitSignal = 0;
volatile std::sig_atomic_t questionOpen = 0;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The question waits for its answer before anything of the game is kept:
// the program leaves at once. _exit also drops the single-instance lock.
void OnQuitSignal(int) {
    quitSignal = 1;
    if (questionOpen) _exit(0);
}

// Converts; bytes that cannot be converted become '?' and conversion goes on.
// "CP932" rather than "SHIFT_JIS": the latter stops at NEC and IBM extensions
// such as the circled digits.
std::string Convert(const char* to, const char* from, const std::string& in) {
    if (in.empty()) return in;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof buffer - dstLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or a cut-off character at the end: skip one byte.
            out.push_back('?');
            src++;
            srcLeft--;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;  // too long a folder: no raising
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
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

struct PosixServices::PreviousActions {
    struct sigaction actions[3] = {};
};

PosixServices::PosixServices(const char* (*env)(const char*))
    : env(env), previous(std::make_unique<PreviousActions>()) {}

PosixServices::~PosixServices() {
    RemoveQuitHandlers();
    // The lock stays held to the end of the process: a copy started while
    // this one winds down must not think itself alone.
    if (raiseSocket >= 0) close(raiseSocket);
}

std::string PosixServices::Cp932ToUtf8(const std::string& cp932) const { return Convert("UTF-8", "CP932", cp932); }
std::string PosixServices::Utf8ToCp932(const std::string& utf8) const { return Convert("CP932", "UTF-8", utf8); }

void PosixServices::SetEnv(const char* name, const char* value, bool overwrite) { setenv(name, value, overwrite); }

fs::path PosixServices::ProgramDir() const {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

fs::path PosixServices::HomeDir() const {
    const char* home = env("HOME");
    if (home && *home) return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? fs::path(pw->pw_dir) : fs::path("/");
}

// The variable when it holds an absolute path (relative ones are to be
// ignored), else the default under the home folder.
fs::path PosixServices::XdgDir(const char* variable, const char* fallback) const {
    const char* value = env(variable);
    if (value && value[0] == '/') return fs::path(value) / "zelm";
    return HomeDir() / fallback / "zelm";
}

OsServices::PlayerFolders PosixServices::InstalledPlayerFolders() const {
    return {XdgDir("XDG_CONFIG_HOME", ".config"), XdgDir("XDG_DATA_HOME", ".local/share"),
            XdgDir("XDG_STATE_HOME", ".local/state")};
}

std::string PosixServices::MakeTempFolder(const std::string& prefix) const {
    std::string pattern = prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

double PosixServices::ProcessCpuSeconds() const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PosixServices::ThreadCpuSeconds() const {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::tm PosixServices::LocalTime(std::time_t when) const {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

bool PosixServices::SyncFile(std::FILE* file) const { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

void PosixServices::SyncFolderOf(const std::string& nativePath) const {
    fs::path folder = fs::path(nativePath).parent_path();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool PosixServices::QuitRequested() const { return quitSignal != 0; }
void PosixServices::SetQuestionOpen(bool open) { questionOpen = open ? 1 : 0; }

bool PosixServices::CanWriteIn(const fs::path& dir) const {
    fs::path probe = dir / (".zelm-write-test-" + std::to_string(getpid()));
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // A whole block, so a full disk shows here and not at the first save.
    const std::vector<char> block(4096);
    bool ok = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = unlink(probe.c_str()) == 0 && ok;
    return ok;
}

// An advisory lock on a file in the user's runtime folder (or the temporary
// folder). The descriptor stays open until the process ends; O_CLOEXEC so a
// child process does not inherit the lock. A lock file that cannot be made
// or is not ours does not stop the game. Beside the lock the holder listens
// on a datagram socket; a second copy sends it one byte ('r'), or 'o' and the
// path of a file to open, and the holder raises its window (and takes the
// file as if dropped) when it next pumps messages.
void PosixServices::Listen(const std::string& path) {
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

int PosixServices::TakeRaiseRequest(std::vector<std::string>* files) {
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

int PosixServices::AcquireSingleInstance(const char* name, const char* openFile) {
    if (lockFd >= 0) return 1;
    const char* dir = env("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = env("TMPDIR");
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

void PosixServices::InstallQuitHandlers() {
    if (quitHandlers) return;
    quitHandlers = true;
    quitSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal finds the default action again and ends the program at
    // once, should the orderly end ever hang.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; i++) sigaction(kQuitSignals[i], &action, &previous->actions[i]);
}

void PosixServices::RemoveQuitHandlers() {
    if (!quitHandlers) return;
    quitHandlers = false;
    for (int i = 0; i < 3; i++) sigaction(kQuitSignals[i], &previous->actions[i], nullptr);
}

std::unique_ptr<OsServices> MakePosixServices(const char* (*env)(const char*)) {
    return std::make_unique<PosixServices>(env);
}

std::unique_ptr<OsServices> MakeOsServices() {
    return MakePosixServices([](const char* name) -> const char* { return std::getenv(name); });
}
