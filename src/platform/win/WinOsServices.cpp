// The operating-system services of Windows, on the Win32 calls of
// WinServices.h: a named mutex and a pipe for the single instance, the
// system's code page 932 tables, the known folders, GetModuleFileNameW,
// the console's control events and the window's session end for quitting,
// the user's preferred UI languages.
#include <windows.h>

#include <io.h>

#include <cstdlib>
#include <random>

#include "platform/OsServices.h"
#include "platform/win/WinServices.h"

namespace fs = std::filesystem;

namespace {

class WinOsServices final : public OsServices {
public:
    ~WinOsServices() override { RemoveQuitHandlers(); }

    int AcquireSingleInstance(const char* name, const char* openFile) override {
        return win::AcquireSingleInstance(name ? name : "Zelm", openFile ? openFile : "");
    }
    int TakeRaiseRequest(std::vector<std::string>* files) override { return win::TakeRaiseRequest(files); }
    std::string Cp932ToUtf8(const std::string& cp932) const override { return win::Cp932ToUtf8(cp932); }
    std::string Utf8ToCp932(const std::string& utf8) const override { return win::Utf8ToCp932(utf8); }
    const char* GetEnv(const char* name) const override { return std::getenv(name); }
    void SetEnv(const char* name, const char* value, bool overwrite) override {
        if (!overwrite && std::getenv(name)) return;
        _putenv_s(name, value);
    }
    fs::path ProgramDir() const override {
        const std::string folder = win::ProgramFolder();
        if (!folder.empty()) return fs::path(win::Widen(folder));
        std::error_code ec;
        return fs::current_path(ec);
    }
    // The save, settings and replays roam with the player; the log stays on
    // the machine.
    PlayerFolders InstalledPlayerFolders() const override {
        const fs::path roaming(win::Widen(win::RoamingFolder("Zelm")));
        return {roaming, roaming, fs::path(win::Widen(win::LocalFolder("Zelm")))};
    }
    bool InstalledDataBesideProgram() const override { return true; }
    bool CanWriteIn(const fs::path& dir) const override {
        const fs::path probe = dir / (".zelm-write-test-" + std::to_string(GetCurrentProcessId()));
        std::FILE* file = _wfopen(probe.wstring().c_str(), L"wbx");
        if (!file) return false;
        // A whole block, so a full disk shows here and not at the first save.
        const std::vector<char> block(4096);
        bool ok = std::fwrite(block.data(), 1, block.size(), file) == block.size() && SyncFile(file);
        ok = std::fclose(file) == 0 && ok;
        ok = _wremove(probe.wstring().c_str()) == 0 && ok;
        return ok;
    }
    // As mkdtemp: six characters after the prefix, tried again on a clash.
    std::string MakeTempFolder(const std::string& prefix) const override {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device device;
        for (int attempt = 0; attempt < 100; attempt++) {
            std::string path = prefix;
            for (int i = 0; i < 6; i++) path += kLetters[device() % (sizeof kLetters - 1)];
            if (CreateDirectoryW(win::Widen(path).c_str(), nullptr)) return path;
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        return std::string();
    }
    double ProcessCpuSeconds() const override { return win::ProcessCpuSeconds(); }
    // GetThreadTimes: winpthreads' thread clock counts too coarsely for a limit.
    double ThreadCpuSeconds() const override { return win::ThreadCpuSeconds(); }
    std::vector<std::string> PreferredLanguages() const override { return win::PreferredLanguages(); }
    std::tm LocalTime(std::time_t when) const override {
        std::tm local{};
        localtime_s(&local, &when);
        return local;
    }
    bool SyncFile(std::FILE* file) const override { return win::SyncFile(file); }
    // NTFS journals a rename itself; a folder cannot be flushed like a file.
    void SyncFolderOf(const std::string& /*nativePath*/) const override {}
    // The faces the packages put in the game folder's font\, else a Japanese
    // one of the system's.
    std::string FindFontFile(const char* pattern) const override {
        const std::string wanted(pattern ? pattern : "");
        const char* file = wanted == kLatinFontPattern ? "sans-latin.ttf" : "sans-ja.ttf";
        return win::FindFontFile(win::ProgramFolder(), file);
    }
    void InstallQuitHandlers() override {
        if (quitHandlers) return;
        quitHandlers = true;
        win::InstallQuitHandler();
    }
    void RemoveQuitHandlers() override {
        if (!quitHandlers) return;
        quitHandlers = false;
        win::RemoveQuitHandler();
    }
    bool QuitRequested() const override { return win::QuitRequested(); }
    void SetQuestionOpen(bool open) override { win::SetQuestionOpen(open); }
    // A window program's logoff and shutdown come to its window, not to a
    // console handler.
    void WatchSessionEnd(void* nativeWindow, void (*keep)()) override { win::WatchSessionEnd(nativeWindow, keep); }

private:
    bool quitHandlers = false;
};

}  // namespace

std::unique_ptr<OsServices> MakeOsServices() { return std::make_unique<WinOsServices>(); }
std::unique_ptr<OsServices> MakeWindowServices() { return std::make_unique<WinOsServices>(); }
