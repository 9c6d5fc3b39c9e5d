// The board's key file on Windows: the system's generator (BCryptGenRandom),
// a file in the player's own folder moved into place without replacing one.
#include "app/online/BoardKeyFile.h"

#include <windows.h>

#include <bcrypt.h>
#include <io.h>

#include <cstdio>

#include "platform/win/WinServices.h"

namespace {

// Reads, makes random bytes for, and writes a small one-line text file through Win32 and C stdio
// calls. No state is kept between calls. A write goes to a part file named after the process and
// is flushed to disk before the move, so the final name does not show a half-written line. If the
// final file exists already, the write still reports success and the old content stays.
std::string SystemError(const std::string& what) { return what + ": Windows error " + std::to_string(GetLastError()); }

}  // namespace

KeyFileRead ReadKeyFile(const std::string& path, std::string* text) {
    std::FILE* file = win::OpenFile(path, "rb");
    if (!file) {
        // The open failed: a path without attributes counts as Missing, one that has them exists
        // but cannot be read.
        const DWORD attributes = GetFileAttributesW(win::Widen(path).c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ? KeyFileRead::Missing : KeyFileRead::Unreadable;
    }
    char buffer[256];
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return KeyFileRead::Unreadable;
    text->assign(buffer, n);
    // For blank text npos + 1 is 0, so the whole string is erased.
    text->erase(text->find_last_not_of(" \t\r\n") + 1);
    return KeyFileRead::Read;
}

bool SystemRandomBytes(unsigned char* bytes, size_t count, std::string* error) {
    if (BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        *error = "no randomness for the board's key";
        return false;
    }
    return true;
}

bool WriteNewKeyFile(const std::string& path, const std::string& line, std::string* error) {
    const std::string part = path + "." + std::to_string(GetCurrentProcessId()) + ".part";
    std::FILE* file = win::OpenFile(part, "wb");
    if (!file) {
        *error = SystemError("cannot write the board's key beside " + path);
        return false;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fflush(file) == 0 &&
              _commit(_fileno(file)) == 0;
    // Closing comes first in the expression so that it happens even when the write failed.
    ok = std::fclose(file) == 0 && ok;
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING keeps a key already there.
    const bool moved =
        ok && MoveFileExW(win::Widen(part).c_str(), win::Widen(path).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    // Taken before DeleteFileW, which can overwrite the last error; after a successful move there
    // is no part file left to delete.
    const DWORD moveError = GetLastError();
    DeleteFileW(win::Widen(part).c_str());
    if (!moved && !(ok && (moveError == ERROR_ALREADY_EXISTS || moveError == ERROR_FILE_EXISTS))) {
        // Put back because SystemError reads GetLastError.
        SetLastError(moveError);
        *error = SystemError("cannot write the board's key to " + path);
        return false;
    }
    return true;
}
