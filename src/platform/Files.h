// The path mapping of a run, and the game's file operations over it.
//
// The game names its files with backslashes in code page 932
// ("grp\\pointer.dat"); NativePath turns such a name into a path of this
// system. Relative game paths lead to the current directory unless rules say
// otherwise: a path whose first part is `first` ("grp", "zelm.ini") goes
// under root, any other under otherRoot when that is not empty. Absolute
// paths (a dropped file) stay as they are. While a language other than
// Japanese is spoken, "grp\\NAME" and "dat\\NAME" lead to the language's own
// version when it has one ("grp\\en\\NAME").
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class OsServices;

struct PathRule {
    std::string first;
    std::string root;
};

// Settings written back: each key's value replaced in place.
struct SettingChange {
    std::string section, key, value;
};

class Files {
public:
    explicit Files(const OsServices& os) : os(&os) {}

    void SetPathRoots(const std::vector<PathRule>& rules, const std::string& otherRoot);
    // The language whose own pictures and scripts are taken ("ja": none).
    void SetLanguageOverlay(const std::string& code) { overlay = code; }

    std::string NativePath(const char* gamePath) const;
    std::FILE* OpenGameFile(const char* gamePath, const char* mode) const;
    int RemoveGameFile(const char* gamePath) const;
    // Written whole to "<file>.tmp" beside it, flushed to the disk and renamed
    // over it, so a crash, power loss or full disk leaves the old file or the new
    // one, never a part. 0 when written, -1 when not (the old file stays).
    int WriteGameFileAtomically(const char* gamePath, const void* bytes, size_t size) const;
    // The same for a native path (a folder of the player's the app names).
    int WriteFileAtomically(const std::string& nativePath, const void* bytes, size_t size) const;
    // A temporary file written whole by other means (a gzip stream) flushed to
    // the disk and renamed over gamePath in the same way. 0, or -1 with the
    // temporary file removed.
    int PublishGameFile(const char* tempGamePath, const char* gamePath) const;
    // Renames a file unless the new name is taken: 0 when moved, -1 when not
    // (nothing changes).
    int MoveGameFileIfAbsent(const char* gamePath, const char* newGamePath) const;
    // Reads a whole game file; false when it cannot be opened.
    bool ReadWholeFile(const char* gamePath, std::string* bytes) const;

    // --- the settings file ------------------------------------------------------
    // The Windows profile read: case-insensitive section and key, the leading
    // integer of the value, def when the file, section or key is missing.
    int ReadSetting(const char* section, const char* key, int def, const char* gamePath) const;
    // The value as SimpleIni gives it (trimmed); 1 when the key is there, else 0.
    int ReadSettingText(const char* section, const char* key, std::string* value, const char* gamePath) const;
    // Settings written back: each key's value replaced in place (a comment after
    // it kept), a missing key or section added; every other byte of the file
    // stays. Written to a temporary file and renamed over the old one. 0 or -1.
    int WriteSettings(const std::vector<SettingChange>& changes, const char* gamePath) const;

    const OsServices& Os() const { return *os; }

private:
    const std::string* RootFor(const std::string& relative) const;
    std::string LanguageVariant(const std::string& relative, const std::string* root) const;
    int Publish(const std::string& temp, const std::string& target) const;

    const OsServices* os;
    std::vector<PathRule> pathRules;
    std::string defaultRoot;  // empty: the current directory
    std::string overlay = "ja";
};

// The value of a key in the text of a settings file, as ReadSettingText reads it.
bool FindSetting(std::string text, const char* section, const char* key, std::string* value);
// The settings text with one key's value replaced in place, or added.
std::string UpdateSettingText(const std::string& text, const std::string& section, const std::string& key,
                              const std::string& value);

// Cuts a cp932 string to at most maxBytes bytes without splitting a
// double-byte character.
void CutCp932(std::string* text, size_t maxBytes);
