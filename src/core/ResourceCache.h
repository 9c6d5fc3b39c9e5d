// Pictures and sounds by name, loaded on first use and released when idle.
#pragma once

#include <map>
#include <string>

enum ResourceKind { kImage = 0, kSound = 1 };

struct CacheEntry {
    int handle = -1;
    int lastUse = 0;
    int kind = kImage;
};

class ResourceCache {
public:
    ResourceCache() = default;
    virtual ~ResourceCache();
    virtual int Get(const char* name, int kind);
    virtual CacheEntry Load(const std::string& path, int kind);
    virtual int ReleaseIdle(int ms);
    virtual int ReleaseHandle(const CacheEntry& entry);

    // Names ever used (entries stay once made) and those holding a loaded handle.
    size_t EntryCount() const { return entries.size(); }
    size_t LoadedCount() const;

private:
    std::map<std::string, CacheEntry> entries;  // keyed by the full game path, byte order
};

extern ResourceCache* theCache;
