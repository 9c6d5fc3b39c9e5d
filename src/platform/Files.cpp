// Game paths, game files and the settings read.
// Bytes pass through as they are: settings files are cp932, not UTF-8.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Files.h"
#include "platform/OsServices.h"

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

bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

void Files::SetPathRoots(const std::vector<PathRule>& rules, const std::string& otherRoot) {
    pathRules = rules;
    defaultRoot = otherRoot;
}

const std::string* Files::RootFor(const std::string& relative) const {
    std::string first = relative.substr(0, relative.find('/'));
    for (const PathRule& rule : pathRules)
        if (rule.first == first) return &rule.root;
    return defaultRoot.empty() ? nullptr : &defaultRoot;
}

// "grp/NAME" or "dat/NAME" in the language's own folder, when it has one.
std::string Files::LanguageVariant(const std::string& relative, const std::string* root) const {
    const bool data = relative.compare(0, 4, "grp/") == 0 || relative.compare(0, 4, "dat/") == 0;
    if (!data || overlay == "ja") return relative;
    std::string own = relative.substr(0, 4) + overlay + "/" + relative.substr(4);
    std::error_code ec;
    return std::filesystem::is_regular_file(root ? *root + "/" + own : own, ec) ? own : relative;
}

// Game names are cp932 with backslashes. Non-ASCII names are turned into
// UTF-8 first, so a 0x5C trail byte of a double-byte character is not taken
// for a separator. A name that is valid UTF-8 already (a dropped file) is
// only given forward slashes.
std::string Files::NativePath(const char* gamePath) const {
    if (!gamePath) return std::string();
    std::string path = gamePath;
    if (!IsAscii(path) && !IsValidUtf8(path)) path = os->Cp932ToUtf8(path);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] == '/') return path;
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    const std::string* root = pathRules.empty() && defaultRoot.empty() ? nullptr : RootFor(relative);
    const std::string own = LanguageVariant(relative, root && !root->empty() ? root : nullptr);
    if (own != relative) return root ? *root + "/" + own : own;
    return root ? *root + "/" + relative : path;
}

std::FILE* Files::OpenGameFile(const char* gamePath, const char* mode) const {
    if (!gamePath || !mode) return nullptr;
    return std::fopen(NativePath(gamePath).c_str(), mode);
}

int Files::RemoveGameFile(const char* gamePath) const {
    if (!gamePath) return -1;
    return std::remove(NativePath(gamePath).c_str()) == 0 ? 0 : -1;
}

// The finished temporary file takes the target's name.
int Files::Publish(const std::string& temp, const std::string& target) const {
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        return -1;
    }
    os->SyncFolderOf(target);
    return 0;
}

int Files::WriteFileAtomically(const std::string& nativePath, const void* bytes, size_t size) const {
    std::string temp = nativePath + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return -1;
    bool ok = std::fwrite(bytes, 1, size, file) == size && os->SyncFile(file);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return -1;
    }
    return Publish(temp, nativePath);
}

int Files::WriteGameFileAtomically(const char* gamePath, const void* bytes, size_t size) const {
    if (!gamePath) return -1;
    return WriteFileAtomically(NativePath(gamePath), bytes, size);
}

int Files::PublishGameFile(const char* tempGamePath, const char* gamePath) const {
    if (!tempGamePath || !gamePath) return -1;
    const std::string temp = NativePath(tempGamePath);
    // Opened for writing too: Windows flushes no file to disk through a read-only handle.
    std::FILE* file = std::fopen(temp.c_str(), "r+b");
    const bool synced = file && os->SyncFile(file);
    if (file) std::fclose(file);
    if (!synced) {
        std::remove(temp.c_str());
        return -1;
    }
    return Publish(temp, NativePath(gamePath));
}

// A look, then the rename: only one copy of the game runs in a folder (the
// single-instance guard), so nobody takes the name in between.
int Files::MoveGameFileIfAbsent(const char* gamePath, const char* newGamePath) const {
    if (!gamePath || !newGamePath) return -1;
    const std::string target = NativePath(newGamePath);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, ec);
    if (status.type() != std::filesystem::file_type::not_found) return -1;
    std::filesystem::rename(NativePath(gamePath), target, ec);
    if (ec) return -1;
    os->SyncFolderOf(target);
    return 0;
}

bool Files::ReadWholeFile(const char* gamePath, std::string* bytes) const {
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

int Files::ReadSettingText(const char* section, const char* key, std::string* value, const char* gamePath) const {
    if (!section || !key || !gamePath || !value) return 0;
    std::string bytes;
    if (!ReadWholeFile(gamePath, &bytes)) return 0;
    return FindSetting(bytes, section, key, value) ? 1 : 0;
}

bool FindSetting(std::string bytes, const char* section, const char* key, std::string* value) {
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
int Files::ReadSetting(const char* section, const char* key, int def, const char* gamePath) const {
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

void CutCp932(std::string* text, size_t maxBytes) {
    size_t end = 0;
    while (end < text->size()) {
        size_t step = IsCp932LeadByte(static_cast<unsigned char>((*text)[end])) ? 2 : 1;
        if (end + step > maxBytes || end + step > text->size()) break;
        end += step;
    }
    text->resize(end);
}
