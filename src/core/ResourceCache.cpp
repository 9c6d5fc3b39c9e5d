// Pictures ("grp\") and sound effects ("sound\") by name, loaded on first use.
#include "core/ResourceCache.h"

#include <cstdio>

#include "core/Globals.h"
#include "core/ReplayFormat.h"  // CutCp932
#include "platform/Language.h"
#include "platform/Platform.h"

ResourceCache* theCache = nullptr;

static const char* PrefixOf(int kind) { return kind == kSound ? "sound\\" : "grp\\"; }

ResourceCache::~ResourceCache() {
    for (auto& [path, entry] : entries) ReleaseHandle(entry);
    entries.clear();
}

int ResourceCache::Get(const char* name, int kind) {
    std::string path = std::string(PrefixOf(kind)) + (name ? name : "");
    auto it = entries.find(path);
    if (it == entries.end() || it->second.handle < 0) {
        // A failed or released entry is loaded again, and a failure raised again.
        CacheEntry entry = Load(path, kind);
        it = entries.insert_or_assign(path, entry).first;
    }
    it->second.lastUse = GetTickMs();
    return it->second.handle;
}

CacheEntry ResourceCache::Load(const std::string& path, int kind) {
    CacheEntry entry;
    entry.lastUse = GetTickMs();
    entry.kind = kind;
    entry.handle = kind == kSound ? LoadSound(path.c_str(), 3) : LoadImageFile(path.c_str());
    if (entry.handle == -1) {
        // TRANSLATORS: a picture or sound file could not be read (its path); shown in red, then the game ends
        const std::string format = Tr("%sの読み込みに失敗しました。");
        char message[kFatalMessageSize + 512];
        std::snprintf(message, sizeof message, format.c_str(), path.c_str());
        std::string text(message);
        CutCp932(&text, kFatalMessageSize - 1);
        RaiseFatalError(text.c_str());
    }
    return entry;
}

size_t ResourceCache::LoadedCount() const {
    size_t n = 0;
    for (const auto& [path, entry] : entries)
        if (entry.handle != -1) ++n;
    return n;
}

int ResourceCache::ReleaseIdle(int ms) {
    for (auto& [path, entry] : entries) {
        int idle = static_cast<int>(static_cast<uint32_t>(GetTickMs()) - static_cast<uint32_t>(entry.lastUse));
        if (idle > ms) {
            ReleaseHandle(entry);  // releasing an already released -1 is harmless
            entry.handle = -1;
        }
    }
    return 1;
}

int ResourceCache::ReleaseHandle(const CacheEntry& entry) {
    if (entry.kind == kSound)
        DeleteSound(entry.handle, 0);
    else
        DeleteImage(entry.handle, 0);
    return 1;
}
