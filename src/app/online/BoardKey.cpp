/*
 * Reads the player's key from its file, or makes one from random bytes, writes it and reads it
 * back. What the caller gets is the file's content and not the key just made, because another game
 * may have put its own there first. A file without a usable key is moved aside before the new one
 * is written.
 */
#include "app/online/BoardKey.h"

#include <filesystem>

#include "app/online/BoardKeyFile.h"

namespace {

constexpr size_t kKeyBytes = 32;

bool MakeKey(std::string* key, std::string* error) {
    unsigned char bytes[kKeyBytes];
    if (!SystemRandomBytes(bytes, sizeof bytes, error)) return false;
    static const char kHex[] = "0123456789abcdef";
    key->clear();
    for (unsigned char b : bytes) {
        *key += kHex[b >> 4];
        *key += kHex[b & 15];
    }
    return true;
}

}  // namespace

bool IsBoardKey(const std::string& text) {
    // Two digits a byte, and lowercase only, as MakeKey writes them.
    if (text.size() != 2 * kKeyBytes) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool LoadOrMakeBoardKey(const std::string& path, std::string* key, std::string* error) {
    std::string text;
    const KeyFileRead read = ReadKeyFile(path, &text);
    if (read == KeyFileRead::Read && IsBoardKey(text)) {
        *key = text;
        return true;
    }
    if (read != KeyFileRead::Missing) {
        // Not a key: kept for the player to look at, never overwritten.
        std::error_code ec;
        std::filesystem::rename(path, path + ".damaged", ec);
    }
    std::error_code ec;
    // The result is ignored: without the folder the write below fails, and that gives the reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string made;
    if (!MakeKey(&made, error) || !WriteNewKeyFile(path, made + "\n", error)) return false;
    // Whichever game linked its key first: both use that one.
    if (ReadKeyFile(path, &text) != KeyFileRead::Read || !IsBoardKey(text)) {
        *error = "the board's key in " + path + " cannot be read back";
        return false;
    }
    *key = text;
    return true;
}
