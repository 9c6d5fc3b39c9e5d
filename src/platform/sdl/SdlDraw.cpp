// SDL backend: drawing on the 640 x 480 picture, pictures and text.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <numbers>
#include <cstring>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

// Turns the game's drawing calls into SDL render calls on the picture held in the screen texture.
// Loaders put textures and font faces into maps under integer handles; a draw call finds the
// handle, sets the blend state afresh and copies to the current render target, and PresentFrame
// then scales the finished picture into the window. Strings pass through a cache of rendered
// textures, where textCache and textAge describe the same entries and must change together.
// Textures need a live renderer and fonts need SDL_ttf running, so ReleaseDrawing has to come
// before either goes away.
constexpr int kDefaultFontSize = 16;
// Counted in rendered strings, not bytes; DrawText drops the least recently drawn one before
// adding to a full cache.
constexpr size_t kTextCacheLimit = 512;

// Takes 0xRRGGBB: 0x3366CC gives r 0x33, g 0x66, b 0xCC. The casts keep the low eight bits, so a
// top byte in the input is ignored and alpha is 255; translucency comes from blendValue instead.
SDL_Color ToSdlColor(unsigned int color) {
    return SDL_Color{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8), static_cast<Uint8>(color), 255};
}

}  // namespace

// A language other than kOwnLanguage tries the Latin pattern first and falls back to the game's
// pattern. The result may be empty, which callers must check.
std::string GameFontFile(const OsServices& os, const std::string& language) {
    if (language != kOwnLanguage) {
        const std::string latin = os.FindFontFile(kLatinFontPattern);
        if (!latin.empty()) return latin;
    }
    return os.FindFontFile(kGameFontPattern);
}

int SdlBackend::ClearScreen() {
    if (!renderer) return -1;
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    return 0;
}

int SdlBackend::PresentFrame() {
    if (!renderer) return -1;
    // A null target means the window. Clearing it first blackens the bars around the picture when
    // the viewport doesn't fill the window.
    SDL_SetRenderTarget(renderer.get(), nullptr);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_Rect view = ViewportRect();
    SDL_RenderCopy(renderer.get(), screen.get(), nullptr, &view);
    SDL_RenderPresent(renderer.get());
    // Drawing between two frames relies on the picture being the target again; without this the
    // next draw calls would go straight to the window.
    SDL_SetRenderTarget(renderer.get(), screen.get());
    return 0;
}

// transparent: the picture's own alpha counts; otherwise it is drawn opaque
// (unless alpha blending is on).
void SdlBackend::ApplyImageState(SDL_Texture* texture, int transparent) {
    SDL_SetTextureScaleMode(texture, samplingMode ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    bool blend = transparent || blendMode == 1;
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // Setting 255 outside blend mode 1 undoes the fade an earlier blended draw left on this
    // texture.
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(blendMode == 1 ? blendValue : 255));
}

void SdlBackend::ApplyDrawColor(unsigned int color) {
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(renderer.get(), blendMode == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, static_cast<Uint8>(blendMode == 1 ? blendValue : 255));
}

int SdlBackend::DrawImage(int x, int y, int image, int transparent) {
    auto it = images.find(image);
    if (it == images.end() || !renderer) return -1;
    const SdlImage& img = it->second;
    ApplyImageState(img.texture.get(), transparent);
    // Source and destination have the same size, so a cell cut from a larger sheet is drawn
    // unscaled with its top left corner at x, y.
    SDL_Rect dst{x, y, img.source.w, img.source.h};
    return SDL_RenderCopy(renderer.get(), img.texture.get(), &img.source, &dst) == 0 ? 0 : -1;
}

int SdlBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    auto it = images.find(image);
    if (it == images.end() || !renderer) return -1;
    const SdlImage& img = it->second;
    ApplyImageState(img.texture.get(), transparent);
    int flip = SDL_FLIP_NONE;
    // Reversed corners ask for a mirrored picture. SDL needs a positive width, so x1 = 100, x2 =
    // 40 becomes a rectangle from 40, 60 wide, with the horizontal flip set; the vertical axis
    // works the same way.
    if (x2 < x1) {
        std::swap(x1, x2);
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (y2 < y1) {
        std::swap(y1, y2);
        flip |= SDL_FLIP_VERTICAL;
    }
    SDL_Rect dst{x1, y1, x2 - x1, y2 - y1};
    return SDL_RenderCopyEx(renderer.get(), img.texture.get(), &img.source, &dst, 0.0, nullptr,
                            static_cast<SDL_RendererFlip>(flip)) == 0
               ? 0
               : -1;
}

int SdlBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) {
    auto it = images.find(image);
    if (it == images.end() || !renderer) return -1;
    const SdlImage& img = it->second;
    ApplyImageState(img.texture.get(), transparent);
    float w = static_cast<float>(img.source.w * scale);
    float h = static_cast<float>(img.source.h * scale);
    // x and y name the centre: a 32 x 32 picture at scale 2 centred on 100, 100 starts at 68, 68.
    // Floats keep the half pixels that odd sizes produce.
    SDL_FRect dst{static_cast<float>(x) - w / 2.0f, static_cast<float>(y) - h / 2.0f, w, h};
    // The angle arrives in radians and SDL wants degrees, so pi / 2 becomes 90. The null centre
    // passed below makes SDL turn the picture about the middle of dst.
    double degrees = angle * 180.0 / std::numbers::pi;
    return SDL_RenderCopyExF(renderer.get(), img.texture.get(), &img.source, &dst, degrees, nullptr,
                             mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE) == 0
               ? 0
               : -1;
}

int SdlBackend::DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
    if (!renderer) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // The right and bottom edges are exclusive, so x from 10 to 20 covers columns 10 to 19. Equal
    // edges enclose nothing, which counts as success.
    if (x1 == x2 || y1 == y2) return 0;
    ApplyDrawColor(color);
    SDL_Rect rect{x1, y1, x2 - x1, y2 - y1};
    int r = filled ? SDL_RenderFillRect(renderer.get(), &rect) : SDL_RenderDrawRect(renderer.get(), &rect);
    return r == 0 ? 0 : -1;
}

// Read whole, once: FreeType reads a face in many small pieces, and in the
// browser each read of a file is a call out of the code.
std::shared_ptr<const std::string> SdlBackend::FontFile(const std::string& path) {
    // Indexing creates an empty entry for a new path, and the reference lets the loaded file be
    // stored in place below.
    auto& file = fontFiles[path];
    if (file) return file;
    size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    if (!data) {
        SDL_Log("cannot read the font %s: %s", path.c_str(), SDL_GetError());
        // Removes the empty entry just made, so a later call tries the file again. The reference
        // is dead from here on.
        fontFiles.erase(path);
        return nullptr;
    }
    file = std::make_shared<const std::string>(static_cast<const char*>(data), size);
    SDL_free(data);
    return file;
}

bool SdlBackend::OpenDefaultFont() {
    // Must be set before CreateFont, which falls back to fontPath when it gets no face name.
    fontPath = GameFontFile(facade.System(), facade.GameLanguage().Code());
    if (fontPath.empty()) {
        SDL_Log("no font found through fontconfig");
        return false;
    }
    SDL_Log("font: %s", fontPath.c_str());
    defaultFont = CreateFont(nullptr, kDefaultFontSize, -1, -1, 0);
    return defaultFont > 0;
}

// Returns a new handle, or -1 when SDL_ttf is down, no font file is known or the file won't open.
// A face name that fontconfig can't match falls back to the game's font instead of failing.
int SdlBackend::CreateFont(const char* face, int size, int thickness, int edgeSize, int italic) {
    if (!ttfUp) return -1;
    std::string path = fontPath;
    if (face && *face) {
        // The name comes in the game's CP932 and fontconfig reads UTF-8; the suffix asks for a
        // face that covers Japanese.
        std::string pattern = facade.System().Cp932ToUtf8(face) + ":lang=ja";
        std::string found = facade.System().FindFontFile(pattern.c_str());
        if (!found.empty()) path = found;
    }
    if (path.empty()) return -1;
    SdlFont font;
    font.size = size > 0 ? size : kDefaultFontSize;
    font.style = TTF_STYLE_NORMAL;
    if (thickness > 6) font.style |= TTF_STYLE_BOLD;
    if (italic) font.style |= TTF_STYLE_ITALIC;
    // The outline face needs a width of at least one pixel, so the -1 of the default font becomes
    // 1.
    font.edgeSize = edgeSize > 0 ? edgeSize : 1;
    if (!OpenFaces(&font, path)) return -1;
    int handle = NextHandle();
    fonts.emplace(handle, std::move(font));
    return handle;
}

