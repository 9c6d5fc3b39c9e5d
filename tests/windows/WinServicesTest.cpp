// The Win32 services, run under Wine (or on Windows). The code page cases
// come from the native build's iconv conversion (cp932_cases): the table's
// path is ZELM_CP932_CASES. ZELM_EXPECT_UI_LANGUAGE, when set, names the first
// preferred UI language the system should report.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/WinServices.h"

namespace {

constexpr const char* kSecondCopy = "--second-copy";
constexpr const char* kCtrlCCopy = "--ctrl-c-copy";
constexpr const char* kQuestionCopy = "--question-copy";

std::string FromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Env(const char* name) {
    const wchar_t* value = _wgetenv(win::Widen(name).c_str());
    return value ? win::Narrow(value) : std::string();
}

TEST(WinText, Cp932ConversionsMatchTheNativeTable) {
    const std::string path = Env("ZELM_CP932_CASES");
    ASSERT_FALSE(path.empty()) << "ZELM_CP932_CASES names the table";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    int cases = 0, wrong = 0;
    std::ostringstream firstWrong;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string direction, input, expected;
        fields >> direction >> input >> expected;
        const std::string bytes = FromHex(input);
        const std::string got = direction == "u" ? win::Cp932ToUtf8(bytes) : win::Utf8ToCp932(bytes);
        cases++;
        if (got != FromHex(expected) && ++wrong <= 20) {
            firstWrong << direction << " " << input << ": iconv " << expected << ", here ";
            for (unsigned char c : got) firstWrong << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
            firstWrong << "\n";
        }
    }
    EXPECT_GT(cases, 80000);
    EXPECT_EQ(wrong, 0) << wrong << " of " << cases << " differ; the first:\n" << firstWrong.str();
}

TEST(WinText, WideRoundTripKeepsJapaneseAndAstralCharacters) {
    const std::string text = "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\xa0 \xf0\x9f\x98\x80 Zelm";
    const std::wstring wide = win::Widen(text);
    EXPECT_EQ(wide, L"\u30bc\u30eb\u30e0 \U0001F600 Zelm");
    EXPECT_EQ(win::Narrow(wide), text);
    EXPECT_EQ(win::Widen(""), L"");
}

TEST(WinFiles, ProgramFolderHoldsTheProgramUnderAJapaneseName) {
    const std::string folder = win::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    std::FILE* self = win::OpenFile(folder + "\\win_services_tests.exe", "rb");
    EXPECT_NE(self, nullptr) << folder;
    if (self) std::fclose(self);
    // The runner copies the program into such a folder.
    const std::string expected = Env("ZELM_EXPECT_FOLDER_END");
    if (!expected.empty()) {
        EXPECT_EQ(folder.substr(folder.size() - expected.size()), expected);
    }
}

TEST(WinFiles, Utf8PathsReachTheDiskAsTheirCharacters) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::string dir =
        win::Narrow(temp) + "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\xa0-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(win::Widen(dir).c_str(), nullptr));
    const std::string file = dir + "\\\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96.dat";  // セーブ.dat
    std::FILE* out = win::OpenFile(file, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("saved", out);
    std::fclose(out);
    // Found again under its wide name, the way Explorer sees it.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((win::Widen(dir) + L"\\*.dat").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, L"\u30bb\u30fc\u30d6.dat");
    FindClose(search);
    std::FILE* in = win::OpenFile(file, "rb");
    ASSERT_NE(in, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 5u);
    std::fclose(in);
    EXPECT_STREQ(buffer, "saved");
    DeleteFileW(win::Widen(file).c_str());
    RemoveDirectoryW(win::Widen(dir).c_str());
}

