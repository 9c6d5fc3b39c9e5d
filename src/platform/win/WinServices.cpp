// Win32 implementations of the operating system's services (WinServices.h).
#include "platform/win/WinServices.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <io.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace win {

// --- text -------------------------------------------------------------------

namespace {

constexpr UINT kCp932 = 932;

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Characters that iconv's CP932 writes as the code of a look-alike, one way
// only (cp932 -> UTF-8 gives the other character back), which Windows' table
// has no code for: kept, so a text or a name gives the same bytes on both.
struct OneWay {
    uint32_t cp;
    const char* bytes;
};
// clang-format off
constexpr OneWay kIconvOneWay[] = {
    {0x00A2, "\x81\x91"},  // CENT SIGN -> FULLWIDTH CENT SIGN
    {0x00A3, "\x81\x92"},  // POUND SIGN -> FULLWIDTH POUND SIGN
    {0x00A5, "\x5C"},       // YEN SIGN -> the yen-sign byte
    {0x00AC, "\x81\xCA"},  // NOT SIGN -> FULLWIDTH NOT SIGN
    {0x2014, "\x81\x5C"},  // EM DASH -> HORIZONTAL BAR
    {0x2016, "\x81\x61"},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {0x203E, "\x7E"},       // OVERLINE -> the tilde byte
    {0x2212, "\x81\x7C"},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {0x301C, "\x81\x60"},  // WAVE DASH -> FULLWIDTH TILDE
};
// clang-format on

// And the characters Windows writes that iconv does not: U+0080 and the
// private-use stand-ins for the bytes 0xA0 and 0xFD-0xFF.
bool IconvRejectsCharacter(uint32_t cp) { return cp == 0x80 || (cp >= 0xF8F0 && cp <= 0xF8F3); }

// The bytes that iconv's CP932 takes for single characters but Windows' table
// does not, or the other way round (Windows maps 0x80, 0xA0 and 0xFD-0xFF to
// characters of its own; iconv rejects them). iconv's answer is kept, so a
// name reads the same on both systems.
bool IconvRejectsSingle(unsigned char c) { return c == 0x80 || c == 0xA0 || c >= 0xFD; }

// One UTF-8 character as glibc's decoder accepts it: the shortest form, no
// surrogate, at most U+10FFFF. Its length, or 0 when the bytes at `at` start
// none (cut off at the end counts as none).
size_t DecodeUtf8(const std::string& s, size_t at, uint32_t* cp) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(at);
    size_t length;
    uint32_t value, least;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2, value = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, value = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, value = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (size_t i = 1; i < length; i++) {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return length;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2 + 8);
    for (size_t i = 0; i < cp932.size();) {
        const unsigned char c = static_cast<unsigned char>(cp932[i]);
        const int length = IsLeadByte(c) ? 2 : 1;
        wchar_t wide[2];
        int n = 0;
        if (i + length <= cp932.size() && !(length == 1 && IconvRejectsSingle(c)))
            n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data() + i, length, wide, 2);
        if (n == 1) {
            out += Narrow(std::wstring(1, wide[0]));
            i += length;
        } else {
            // As iconv: one '?' for the byte, and on at the next one.
            out.push_back('?');
            i++;
        }
    }
    return out;
}

std::string Utf8ToCp932(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t length = DecodeUtf8(utf8, i, &cp);
        char bytes[4];
        int n = 0;
        const OneWay* oneWay = nullptr;
        for (const OneWay& entry : kIconvOneWay)
            if (length > 0 && entry.cp == cp) oneWay = &entry;
        if (oneWay) {
            out += oneWay->bytes;
            i += length;
            continue;
        }
        if (length > 0 && cp < 0x10000 && !IconvRejectsCharacter(cp)) {
            const wchar_t wide = static_cast<wchar_t>(cp);
            BOOL usedDefault = FALSE;
            // No best fit: a character without its own code becomes '?', as
            // with iconv, never a look-alike.
            n = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr, &usedDefault);
            if (usedDefault) n = 0;
        }
        if (n > 0) {
            out.append(bytes, static_cast<size_t>(n));
            i += length;
        } else {
            out.push_back('?');
            i++;
        }
    }
    return out;
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// --- files ------------------------------------------------------------------

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return _wfopen(Widen(utf8Path).c_str(), Widen(mode).c_str());
}