// Builds both faces in locals and stores them at the end, so a failure leaves the font as it was.
// ReloadLanguagePictures depends on this when it reopens fonts under their existing handles.
bool SdlBackend::OpenFaces(SdlFont* font, const std::string& path) {
    std::shared_ptr<const std::string> file = FontFile(path);
    if (!file) return false;
    const auto open = [&] {
        // The 1 makes SDL_ttf close the stream with the face, but the stream doesn't own the
        // bytes. They must outlive the face, which is why the font keeps a share of the file.
        return TTF_OpenFontRW(SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())), 1, font->size);
    };
    SdlPtr<TTF_Font> face(open());
    if (!face) return false;
    TTF_SetFontStyle(face.get(), font->style);
    TTF_SetFontHinting(face.get(), TTF_HINTING_LIGHT);
    // The outline width is a setting of the whole face, so edged text needs a second face on the
    // same bytes. Should it fail to open, the font still works without edges.
    SdlPtr<TTF_Font> outline(open());
    if (outline) {
        TTF_SetFontStyle(outline.get(), font->style);
        TTF_SetFontHinting(outline.get(), TTF_HINTING_LIGHT);
        TTF_SetFontOutline(outline.get(), font->edgeSize);
    }
    // The old faces go before the file they read from.
    font->font = std::move(face);
    font->outline = std::move(outline);
    font->file = std::move(file);
    return true;
}

int SdlBackend::DeleteFont(int font) {
    auto it = fonts.find(font);
    // The default font can't be deleted, since DrawPlainText depends on its handle.
    if (it == fonts.end() || font == defaultFont) return -1;
    for (auto entry = textCache.begin(); entry != textCache.end();) {
        if (entry->first.font == font) {
            // The entry holds its position in textAge, so the list node has to go before the entry
            // that points to it.
            textAge.erase(entry->second.age);
            entry = textCache.erase(entry);
        } else {
            ++entry;
        }
    }
    fonts.erase(it);
    return 0;
}

// Text is rendered once per (font, text, colours) and kept while it is
// used; the oldest entries go when the cache is full. An edge colour of 0
// means no edge, as the callers pass it.
int SdlBackend::DrawText(int x, int y, int font, const std::string& cp932, unsigned int color, unsigned int edge) {
    auto fontIt = fonts.find(font);
    if (fontIt == fonts.end() || !renderer) return -1;
    if (cp932.empty()) return 0;
    // The top byte of both colours is masked off, so values differing only there share one entry
    // and an edge of 0xff000000 counts as no edge.
    TextKey key{font, cp932, color & 0xffffffu, edge & 0xffffffu};
    auto it = textCache.find(key);
    if (it == textCache.end()) {
        // Converted only on a miss, as the key holds the original bytes. Replacing single bytes
        // afterwards is sound because UTF-8 never uses values below 0x80 inside a longer
        // character.
        std::string utf8 = facade.System().Cp932ToUtf8(cp932);
        // A translated script writes its spaces and commas as these bytes (the reader drops or splits at them).
        for (char& c : utf8) c = c == '\t' ? ' ' : c == '\x1f' ? ',' : c;
        SdlFont& f = fontIt->second;
        SdlPtr<SDL_Surface> surface(TTF_RenderUTF8_Blended(f.font.get(), utf8.c_str(), ToSdlColor(color)));
        if (!surface) return -1;
        if (key.edge != 0 && f.outline) {
            SdlPtr<SDL_Surface> outline(TTF_RenderUTF8_Blended(f.outline.get(), utf8.c_str(), ToSdlColor(edge)));
            if (outline) {
                // The outlined picture is larger by edgeSize on its left and top, so the fill is
                // blitted that far in to sit inside its edge.
                SDL_Rect at{f.edgeSize, f.edgeSize, surface->w, surface->h};
                SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(surface.get(), nullptr, outline.get(), &at);
                surface = std::move(outline);
            }
        }
        SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
        if (!texture) return -1;
        if (textCache.size() >= kTextCacheLimit) {
            // The map entry is erased by the key stored in the list, so the list node must still
            // exist here and is popped after.
            textCache.erase(textAge.back());
            textAge.pop_back();
        }
        // The front is the newest. The entry keeps this iterator, so later hits and DeleteFont
        // reach the node without a search.
        textAge.push_front(key);
        TextEntry entry{std::move(texture), surface->w, surface->h, textAge.begin()};
        it = textCache.emplace(key, std::move(entry)).first;
    } else {
        // Splicing moves the node to the front without copying it, and the stored iterator stays
        // valid.
        textAge.splice(textAge.begin(), textAge, it->second.age);
    }
    SDL_Texture* texture = it->second.texture.get();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(blendMode == 1 ? blendValue : 255));
    // Moves edged text back by its margin so the letters stay where unedged ones would be: with an
    // edge of 2 at x = 100 the picture starts at 98 and the fill at 100.
    int shift = key.edge != 0 ? fontIt->second.edgeSize : 0;
    SDL_Rect dst{x - shift, y - shift, it->second.width, it->second.height};
    return SDL_RenderCopy(renderer.get(), texture, nullptr, &dst) == 0 ? 0 : -1;
}

