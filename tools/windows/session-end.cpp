// A logoff as Windows brings it to a window program, for the checks under
// Wine: the visible top-level window titled TITLE (of height HEIGHT when
// given) is sent WM_QUERYENDSESSION (not with --end-only) and then, while its
// program still runs, WM_ENDSESSION; once that returns the program is ended,
// as Windows ends it. Prints one line: what the program answered and how it
// ended.
//
//   zelm-session-end.exe TITLE [HEIGHT [--end-only]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Search {
    std::wstring title;
    int height = 0;
    HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    RECT client{};
    GetClientRect(window, &client);
    if (IsWindowVisible(window) && search->title == title &&
        (search->height == 0 || client.bottom - client.top == search->height)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring Widen(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelm-session-end TITLE [HEIGHT [--end-only]]\n");
        return 2;
    }
    Search search;
    search.title = Widen(argv[1]);
    search.height = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool endOnly = argc > 3 && std::string(argv[3]) == "--end-only";
    EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        std::printf("no window\n");
        return 1;
    }
    DWORD id = 0;
    GetWindowThreadProcessId(search.found, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) {
        std::printf("no process\n");
        return 1;
    }
    // As Windows does: a program that answered WM_ENDSESSION may be ended at
    // once; one whose window went away meanwhile ends by itself (a program
    // that is slow at it is ended after a while).
    const auto ended = [&](DWORD ms) { return WaitForSingleObject(process, ms) == WAIT_OBJECT_0; };
    std::string line = "query=skipped";
    if (!endOnly) {
        DWORD_PTR asked = 0;
        const bool answered =
            SendMessageTimeoutW(search.found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &asked) != 0;
        line = answered ? (asked ? "query=yes" : "query=no") : "query=none";
    }
    if (!ended(0)) {
        DWORD_PTR result = 0;
        const bool returned =
            SendMessageTimeoutW(search.found, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &result) != 0;
        line += returned ? " end=returned" : " end=none";
        if (returned || !ended(20000)) {
            TerminateProcess(process, 99);
            line += " ended-by=logoff";
        } else {
            line += " ended-by=itself";
        }
    } else {
        line += " ended-by=itself";
    }
    WaitForSingleObject(process, 10000);
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    std::printf("%s status=%lu\n", line.c_str(), static_cast<unsigned long>(status));
    return 0;
}