bool SyncFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (FlushFileBuffers(handle)) return true;
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    // Windows flushes only through a handle that may write: the same file
    // once more, for writing, as long as the flush takes.
    HANDLE writable = ReOpenFile(handle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (writable == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(writable) != 0;
    CloseHandle(writable);
    return flushed;
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);  // cut off: a longer path than MAX_PATH
    }
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : Narrow(path.substr(0, slash));
}

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id, const std::string& app) {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = Narrow(path) + "\\" + app;
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::string RoamingFolder(const std::string& app) { return KnownFolder(FOLDERID_RoamingAppData, app); }
std::string LocalFolder(const std::string& app) { return KnownFolder(FOLDERID_LocalAppData, app); }

std::string MakeTempFolder(const std::string& prefix) {
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    // The process, the time and a count: tried again only on a clash.
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::wstring path = std::wstring(temp, n) + Widen(prefix) + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(count++);
        if (CreateDirectoryW(path.c_str(), nullptr)) return Narrow(path);
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

namespace {

bool IsFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string FindFontFile(const std::string& gameFolder, const std::string& file) {
    const std::wstring own = Widen(gameFolder + "\\font\\" + file);
    if (IsFile(own)) return Narrow(own);
    PWSTR fonts = nullptr;
    std::string found;
    if (SHGetKnownFolderPath(FOLDERID_Fonts, KF_FLAG_DEFAULT, nullptr, &fonts) == S_OK) {
        for (const wchar_t* face : {L"YuGothM.ttc", L"msgothic.ttc"}) {
            const std::wstring path = std::wstring(fonts) + L"\\" + face;
            if (IsFile(path)) {
                found = Narrow(path);
                break;
            }
        }
    }
    CoTaskMemFree(fonts);
    return found;
}

std::vector<std::string> CommandLine() {
    std::vector<std::string> words;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return words;
    for (int i = 0; i < count; i++) words.push_back(Narrow(argv[i]));
    LocalFree(argv);
    return words;
}

// --- time -------------------------------------------------------------------

namespace {

// FILETIMEs count 100 ns.
double Seconds(const FILETIME& kernel, const FILETIME& user) {
    const auto count = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(count(kernel) + count(user)) / 1e7;
}

}  // namespace

double ThreadCpuSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
    return Seconds(kernel, user);
}

double ProcessCpuSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    return Seconds(kernel, user);
}

// --- language -----------------------------------------------------------------

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> names;
    ULONG count = 0, size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return names;
    std::wstring list(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size)) return names;
    // Names, each ended by a NUL, the list by a second one.
    for (size_t start = 0; start < list.size() && list[start];) {
        size_t end = list.find(L'\0', start);
        names.push_back(Narrow(list.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

// --- single copy ----------------------------------------------------------------
// A named mutex in the session's namespace says which copy runs; beside it the
// holder's thread serves a named pipe of the same name. A second copy writes
// one message: 'r' (come to the front) or 'o' and a UTF-8 path (open it, too),
// as on Linux, and lets the holder take the foreground first.

namespace {

std::mutex requestsMutex;
int raiseAsked = 0;
std::vector<std::string> handedFiles;

void Serve(std::wstring pipeName) {
    DWORD firstFlag = FILE_FLAG_FIRST_PIPE_INSTANCE;
    for (;;) {
        HANDLE pipe =
            CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_INBOUND | firstFlag,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                             PIPE_UNLIMITED_INSTANCES, 0, 64 * 1024, 0, nullptr);
        // Taken by another program: no hand-over, the game still runs.
        if (pipe == INVALID_HANDLE_VALUE) return;
        firstFlag = 0;
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            std::string message;
            char buffer[4096];
            DWORD n = 0;
            for (;;) {
                BOOL ok = ReadFile(pipe, buffer, sizeof buffer, &n, nullptr);
                message.append(buffer, n);
                if (ok || GetLastError() != ERROR_MORE_DATA) break;
            }
            if (!message.empty()) {
                std::lock_guard<std::mutex> lock(requestsMutex);
                raiseAsked = 1;
                if (message[0] == 'o' && message.size() > 1) handedFiles.push_back(message.substr(1));
            }
        }
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
    }
}

void AskHolder(const std::wstring& pipeName, const std::string& openFile) {
    // The holder makes its pipe just after its mutex: a second copy started
    // at that moment waits for it, for about two seconds at most.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 40 && pipe == INVALID_HANDLE_VALUE; attempt++) {
        pipe = CreateFileW(pipeName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) break;
        if (GetLastError() == ERROR_PIPE_BUSY)
            WaitNamedPipeW(pipeName.c_str(), 50);
        else
            Sleep(50);
    }
    if (pipe == INVALID_HANDLE_VALUE) return;
    // Pipe names are seen by every session: a pipe served from another one
    // (another user's program under our name) gets no path of ours.
    ULONG holder = 0, holderSession = 0, session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    if (!GetNamedPipeServerSessionId(pipe, &holderSession) || holderSession != session) {
        CloseHandle(pipe);
        return;
    }
    if (GetNamedPipeServerProcessId(pipe, &holder)) AllowSetForegroundWindow(holder);
    const std::string message = openFile.empty() ? std::string("r") : "o" + openFile;
    DWORD written = 0;
    WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
    CloseHandle(pipe);
}

}  // namespace

