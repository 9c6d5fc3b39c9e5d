// Pictures ("grp\") and sound effects ("sound\") by name, loaded on first use.
#include "core/ResourceCache.h"

#include <cstdio>

#include "core/FatalError.h"
#include "platform/Language.h"
#include "platform/Platform.h"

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
        if (it != entries.end()) entry.holds = it->second.holds;
        it = entries.insert_or_assign(path, entry).first;
    }
    it->second.lastUse = platform.GetTickMs();
    return it->second.handle;
}

int ResourceCache::Find(const char* name, int kind) const {
    auto it = entries.find(std::string(PrefixOf(kind)) + (name ? name : ""));
    return it == entries.end() ? -1 : it->second.handle;
}

int ResourceCache::Hold(const char* name, int kind) {
    const int handle = Get(name, kind);
    ++entries[std::string(PrefixOf(kind)) + (name ? name : "")].holds;
    return handle;
}

void ResourceCache::Unhold(const char* name, int kind) {
    auto it = entries.find(std::string(PrefixOf(kind)) + (name ? name : ""));
    if (it != entries.end() && it->second.holds > 0) --it->second.holds;
}

CacheEntry ResourceCache::Load(const std::string& path, int kind) {
    CacheEntry entry;
    entry.lastUse = platform.GetTickMs();
    entry.kind = kind;
    entry.handle = kind == kSound ? platform.LoadSound(path.c_str(), 3) : platform.LoadImageFile(path.c_str());
    if (entry.handle == -1 && fatal) {
        // TRANSLATORS: a picture or sound file could not be read (its path); shown in red, then the game ends
        const std::string format = Tr("%sの読み込みに失敗しました。");
        char message[kFatalMessageSize + 512];
        std::snprintf(message, sizeof message, format.c_str(), path.c_str());
        fatal->Raise(message);  // cut to fit there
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
        int idle = static_cast<int>(static_cast<uint32_t>(platform.GetTickMs()) - static_cast<uint32_t>(entry.lastUse));
        if (idle > ms && entry.holds == 0) {
            ReleaseHandle(entry);  // releasing an already released -1 is harmless
            entry.handle = -1;
        }
    }
    return 1;
}

int ResourceCache::ReleaseHandle(const CacheEntry& entry) {
    if (entry.kind == kSound)
        platform.DeleteSound(entry.handle, 0);
    else
        platform.DeleteImage(entry.handle, 0);
    return 1;
}
