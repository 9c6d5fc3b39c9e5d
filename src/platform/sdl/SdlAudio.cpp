// SDL backend: sound effects with play buffers, streamed music.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

constexpr int kFirstChannels = 32;
constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

// Mixed in 32-bit float, which SDL does not clamp at full scale, so the
// limiter below sees the true sum and can bring it under the ceiling.
bool TryOpenMixer(int rate, int chunk) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(rate, AUDIO_F32SYS, 2, chunk) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// 1/100 dB below full: 10000 is full, 8600 is 14 dB down, 0 is silence.
int MixerVolume(int volume) {
    if (volume >= 10000) return MIX_MAX_VOLUME;
    if (volume <= 0) return 0;
    double gain = std::pow(10.0, (volume - 10000) / 2000.0);
    return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

// Music and effects each leave this much headroom below full scale, so
// that together they do not clip; both get the same, to keep their balance.
constexpr double kMixHeadroom = 0.5;  // -6 dB

int MixLevel(int percent, int muted) {
    if (muted) return 0;
    percent = std::clamp(percent, 0, 100);
    return static_cast<int>(std::lround(kMixHeadroom * MIX_MAX_VOLUME * percent / 100.0));
}

// The output's safety net: where music and effects together would pass
// -1 dBFS, the gain drops at once to hold that sample at the ceiling, and
// comes back over about a tenth of a second. Left and right share one gain.
// It runs on the audio thread only.
struct Limiter {
    static constexpr float kCeiling = 0.891f;  // -1 dBFS
    float gain = 1.0f;
    float release = 0.0f;  // per sample, set for the device's rate

    void Run(float* samples, int count, int channels) {
        for (int i = 0; i + channels <= count; i += channels) {
            float peak = 0.0f;
            for (int c = 0; c < channels; c++) peak = std::max(peak, std::fabs(samples[i + c]));
            gain += (1.0f - gain) * release;
            if (peak * gain > kCeiling) gain = kCeiling / peak;
            for (int c = 0; c < channels; c++) samples[i + c] *= gain;
        }
    }
};
Limiter theLimiter;
int mixChannels = 2;

void LimitOutput(void*, Uint8* stream, int bytes) {
    theLimiter.Run(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)), mixChannels);
}

// Offscreen, what is kept is what the limiter lets through.
void LimitAndKeep(void* lockStep, Uint8* stream, int bytes) {
    LimitOutput(nullptr, stream, bytes);
    const int frames = bytes / static_cast<int>(sizeof(float)) / mixChannels;
    static_cast<SoundLockStep*>(lockStep)->OnMixed(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

// No sound device is no error: SDL's dummy driver keeps the mixer (and the
// music's timing) working in silence. Offscreen, the sound is mixed on SDL's
// disk driver into nothing but the lock-step's sink, with no waits, at a rate
// where a 25 ms frame is a whole number of samples and of small chunks, so a
// sound starts on the frame's first sample; there it must work.
bool SdlBackend::OpenAudio() {
    RouteSoundLibraryMessagesToLog();
    if (offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);  // over $SDL_AUDIODRIVER
        facade.System().SetEnv("SDL_DISKAUDIOFILE", "/dev/null", true);
        facade.System().SetEnv("SDL_DISKAUDIODELAY", "0", true);
        audioUp = TryOpenMixer(kOffscreenSoundRate, kOffscreenSoundChunk);
        if (!audioUp) return false;
    } else {
        audioUp = TryOpenMixer(44100, 1024);
    }
    if (!audioUp) {
        std::fprintf(stderr, "zelm: no sound device: playing silent\n");
        SDL_Log("no sound device (%s): playing silent", Mix_GetError());
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        audioUp = TryOpenMixer(44100, 1024);
    }
    if (!audioUp) {
        SDL_Log("audio unavailable: %s", Mix_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    if (!std::getenv("SDL_SOUNDFONTS")) {
        for (const char* path : kSoundFonts) {
            SDL_RWops* probe = SDL_RWFromFile(path, "rb");
            if (!probe) continue;
            SDL_RWclose(probe);
            Mix_SetSoundFonts(path);
            break;
        }
    }
    Mix_AllocateChannels(kFirstChannels);
    ApplyVolumes();
    int rate = 44100;
    Uint16 format = 0;
    const bool mixed = Mix_QuerySpec(&rate, &format, &mixChannels) && format == AUDIO_F32SYS && mixChannels > 0;
    if (mixed) {
        theLimiter = Limiter();
        theLimiter.release = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(rate)));
    }
    SDL_Log("audio driver: %s", SDL_GetCurrentAudioDriver());
    if (!offscreen) {
        if (mixed) Mix_SetPostMix(LimitOutput, nullptr);
        return true;
    }
    if (!mixed || rate != kOffscreenSoundRate || mixChannels != 2) {
        SDL_SetError("the mixer runs at %d Hz with %d channels", rate, mixChannels);
        return false;
    }
    Mix_SetPostMix(LimitAndKeep, lockStep.get());
    return lockStep->Start();
}

// The player's volumes on top of each sound's own: the music's level, and
// every channel's for the effects (SDL_mixer multiplies it with the sound's).
void SdlBackend::ApplyVolumes() {
    if (!audioUp) return;
    OnMixer([&] {
        Mix_VolumeMusic(MixLevel(options.musicVolume, options.muted));
        return Mix_Volume(-1, MixLevel(options.effectsVolume, options.muted));
    });
}

void SdlBackend::ReleaseAudio() {
    if (lockStep) lockStep->Stop();
    if (audioUp) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    music.reset();
    sounds.clear();
    if (audioUp) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audioUp = false;
}

int SdlBackend::LoadSound(const char* gamePath, int buffers) {
    if (!videoUp) return -1;
    std::string native = facade.GameFiles().NativePath(gamePath);
    SDL_RWops* rw = SDL_RWFromFile(native.c_str(), "rb");
    if (!rw) {
        SDL_Log("cannot open %s", native.c_str());
        return -1;
    }
    SdlSound sound;
    sound.buffers = buffers;
    if (soundDeferred) {
        sound.path = native;
        SDL_RWclose(rw);
    } else if (audioUp) {
        sound.chunk.reset(OnMixer([&] { return Mix_LoadWAV_RW(rw, 1); }));
        if (!sound.chunk) {
            SDL_Log("cannot read %s as a sound: %s", native.c_str(), Mix_GetError());
            return -1;
        }
    } else {
        SDL_RWclose(rw);
    }
    int handle = NextHandle();
    sounds.emplace(handle, std::move(sound));
    return handle;
}

int SdlBackend::DeleteSound(int sound) {
    auto it = sounds.find(sound);
    if (it == sounds.end()) return -1;
    OnMixer([&] {
        if (audioUp && it->second.chunk)
            for (int channel : it->second.channels)
                if (Mix_GetChunk(channel) == it->second.chunk.get()) Mix_HaltChannel(channel);
        sounds.erase(it);
        return 0;
    });
    return 0;
}

// Each sound overlaps itself up to its number of buffers; one more start
// cuts the oldest of its plays.
int SdlBackend::PlaySoundEffect(int sound, int playType, int /*fromStart*/) {
    return OnMixer([&] { return PlaySoundHere(sound, playType); });
}

int SdlBackend::PlaySoundHere(int sound, int playType) {
    auto it = sounds.find(sound);
    if (it == sounds.end()) return -1;
    SdlSound& s = it->second;
    if (!audioUp || !s.chunk) return 0;
    std::vector<int> live;
    for (int channel : s.channels)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == s.chunk.get()) live.push_back(channel);
    s.channels = live;
    int loops = playType == 3 ? -1 : 0;
    int channel = -1;
    if (static_cast<int>(s.channels.size()) >= s.buffers) {
        channel = s.channels.front();
        s.channels.erase(s.channels.begin());
        Mix_HaltChannel(channel);
    }
    int started = Mix_PlayChannel(channel, s.chunk.get(), loops);
    if (started < 0 && channel < 0) {
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + 16);
        ApplyVolumes();  // new channels start at full volume
        started = Mix_PlayChannel(-1, s.chunk.get(), loops);
    }
    if (started < 0) return -1;
    s.channels.push_back(started);
    return 0;
}