// A file is synced before it is renamed into place, also through a stream
// opened to read it (how a finished replay is published).
TEST(WinFiles, SyncWorksOnStreamsToWriteAndToRead) {
    const std::string folder = win::MakeTempFolder("zelm-sync-");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "\\replay.rpy.tmp";
    std::FILE* out = win::OpenFile(file, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("frames", out);
    EXPECT_TRUE(win::SyncFile(out));
    std::fclose(out);
    std::FILE* in = win::OpenFile(file, "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(win::SyncFile(in));
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 6u);  // the stream still reads
    std::fclose(in);
    EXPECT_TRUE(DeleteFileW(win::Widen(file).c_str()));
    RemoveDirectoryW(win::Widen(folder).c_str());
}

TEST(WinFiles, TempFoldersAreNewAndApart) {
    const std::string prefix = "\xe3\x82\xbc\xe3\x83\xab\xe3\x83\xa0-";  // ゼルム-
    const std::string first = win::MakeTempFolder(prefix), second = win::MakeTempFolder(prefix);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        EXPECT_NE(folder.find("\\" + prefix), std::string::npos) << folder;
        DWORD attributes = GetFileAttributesW(win::Widen(folder).c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << folder;
        EXPECT_TRUE(RemoveDirectoryW(win::Widen(folder).c_str())) << folder << " was not empty";
    }
}

TEST(WinFiles, TheGameFolderFontComesFirst) {
    const std::string game = win::MakeTempFolder("zelm-font-");
    ASSERT_FALSE(game.empty());
    // Without one of its own: a face of the system's, or none.
    const std::string fallback = win::FindFontFile(game, "sans-ja.ttf");
    if (!fallback.empty()) {
        const std::string name = fallback.substr(fallback.rfind('\\') + 1);
        EXPECT_TRUE(name == "YuGothM.ttc" || name == "msgothic.ttc") << fallback;
    }
    ASSERT_TRUE(CreateDirectoryW(win::Widen(game + "\\font").c_str(), nullptr));
    const std::string own = game + "\\font\\sans-ja.ttf";
    std::FILE* out = win::OpenFile(own, "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_EQ(win::FindFontFile(game, "sans-ja.ttf"), own);
    EXPECT_EQ(win::FindFontFile(game, "sans-latin.ttf"), fallback);  // that one is not there
    DeleteFileW(win::Widen(own).c_str());
    RemoveDirectoryW(win::Widen(game + "\\font").c_str());
    RemoveDirectoryW(win::Widen(game).c_str());
}

TEST(WinTime, CpuSecondsGrowWithWork) {
    const double threadStart = win::ThreadCpuSeconds();
    // Work until the system's count moves (it moves at its clock tick), for
    // at most about ten seconds of wall time.
    volatile unsigned long long sink = 0;
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (win::ThreadCpuSeconds() == threadStart && GetTickCount64() < deadline)
        for (int i = 0; i < 100000; i++) sink = sink + i;
    const double thread = win::ThreadCpuSeconds();
    EXPECT_GT(thread, threadStart);
    EXPECT_GE(win::ProcessCpuSeconds(), thread);  // the process counts this thread too
}

TEST(WinFiles, PlayerFoldersAreTheShellsAppDataFolders) {
    const std::string roaming = win::RoamingFolder("Zelm"), local = win::LocalFolder("Zelm");
    EXPECT_EQ(roaming, Env("APPDATA") + "\\Zelm");
    EXPECT_EQ(local, Env("LOCALAPPDATA") + "\\Zelm");
    EXPECT_NE(roaming, local);
}

TEST(WinFiles, CommandLineArrivesAsUtf8) {
    const std::vector<std::string> words = win::CommandLine();
    ASSERT_FALSE(words.empty());
    const std::string expected = Env("ZELM_EXPECT_LAST_WORD");
    if (!expected.empty()) {
        EXPECT_EQ(words.back(), expected);
    }
}

TEST(WinLanguage, PreferredLanguagesComeFromTheSystem) {
    const std::vector<std::string> languages = win::PreferredLanguages();
    ASSERT_FALSE(languages.empty());
    const std::string expected = Env("ZELM_EXPECT_UI_LANGUAGE");
    if (!expected.empty()) {
        EXPECT_EQ(languages[0], expected);
    }
}

// Polls the holder's requests until one arrives or about five seconds pass.
int WaitForRequest(std::vector<std::string>* files) {
    for (int i = 0; i < 500; i++) {
        if (win::TakeRaiseRequest(files)) return 1;
        Sleep(10);
    }
    return 0;
}

// Starts this program again with the given words after its name and waits
// for it; its exit status, or 99 when it could not start.
DWORD RunCopy(const std::vector<std::string>& words, DWORD flags = 0) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\"";
    for (const std::string& word : words) command += L" \"" + win::Widen(word) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process))
        return 99;
    WaitForSingleObject(process.hProcess, 20000);
    DWORD status = 98;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return status;
}

// A second copy's status is what AcquireSingleInstance answered there.
DWORD RunSecondCopy(const std::string& name, const std::string& file) { return RunCopy({kSecondCopy, name, file}); }

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(window, message, w, l);
}

