// Pictures and sounds by name, loaded on first use and released when idle.
#pragma once

#include <map>
#include <string>

enum ResourceKind { kImage = 0, kSound = 1 };

struct CacheEntry {
    int handle = -1;
    int lastUse = 0;
    int kind = kImage;
    int holds = 0;  // a held entry is never released as idle
};

struct FatalError;
class Platform;

// Filled in the updates only (Get, Hold): a render looks up with Find, which
// never loads.
class ResourceCache {
public:
    // Loads and releases on platform. A picture or sound that cannot be
    // loaded raises fatal (none: ignored).
    explicit ResourceCache(Platform& platform, FatalError* fatal = nullptr) : platform(platform), fatal(fatal) {}
    ~ResourceCache();
    int Get(const char* name, int kind);
    // The handle of an entry loaded now, or -1; nothing is loaded or touched.
    int Find(const char* name, int kind) const;
    // Get, and kept loaded until Unhold: a scene that is still drawn in the
    // frame a successor releases the idle ones.
    int Hold(const char* name, int kind);
    void Unhold(const char* name, int kind);
    CacheEntry Load(const std::string& path, int kind);
    int ReleaseIdle(int ms);
    int ReleaseHandle(const CacheEntry& entry);

    // Names ever used (entries stay once made) and those holding a loaded handle.
    size_t EntryCount() const { return entries.size(); }
    size_t LoadedCount() const;

private:
    Platform& platform;
    FatalError* fatal;
    std::map<std::string, CacheEntry> entries;  // keyed by the full game path, byte order
};