int SdlBackend::SetSoundVolume(int volume, int sound) {
    auto it = sounds.find(sound);
    if (it == sounds.end()) return -1;
    it->second.volume = volume;
    if (it->second.chunk) OnMixer([&] { return Mix_VolumeChunk(it->second.chunk.get(), MixerVolume(volume)); });
    return 0;
}

// The format goes by content (Mix_LoadMUS_RW), not by the name's extension.
int SdlBackend::PlayMusicFile(const char* gamePath, int playType) {
    if (!videoUp) return -1;
    StopMusicFile();
    if (!audioUp) {
        if (soundDeferred) {
            waitingMusic = gamePath;
            waitingPlayType = playType;
        }
        return 0;
    }
    std::string native = facade.GameFiles().NativePath(gamePath);
    SDL_RWops* rw = SDL_RWFromFile(native.c_str(), "rb");
    if (!rw) {
        SDL_Log("cannot open %s", native.c_str());
        waitingMusic = gamePath;
        waitingPlayType = playType;
        return -1;
    }
    music.reset(OnMixer([&] { return Mix_LoadMUS_RW(rw, 1); }));
    if (!music) {
        SDL_Log("cannot play %s: %s", native.c_str(), Mix_GetError());
        return -1;
    }
    if (OnMixer([&] { return Mix_PlayMusic(music.get(), playType == 3 ? -1 : 0); }) != 0) {
        SDL_Log("cannot play %s: %s", native.c_str(), Mix_GetError());
        StopMusicFile();
        return -1;
    }
    return 0;
}

// A music freed while the mixer plays it is halted first (Mix_FreeMusic
// takes the mixer's lock too).
int SdlBackend::StopMusicFile() {
    waitingMusic.clear();
    return OnMixer([&] {
        if (audioUp) Mix_HaltMusic();
        music.reset();
        return 0;
    });
}

int SdlBackend::IsMusicPlaying() {
    return OnMixer([&] { return audioUp && music && Mix_PlayingMusic() ? 1 : 0; });
}

// The tune the game last asked for, if its file was not there then: in the
// browser the music comes in after the title shows.
void SdlBackend::MusicArrived() {
    if (waitingMusic.empty() || !videoUp) return;
    const std::string gamePath = waitingMusic;
    PlayMusicFile(gamePath.c_str(), waitingPlayType);
}

// The mixer opened late: the sounds loaded so far are read now, with the
// volumes set meanwhile, and the tune asked for starts.
void SdlBackend::OpenDeferredSound() {
    if (!soundDeferred || !videoUp) return;
    soundDeferred = false;
    if (!OpenAudio()) return;
    for (auto& entry : sounds) {
        SdlSound& sound = entry.second;
        if (sound.path.empty()) continue;
        SDL_RWops* rw = SDL_RWFromFile(sound.path.c_str(), "rb");
        if (rw) sound.chunk.reset(Mix_LoadWAV_RW(rw, 1));
        if (!sound.chunk) SDL_Log("cannot read %s as a sound: %s", sound.path.c_str(), Mix_GetError());
        if (sound.chunk && sound.volume >= 0) Mix_VolumeChunk(sound.chunk.get(), MixerVolume(sound.volume));
        sound.path.clear();
    }
    MusicArrived();
}

}  // namespace platform
