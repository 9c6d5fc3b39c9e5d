// A small window program of ours that shows the Windows libraries at work
// before the game itself compiles for Windows: a window, a PNG through
// SDL2_image, a TTF text through SDL2_ttf and FreeType, an MP3 tune (and a
// MIDI one, when given) through SDL2_mixer, zlib and OpenSSL. It stands in for
// zelm.exe in the packages until then.
//
//   zelm-sdl-check [PICTURE.png FONT.ttf TUNE.mp3 [TUNE.mid]] [--shot OUT.png] [--report OUT.txt] [--frames N]
//
// Without files it takes the game's own beside it (the icon, the font, the
// first tune), as it does when it stands in for zelm.exe in a package.
// Each check is a line of the report, "ok NAME ..." or "FAILED NAME ...";
// the status is 0 only when all passed. The window's picture goes to OUT.png.
#include <windows.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::string CheckHttps();  // sdl-check-net.cpp

namespace {

std::string report;
bool allPassed = true;

void Check(bool passed, const char* name, const std::string& detail) {
    report += std::string(passed ? "ok " : "FAILED ") + name + " " + detail + "\n";
    allPassed = allPassed && passed;
}

std::string ZlibRoundTrip() {
    const std::string text(4000, 'z');
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    if (compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size()) != Z_OK)
        return "";
    std::string back(text.size(), '\0');
    uLongf backSize = back.size();
    if (uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize) != Z_OK) return "";
    return back == text ? std::to_string(packedSize) + " bytes packed" : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string shotPath, reportPath;
    int frames = 30;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            shotPath = argv[++i];
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(30, std::atoi(argv[++i]));  // the screenshot is taken at the 30th
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else {
            files.push_back(argv[i]);
        }
    }
    // Double-clicked in a game folder: the files beside the program, which
    // SDL names in UTF-8 whatever the folder's name.
    if (files.empty()) {
        char* base = SDL_GetBasePath();
        const std::string folder = base ? base : "";
        SDL_free(base);
        for (const char* file : {"grp/icon.dat", "font/sans-ja.ttf", "bgm/tam-n11.mp3", "bgm/tam-n11.mid"})
            files.push_back(folder + file);
    }
    if (files.size() < 3) {
        std::fprintf(stderr, "usage: zelm-sdl-check PICTURE.png FONT.ttf TUNE.mp3 [TUNE.mid] [--shot OUT.png]\n");
        return 2;
    }
    Check(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0, "sdl", SDL_GetError());
    SDL_version v;
    SDL_GetVersion(&v);
    Check(true, "sdl-version", std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch));
    SDL_Window* window = SDL_CreateWindow("Zelm check", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    Check(window != nullptr, "window", SDL_GetError());
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    Check(renderer != nullptr, "renderer", SDL_GetError());
    if (!renderer) {
        std::fputs(report.c_str(), stdout);
        return 1;
    }

    IMG_Init(IMG_INIT_PNG);
    SDL_Texture* picture = IMG_LoadTexture(renderer, files[0].c_str());
    int pw = 0, ph = 0;
    if (picture) SDL_QueryTexture(picture, nullptr, nullptr, &pw, &ph);
    Check(picture != nullptr, "png", std::to_string(pw) + "x" + std::to_string(ph) + " " + IMG_GetError());

    Check(TTF_Init() == 0, "ttf-init", TTF_GetError());
    TTF_Font* font = TTF_OpenFont(files[1].c_str(), 28);
    Check(font != nullptr, "ttf", TTF_GetError());
    // "Zelm" and "ゼルム" in UTF-8: the Japanese glyphs come from the same face.
    SDL_Surface* textSurface =
        font ? TTF_RenderUTF8_Blended(font, "Zelm \xe3\x82\xbc\xe3\x83\xab\xe3\x83\xa0", {255, 255, 255, 255})
             : nullptr;
    Check(textSurface != nullptr, "ttf-text",
          textSurface ? std::to_string(textSurface->w) + "x" + std::to_string(textSurface->h) : TTF_GetError());
    SDL_Texture* text = textSurface ? SDL_CreateTextureFromSurface(renderer, textSurface) : nullptr;

    Check(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0, "audio", Mix_GetError());
    Mix_Music* tune = Mix_LoadMUS(files[2].c_str());
    Check(tune != nullptr && Mix_GetMusicType(tune) == MUS_MP3, "mp3",
          tune ? std::to_string(Mix_MusicDuration(tune)) + " s" : Mix_GetError());
    if (tune) Check(Mix_PlayMusic(tune, 0) == 0, "mp3-play", Mix_GetError());
    if (files.size() > 3) {
        Mix_Music* midi = Mix_LoadMUS(files[3].c_str());
        // Windows' own synthesizer, or Timidity with a timidity.cfg.
        Check(midi != nullptr && Mix_GetMusicType(midi) == MUS_MID, "midi", midi ? "loaded" : Mix_GetError());
        if (midi) Mix_FreeMusic(midi);
    }

    // The manifest's UTF-8 code page (Windows 10 1903 and later honour it).
    const UINT codePage = GetACP();
    Check(true, "code-page", std::to_string(codePage) + (codePage == CP_UTF8 ? " (UTF-8)" : " (the system's)"));

    const std::string packed = ZlibRoundTrip();
    Check(!packed.empty(), "zlib", packed);
    const std::string https = CheckHttps();
    Check(https.rfind("OpenSSL", 0) == 0, "openssl", https);

    // A few frames: the picture, the text under it, a frame around both.
    for (int frame = 0; frame < frames; frame++) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 24, 32, 64, 255);
        SDL_RenderClear(renderer);
        if (picture) {
            SDL_Rect at{(640 - pw) / 2, 40, pw, ph};
            if (pw > 400) at = {120, 40, 400, ph * 400 / pw};
            SDL_RenderCopy(renderer, picture, nullptr, &at);
        }
        if (text) {
            SDL_Rect at{(640 - textSurface->w) / 2, 400, textSurface->w, textSurface->h};
            SDL_RenderCopy(renderer, text, nullptr, &at);
        }
        SDL_SetRenderDrawColor(renderer, 255, 200, 0, 255);
        SDL_Rect border{8, 8, 624, 464};
        SDL_RenderDrawRect(renderer, &border);
        if (frame == 29 && !shotPath.empty()) {
            SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
            bool read =
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
            Check(read && IMG_SavePNG(shot, shotPath.c_str()) == 0, "screenshot", shotPath);
            SDL_FreeSurface(shot);
        }
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    Check(Mix_PlayingMusic() == 1, "mp3-playing", "after " + std::to_string(frames) + " frames");

    if (!reportPath.empty()) {
        if (std::FILE* out = std::fopen(reportPath.c_str(), "w")) {
            std::fputs(report.c_str(), out);
            std::fclose(out);
        }
    }
    std::fputs(report.c_str(), stdout);
    Mix_HaltMusic();
    if (tune) Mix_FreeMusic(tune);
    Mix_CloseAudio();
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return allPassed ? 0 : 1;
}
