// One number for everything the game showed and played in a headless run:
// every draw call (pictures named by their file, not their handle) and every
// sound and music event, in order. Two builds that give the same digest for
// the same run drew the same pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/HeadlessObserver.h"

class ScreenDigest : public platform::HeadlessObserver {
public:
    // With ZELM_DIGEST_TRACE=FILE, each frame's calls go there as text, for
    // finding where two builds part.
    ScreenDigest() {
        if (const char* path = std::getenv("ZELM_DIGEST_TRACE")) trace = std::fopen(path, "w");
    }
    ~ScreenDigest() override {
        if (trace) std::fclose(trace);
    }
    void OnReset() override { paths.clear(); }
    void OnImagesLoaded(const char* gamePath, const int* handles, int count) override {
        for (int i = 0; i < count; ++i) paths[handles[i]] = std::string(gamePath) + "#" + std::to_string(i);
    }
    void OnSoundLoaded(const char* gamePath, int handle) override { paths[handle] = gamePath; }
    void OnDraw(const DrawCall& c) override {
        // Clearing and showing the screen look at no blend or sampling state.
        if (c.op == "PresentFrame" || c.op == "ClearScreen") {
            Add(c.op);
            ++calls;
            return;
        }
        char line[256];
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d %.17g %.17g %d %d %d %d %u %u %d|", c.op.c_str(), c.x1,
                      c.y1, c.x2, c.y2, c.transparent, c.scale, c.angle, c.mirror, c.blendMode, c.blendValue,
                      c.samplingMode, c.color, c.edgeColor, c.filled);
        Add(line);
        Add(c.op == "DrawPlainText" || c.op == "DrawFormattedText" ? c.text : Name(c.image));
        ++calls;
    }
    // Sounds are a stream of their own: when in a frame a sound starts
    // against the drawing is nothing anyone sees or hears.
    void OnSoundPlayed(int sound) override { AddSound("play " + Name(sound)); }
    void OnSoundVolume(int sound, int volume) override { AddSound("volume " + std::to_string(volume) + Name(sound)); }
    void OnMusicPlayed(const char* gamePath) override { AddSound(std::string("music ") + gamePath); }
    void OnMusicStopped() override { AddSound("stop"); }

    uint64_t Value() const { return hash; }
    uint64_t SoundValue() const { return soundHash; }
    long long Calls() const { return calls; }

private:
    std::string Name(int handle) const {
        auto it = paths.find(handle);
        return it == paths.end() ? std::to_string(handle) : it->second;
    }
    // FNV-1a, 64 bits.
    void Add(const std::string& text) {
        if (trace) std::fprintf(trace, "%s\n", text.c_str());
        for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ '\n') * 1099511628211ull;
    }

    void AddSound(const std::string& text) {
        for (unsigned char c : text) soundHash = (soundHash ^ c) * 1099511628211ull;
        soundHash = (soundHash ^ '\n') * 1099511628211ull;
    }

    std::map<int, std::string> paths;
    uint64_t hash = 14695981039346656037ull;
    uint64_t soundHash = 14695981039346656037ull;
    long long calls = 0;
    std::FILE* trace = nullptr;
};
