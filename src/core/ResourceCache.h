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
class Language;

class ResourceCache {
public:
    // A picture or sound that cannot be loaded raises fatal (none: ignored).
    // language words the message of a failed load (none: no message).
    explicit ResourceCache(FatalError* fatal = nullptr, const Language* language = nullptr)
        : fatal(fatal), language(language) {}
    ~ResourceCache();
    int Get(const char* name, int kind);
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
    FatalError* fatal;
    const Language* language;
    std::map<std::string, CacheEntry> entries;  // keyed by the full game path, byte order
};
