// The operating-system services of Linux and the other POSIX systems.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/OsServices.h"

class PosixServices : public OsServices {
public:
    // env reads an environment variable: getenv in the game, a table in tests.
    explicit PosixServices(const char* (*env)(const char*));
    ~PosixServices() override;

    int AcquireSingleInstance(const char* name, const char* openFile) override;
    int TakeRaiseRequest(std::vector<std::string>* files) override;
    std::string Cp932ToUtf8(const std::string& cp932) const override;
    std::string Utf8ToCp932(const std::string& utf8) const override;
    const char* GetEnv(const char* name) const override { return env(name); }
    void SetEnv(const char* name, const char* value, bool overwrite) override;
    std::filesystem::path ProgramDir() const override;
    PlayerFolders InstalledPlayerFolders() const override;
    bool InstalledDataBesideProgram() const override { return false; }
    bool CanWriteIn(const std::filesystem::path& dir) const override;
    std::string MakeTempFolder(const std::string& prefix) const override;
    double ProcessCpuSeconds() const override;
    double ThreadCpuSeconds() const override;
    std::vector<std::string> PreferredLanguages() const override { return {}; }
    std::tm LocalTime(std::time_t when) const override;
    bool SyncFile(std::FILE* file) const override;
    void SyncFolderOf(const std::string& nativePath) const override;
    // A program without a window draws no text: it looks up no font.
    std::string FindFontFile(const char* /*pattern*/) const override { return std::string(); }
    void InstallQuitHandlers() override;
    void RemoveQuitHandlers() override;
    bool QuitRequested() const override;
    void SetQuestionOpen(bool open) override;
    // SIGTERM and SIGHUP bring the session's end.
    void WatchSessionEnd(void* /*nativeWindow*/, void (* /*keep*/)()) override {}

private:
    std::filesystem::path HomeDir() const;
    std::filesystem::path XdgDir(const char* variable, const char* fallback) const;
    void Listen(const std::string& path);

    const char* (*env)(const char*);
    int lockFd = -1;
    int raiseSocket = -1;
    bool quitHandlers = false;
    // The signal dispositions found before ours, restored on removal (kept
    // out of the header: it is read where no POSIX signal.h exists).
    struct PreviousActions;
    std::unique_ptr<PreviousActions> previous;
};

std::unique_ptr<OsServices> MakePosixServices(const char* (*env)(const char*));
