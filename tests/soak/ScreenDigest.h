// One number for everything the game showed and played in a headless run:
// every draw call (pictures named by their file, not their handle) and every
// sound and music event, in order. Two builds that give the same digest for
// the same run drew the same pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "platform/Headless.h"
#include "platform/HeadlessObserver.h"

class ScreenDigest : public platform::HeadlessObserver {
public:
    void OnReset() override { paths.clear(); }
    void OnImagesLoaded(const char* gamePath, const int* handles, int count) override {
        for (int i = 0; i < count; ++i) paths[handles[i]] = std::string(gamePath) + "#" + std::to_string(i);
    }
    void OnSoundLoaded(const char* gamePath, int handle) override { paths[handle] = gamePath; }
    void OnDraw(const DrawCall& c) override {
        char line[256];
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d %.17g %.17g %d %d %d %d %u %u %d|", c.op.c_str(), c.x1,
                      c.y1, c.x2, c.y2, c.transparent, c.scale, c.angle, c.mirror, c.blendMode, c.blendValue,
                      c.samplingMode, c.color, c.edgeColor, c.filled);
        Add(line);
        Add(c.op == "DrawPlainText" || c.op == "DrawFormattedText" ? c.text : Name(c.image));
        ++calls;
    }
    void OnSoundPlayed(int sound) override { Add("play " + Name(sound)); }
    void OnSoundVolume(int sound, int volume) override { Add("volume " + std::to_string(volume) + Name(sound)); }
    void OnMusicPlayed(const char* gamePath) override { Add(std::string("music ") + gamePath); }
    void OnMusicStopped() override { Add("stop"); }

    uint64_t Value() const { return hash; }
    long long Calls() const { return calls; }

private:
    std::string Name(int handle) const {
        auto it = paths.find(handle);
        return it == paths.end() ? std::to_string(handle) : it->second;
    }
    // FNV-1a, 64 bits.
    void Add(const std::string& text) {
        for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ '\n') * 1099511628211ull;
    }

    std::map<int, std::string> paths;
    uint64_t hash = 14695981039346656037ull;
    long long calls = 0;
};