int SdlBackend::DrawPlainText(int x, int y, const std::string& cp932, unsigned int color, unsigned int edge) {
    return DrawText(x, y, defaultFont, cp932, color, edge);
}

int SdlBackend::DrawTextWithFont(int x, int y, unsigned int color, int font, const std::string& cp932,
                                 unsigned int edge) {
    return DrawText(x, y, font, cp932, color, edge);
}

// Measures with the plain face, so the edge isn't counted. Unknown fonts, empty strings and failed
// measurements all give 0.
int SdlBackend::GetTextWidth(const std::string& cp932, int font) {
    auto it = fonts.find(font);
    if (it == fonts.end() || cp932.empty()) return 0;
    std::string utf8 = facade.System().Cp932ToUtf8(cp932);
    // The same replacement as in DrawText; without it the width would be measured for different
    // characters from those drawn.
    for (char& c : utf8) c = c == '\t' ? ' ' : c == '\x1f' ? ',' : c;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(it->second.font.get(), utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int SdlBackend::ClearTypedText() {
    textCache.clear();
    textAge.clear();
    return 0;
}

// By content, whatever the extension; TGA has no signature, so it is tried
// last by name.
// The file is read whole first: the decoders (and the format probes before
// them) read in small pieces, and in the browser each read of a file is a
// call out of the code.
SDL_Surface* SdlBackend::LoadSurface(const std::string& native) {
    size_t size = 0;
    void* data = SDL_LoadFile(native.c_str(), &size);
    if (!data) {
        SDL_Log("cannot open %s", native.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 0 keeps the stream open after a failed attempt, so it can be rewound and tried again as
    // TGA.
    SDL_Surface* surface = IMG_Load_RW(rw, 0);
    if (!surface) {
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        surface = IMG_LoadTyped_RW(rw, 0, "TGA");
    }
    SDL_RWclose(rw);
    // The stream reads straight from this buffer, so it is closed before the buffer is freed. The
    // decoded surface has its own pixels and belongs to the caller.
    SDL_free(data);
    if (!surface) SDL_Log("cannot read %s as a picture: %s", native.c_str(), IMG_GetError());
    return surface;
}

int SdlBackend::LoadImageFile(const char* gamePath) {
    if (!renderer) return -1;
    std::string native = facade.GameFiles().NativePath(gamePath);
    SdlPtr<SDL_Surface> surface(LoadSurface(native));
    if (!surface) return -1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer.get(), surface.get());
    if (!texture) return -1;
    int handle = NextHandle();
    // Both paths are kept: ReloadLanguagePictures resolves gamePath again and compares the result
    // with nativePath to see whether the language has another file.
    images[handle] = SdlImage{std::shared_ptr<SDL_Texture>(texture, SdlDeleter()),
                              {0, 0, surface->w, surface->h},
                              gamePath,
                              std::move(native)};
    return handle;
}

// A language's pictures, and its face for every font (same handles).
void SdlBackend::ReloadLanguagePictures() {
    if (!renderer) return;
    if (ttfUp && !fontPath.empty()) {
        const std::string path = GameFontFile(facade.System(), facade.GameLanguage().Code());
        // Fonts are reopened only when the language leads to another file. Cached strings were
        // drawn with the old faces, so the cache is emptied with them.
        if (!path.empty() && path != fontPath) {
            fontPath = path;
            SDL_Log("font: %s", fontPath.c_str());
            for (auto& [handle, font] : fonts) OpenFaces(&font, fontPath);
            textCache.clear();
            textAge.clear();
        }
    }
    for (auto& [handle, image] : images) {
        // Cells made by LoadImageDivided have no path and keep their texture.
        if (image.gamePath.empty()) continue;
        std::string native = facade.GameFiles().NativePath(image.gamePath.c_str());
        if (native == image.nativePath) continue;
        SdlPtr<SDL_Surface> surface(LoadSurface(native));
        SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer.get(), surface.get()) : nullptr;
        if (!texture) continue;  // the old picture stays rather than none
        // The handle stays the same, so the game needn't load again, while the source size follows
        // the new file.
        image.texture.reset(texture, SdlDeleter());
        image.source = {0, 0, surface->w, surface->h};
        image.nativePath = native;
    }
}

int SdlBackend::LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) {
    if (!renderer) return -1;
    SdlPtr<SDL_Surface> surface(LoadSurface(facade.GameFiles().NativePath(gamePath)));
    if (!surface) return -1;
    // Checked before any handle is made, so a sheet that is too small leaves the handles array
    // untouched.
    if (xCount * w > surface->w || yCount * h > surface->h) {
        SDL_Log("%s is too small for %d x %d cells of %d x %d", gamePath, xCount, yCount, w, h);
        return -1;
    }
    SDL_Texture* raw = SDL_CreateTextureFromSurface(renderer.get(), surface.get());
    if (!raw) return -1;
    // The cells share this one texture, which is freed when the last of their handles is deleted.
    std::shared_ptr<SDL_Texture> texture(raw, SdlDeleter());
    for (int i = 0; i < count; i++) {
        handles[i] = NextHandle();
        // Cells run left to right, then down: with xCount 4 and cells of 32 x 48, cell 6 is column
        // 2, row 1, starting at 64, 48.
        images[handles[i]] = SdlImage{texture, {(i % xCount) * w, (i / xCount) * h, w, h}, {}, {}};
    }
    return 0;
}

int SdlBackend::DeleteImage(int image) { return images.erase(image) ? 0 : -1; }

// For a cell of a divided picture this is the cell's size, not the sheet's. An unknown handle
// leaves both outputs unwritten.
int SdlBackend::GetImageSize(int image, int* width, int* height) {
    auto it = images.find(image);
    if (it == images.end()) return -1;
    *width = it->second.source.w;
    *height = it->second.source.h;
    return 0;
}

// Textures die with their renderer: release them first.
void SdlBackend::ReleaseDrawing() {
    textCache.clear();
    textAge.clear();
    images.clear();
    fonts.clear();
    fontFiles.clear();
    defaultFont = -1;
    // Faces must be closed while SDL_ttf still runs, so this follows fonts.clear(). The flag then
    // keeps a second call from quitting twice and makes CreateFont refuse.
    if (ttfUp) TTF_Quit();
    ttfUp = false;
}

// Reads whichever target is current, which after PresentFrame is the game's picture and not the
// scaled window.
int SdlBackend::ReadScreenPixels(std::vector<uint32_t>* pixels) {
    if (!renderer || !pixels) return -1;
    pixels->assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    // The last argument is the length of a row in bytes: 640 pixels of 4 bytes make 2560, matching
    // the buffer sized above.
    return SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), kScreenWidth * 4) ==
                   0
               ? 0
               : -1;
}

}  // namespace platform