int AcquireSingleInstance(const std::string& name, const std::string& openFile) {
    static HANDLE held = nullptr;
    if (held) return 1;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    // Pipes are seen by every session; the session's number keeps two
    // players on one machine apart.
    const std::wstring base = Widen(name.empty() ? std::string("Zelm") : name) + L"-" + std::to_wstring(session);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + base).c_str());
    if (!mutex) return 1;
    const std::wstring pipeName = L"\\\\.\\pipe\\" + base;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        AskHolder(pipeName, openFile);
        return 0;
    }
    held = mutex;  // kept open until the process ends
    std::thread(Serve, pipeName).detach();
    return 1;
}

int TakeRaiseRequest(std::vector<std::string>* files) {
    std::lock_guard<std::mutex> lock(requestsMutex);
    int asked = raiseAsked;
    raiseAsked = 0;
    if (files) files->insert(files->end(), handedFiles.begin(), handedFiles.end());
    handedFiles.clear();
    return asked;
}

void BringWindowToFront(void* hwnd) {
    HWND window = static_cast<HWND>(hwnd);
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

// --- ending ---------------------------------------------------------------------

namespace {

std::atomic<bool> quitRequested{false};
std::atomic<bool> questionOpen{false};
HANDLE quitDone = nullptr;

// A quit request while the question waits: nothing is kept yet, so the
// program leaves at once, as _exit does on Linux.
void QuitAsked() {
    quitRequested = true;
    if (questionOpen) TerminateProcess(GetCurrentProcess(), 0);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    QuitAsked();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // Closing, logoff, shutdown: returning ends the process, so the game gets
    // its moment to keep the finished game first.
    WaitForSingleObject(quitDone, 4000);
    return TRUE;
}

}  // namespace

void InstallQuitHandler() {
    if (!quitDone) quitDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    quitRequested = false;
    // Ctrl+C on, should the parent have started us with it ignored.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void SetQuestionOpen(bool open) { questionOpen = open; }

namespace {

// Each watched window keeps the procedure it had as a property of its own:
// the question's window and the game's are watched one after the other.
constexpr wchar_t kPreviousProcedure[] = L"ZelmPreviousProcedure";
void (*keepOnSessionEnd)() = nullptr;

LRESULT CALLBACK WatchingProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProcedure));
    if (message == WM_QUERYENDSESSION) {
        QuitAsked();
        return TRUE;
    }
    if (message == WM_ENDSESSION && w) {
        // Windows may end the process as soon as this returns.
        QuitAsked();
        if (keepOnSessionEnd) keepOnSessionEnd();
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kPreviousProcedure);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return previous ? CallWindowProcW(previous, window, message, w, l) : DefWindowProcW(window, message, w, l);
}

}  // namespace

void WatchSessionEnd(void* hwnd, void (*keep)()) {
    HWND window = static_cast<HWND>(hwnd);
    if (!window) return;
    keepOnSessionEnd = keep;
    if (GetPropW(window, kPreviousProcedure)) return;
    const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
    if (!SetPropW(window, kPreviousProcedure, reinterpret_cast<HANDLE>(previous))) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingProcedure));
}

void RemoveQuitHandler() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

bool QuitRequested() { return quitRequested; }

void QuitDone() {
    if (quitDone) SetEvent(quitDone);
}

}  // namespace win