HWND MakeWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZelmTestWindow";
    RegisterClassW(&windowClass);  // fails harmlessly once it is registered
    return CreateWindowW(L"ZelmTestWindow", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

TEST(WinSingleCopy, ASecondCopyHandsItsFileToTheFirstAndEnds) {
    const std::string name = "ZelmTest-" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(win::AcquireSingleInstance(name, ""), 1);
    EXPECT_EQ(win::AcquireSingleInstance(name, ""), 1);  // asking again in the holder changes nothing
    std::vector<std::string> files;
    EXPECT_EQ(win::TakeRaiseRequest(&files), 0);

    const std::string replay = "C:\\\xe3\x83\xaa\xe3\x83\x97\xe3\x83\xac\xe3\x82\xa4\\game 1.rpy";  // リプレイ
    EXPECT_EQ(RunSecondCopy(name, replay), 0u);
    ASSERT_EQ(WaitForRequest(&files), 1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], replay);

    // Without a file: only the raise; and the holder serves every later copy.
    files.clear();
    EXPECT_EQ(RunSecondCopy(name, ""), 0u);
    ASSERT_EQ(WaitForRequest(&files), 1);
    EXPECT_TRUE(files.empty());

    // Another name is another game: that copy runs.
    EXPECT_EQ(RunSecondCopy(name + "-other", ""), 1u);
}

TEST(WinSingleCopy, BringWindowToFrontRestoresAMinimizedWindow) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(window));
    win::BringWindowToFront(window);
    MSG message;
    for (int i = 0; i < 50 && (IsIconic(window) || GetForegroundWindow() != window); i++) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    DestroyWindow(window);
}

// In a copy of this program with a console of its own (the runner may have
// none to give): Ctrl+C to that console, then the status says whether the
// game saw a quit request (0), or not (1), or the event could not be sent (2).
int CtrlCInOwnConsole() {
    win::InstallQuitHandler();
    if (win::QuitRequested()) return 3;
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 2;
    for (int i = 0; i < 500 && !win::QuitRequested(); i++) Sleep(10);
    return win::QuitRequested() ? 0 : 1;
}

TEST(WinEnding, CtrlCBecomesAQuitRequest) { EXPECT_EQ(RunCopy({kCtrlCCopy}, CREATE_NEW_CONSOLE), 0u); }

// In a copy of this program, a question waiting for its answer and then a
// quit request: Ctrl+C to its own console, or a logoff to its window. The
// request ends the copy at once with status 0; still running after it, the
// copy ends with 1 (4 when the logoff ran the keep hook).
int QuitDuringTheQuestion(const std::string& how) {
    HWND window = MakeWindow();
    win::InstallQuitHandler();
    win::WatchSessionEnd(window, [] { ExitProcess(4); });
    win::SetQuestionOpen(true);
    if (how == "ctrl-c") {
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 2;
        // The handler runs on a thread of its own.
        for (int i = 0; i < 500; i++) Sleep(10);
    } else {
        SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    }
    return 1;
}

TEST(WinEnding, AQuitRequestDuringTheQuestionEndsTheProgramAtOnce) {
    for (const char* how : {"ctrl-c", "logoff"})
        EXPECT_EQ(RunCopy({kQuestionCopy, how}, CREATE_NEW_CONSOLE), 0u) << how;
}

int keptAtSessionEnd = 0;
void KeepAtSessionEnd() { keptAtSessionEnd = win::QuitRequested() ? 1 : -1; }

TEST(WinEnding, LoggingOffAsksToQuitAndKeepsTheGameBeforeTheEnd) {
    // The question's window first, then the game's, as a start opens them.
    HWND question = MakeWindow();
    HWND window = MakeWindow();
    ASSERT_NE(question, nullptr);
    ASSERT_NE(window, nullptr);
    win::InstallQuitHandler();
    win::WatchSessionEnd(question, KeepAtSessionEnd);
    DestroyWindow(question);
    win::WatchSessionEnd(window, KeepAtSessionEnd);
    // The window's own messages still reach it.
    SetWindowTextW(window, L"\u30bc\u30eb\u30e0");
    wchar_t title[16] = {};
    GetWindowTextW(window, title, 16);
    EXPECT_STREQ(title, L"\u30bc\u30eb\u30e0");
    // A cancelled logoff: asked, nothing kept yet.
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_TRUE(win::QuitRequested());
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(keptAtSessionEnd, 0);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(keptAtSessionEnd, 1);
    win::RemoveQuitHandler();
    DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words = win::CommandLine();
    if (words.size() == 4 && words[1] == kSecondCopy) return win::AcquireSingleInstance(words[2], words[3]);
    if (words.size() == 2 && words[1] == kCtrlCCopy) return CtrlCInOwnConsole();
    if (words.size() == 3 && words[1] == kQuestionCopy) return QuitDuringTheQuestion(words[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
