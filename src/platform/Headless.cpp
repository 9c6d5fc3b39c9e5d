// The headless backend: no window and no sound. A clock, mouse, keys, focus
// and dropped files driven through Headless.h; what it did is told to an
// observer when one is attached (HeadlessObserver.h).
#include "platform/Headless.h"

// Only the size of a picture is needed here: stb reads it from the header.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
// stb's implementation is compiled here; GCC's flow analysis takes one of
// its PNG fields for uninitialised (it is set before every read). Clang (the
// browser build) has no such warning to silence.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/HeadlessObserver.h"
#include "platform/PlatformImpl.h"

namespace {

struct ImageRecord {
    int handle = 0;
    int width = 0;
    int height = 0;
};

// Live images by handle: an open-addressed table (linear probing, at most half
// full). Every draw call looks its image up and the replay tool draws
// millions, so no tree and no modulo; handles count up, so handle & mask
// spreads them with few collisions. It holds only live images, so a long run
// that loads and releases pictures again and again does not grow it.
class ImageTable {
public:
    const ImageRecord* Find(int handle) const {
        if (handle <= 0 || slots.empty()) return nullptr;
        for (size_t i = Home(handle);; i = Next(i)) {
            if (slots[i].handle == handle) return &slots[i];
            if (slots[i].handle == 0) return nullptr;
        }
    }
    void Add(int handle, int width, int height) {
        if (handle <= 0) return;
        if ((live + 1) * 2 > slots.size()) Grow();
        size_t i = Home(handle);
        while (slots[i].handle != 0 && slots[i].handle != handle) i = Next(i);
        if (slots[i].handle == 0) ++live;
        slots[i] = ImageRecord{handle, width, height};
    }
    bool Erase(int handle) {
        const ImageRecord* found = Find(handle);
        if (!found) return false;
        // Backward-shift deletion: pull later entries of the probe run into
        // the hole so that no search stops early at it.
        size_t hole = static_cast<size_t>(found - slots.data());
        for (size_t j = Next(hole); slots[j].handle != 0; j = Next(j)) {
            size_t home = Home(slots[j].handle);
            bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!stays) {
                slots[hole] = std::move(slots[j]);
                hole = j;
            }
        }
        slots[hole] = ImageRecord{};
        --live;
        return true;
    }
    void Clear() {
        slots.clear();
        live = 0;
    }

private:
    size_t Home(int handle) const { return static_cast<size_t>(handle) & (slots.size() - 1); }
    size_t Next(size_t i) const { return (i + 1) & (slots.size() - 1); }
    void Grow() {
        std::vector<ImageRecord> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, ImageRecord{});
        live = 0;
        for (ImageRecord& r : old)
            if (r.handle != 0) Add(r.handle, r.width, r.height);
    }
    std::vector<ImageRecord> slots;  // handle 0: an empty slot
    size_t live = 0;
};

using SizeMap = std::map<std::string, std::pair<int, int>>;

// What a backend learnt of picture sizes: the size tables by folder, and the
// sizes read from pictures' headers. Kept by the backend, not by the thread:
// MinGW frees a thread's storage before it destroys its thread_local objects.
struct PictureSizes {
    std::map<std::string, std::unique_ptr<SizeMap>> tables;
    SizeMap known;
};

// The largest side stb reads from a picture's header. A table line with a
// side beyond it, below zero or not a number is damage, left out like a line
// that is not there.
constexpr int kMaxPictureSide = 1 << 24;

bool ReadSide(const std::string& text, int* side) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *side);
    return error == std::errc() && at == end && *side >= 0 && *side <= kMaxPictureSide;
}

// The data build's table of picture sizes, "grp/sizes.txt" ("<path> <w> <h>"
// a line), read once per backend and folder: with it a headless run opens no
// picture. nullptr when the folder has none (a test's own pictures).
const SizeMap* SizeTable(const Files& files, std::map<std::string, std::unique_ptr<SizeMap>>& tables) {
    std::error_code error;  // keyed by the absolute path: a relative one names another file after a chdir
    const std::string native = std::filesystem::absolute(files.NativePath("grp\\sizes.txt"), error).string();
    auto it = tables.find(native);
    if (it == tables.end()) {
        std::unique_ptr<SizeMap> table;
        if (std::string text; files.ReadWholeFile("grp\\sizes.txt", &text)) {
            table = std::make_unique<SizeMap>();
            std::istringstream lines(text);
            std::string line, path, width, height, more;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                int w = 0, h = 0;
                if (fields >> path >> width >> height && !(fields >> more) && ReadSide(width, &w) &&
                    ReadSide(height, &h))
                    (*table)[path] = {w, h};
            }
        }
        it = tables.emplace(native, std::move(table)).first;
    }
    return it->second.get();
}

// Debian's stb (2022) builds a JPEG's Huffman table without checking that its
// code counts add up to at most 256, and writes past the table when they do;
// the header read meets every table placed before the frame header. Walks the
// markers up to that header as stb does and finds such a table first; every
// other fault is left to stb, which refuses the file.
bool JpegTablesFit(const std::string& file) {
    size_t at = 0;
    auto next = [&]() -> int {
        return at < file.size() ? static_cast<uint8_t>(file[at++]) : 0;
    };  // zeros past the end, as stb
    auto marker = [&]() -> int {
        int x = next();
        if (x != 0xFF) return -1;
        while (x == 0xFF) x = next();
        return x;
    };
    if (marker() != 0xD8) return true;
    while (at < file.size()) {
        const int m = marker();
        if (m == -1) continue;  // stb steps over a byte between segments
        if (m == 0xC0 || m == 0xC1 || m == 0xC2) return true;
        const int length = next() << 8 | next();
        if (m == 0xC4) {
            for (int left = length - 2; left > 0;) {
                const int q = next();
                if (q >> 4 > 1 || (q & 15) > 3) return true;
                int codes = 0;
                for (int i = 0; i < 16; ++i) codes += next();
                if (codes > 256) return false;
                at += static_cast<size_t>(codes);
                left -= 17 + codes;
            }
        } else if (m == 0xDB || m == 0xDD || (m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
            if (length < 2) return true;
            at += static_cast<size_t>(length - 2);
        } else {
            return true;
        }
    }
    return true;
}

// Size of a picture: from the size table, or else read from the file's
// header once per path; false when the file exists but is no picture. A
// missing picture gives 0 x 0 and true.
bool SizeOfFile(const Files& files, PictureSizes& sizes, const std::string& gamePath, int* w, int* h) {
    const bool relative = !gamePath.empty() && gamePath[0] != '/' && gamePath[0] != '\\';
    if (const SizeMap* table = relative ? SizeTable(files, sizes.tables) : nullptr) {
        std::string key = gamePath;
        std::replace(key.begin(), key.end(), '\\', '/');
        auto it = table->find(key);
        *w = it == table->end() ? 0 : it->second.first;
        *h = it == table->end() ? 0 : it->second.second;
        return true;
    }
    SizeMap& known = sizes.known;
    auto it = known.find(gamePath);
    if (it == known.end()) {
        std::string file;
        if (!files.ReadWholeFile(gamePath.c_str(), &file)) {
            // A folder opens but does not read: no picture. A file that does not open is missing.
            std::error_code error;
            if (std::filesystem::is_directory(files.NativePath(gamePath.c_str()), error)) return false;
            *w = *h = 0;
            return true;
        }
        int width = 0, height = 0, channels = 0;
        if (!JpegTablesFit(file)) return false;
        const int size = static_cast<int>(std::min<size_t>(file.size(), INT32_MAX));
        if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), size, &width, &height, &channels))
            return false;
        // stb gives a bitmap stored top-down its height as stored, below zero.
        const long long tall = height < 0 ? -static_cast<long long>(height) : height;
        if (width <= 0 || tall == 0 || width > kMaxPictureSide || tall > kMaxPictureSide) return false;
        height = static_cast<int>(tall);
        it = known.emplace(gamePath, std::make_pair(width, height)).first;
    }
    *w = it->second.first;
    *h = it->second.second;
    return true;
}

class HeadlessBackend : public platform::PlatformImpl {
public:
    explicit HeadlessBackend(HeadlessPlatform* owner) : owner(owner) {}
    HeadlessPlatform* const owner;

    void ResetAll() {
        windowMode = 0;
        logFile = 1;
        alwaysRun = 0;
        blendMode = 0;
        blendValue = 255;
        samplingMode = 0;
        dropEnabled = 0;
        title = "Zelm";
        dropped.clear();
        clock = 0;
        autoStep = 0;
        mouseX = mouseY = 0;
        buttons = 0;
        keys.clear();
        keyLatch.Clear();
        buttonLatch.Clear();
        padKeyLatch.Clear();
        padButtonLatch.Clear();
        bindings = Bindings();
        CaptureInput(false);
        navQueue.Clear();
        pads.Clear();
        virtualPointer = false;
        tappedButtons = 0;
        active = true;
        quit = false;
        yesNoAnswer = 0;
        yesNoDefault = 1;
        options = PlayerOptions();
        optionsHandler = nullptr;
        images.Clear();
        sounds.clear();
        fonts.clear();
        musicPlaying = 0;
        SetLogging(true);
        if (observer) {
            observer->OnReset();
            observer->OnWindowSetup(Setup());
        }
    }
    void Attach(platform::HeadlessObserver* attached) {
        observer = attached;
        SetLogging(logging);
        if (observer) observer->OnWindowSetup(Setup());
    }
    void SetLogging(bool on) {
        logging = on;
        drawObserver = logging ? observer : nullptr;
    }

    int SetLogFileEnabled(int enabled) override { return SetupChanged(PlatformImpl::SetLogFileEnabled(enabled)); }
    int SetMainWindowTitle(const char* cp932Title) override {
        return SetupChanged(PlatformImpl::SetMainWindowTitle(cp932Title));
    }
    int SetAlwaysRunFlag(int flag) override { return SetupChanged(PlatformImpl::SetAlwaysRunFlag(flag)); }
    int SetFileDropEnabled(int enabled) override { return SetupChanged(PlatformImpl::SetFileDropEnabled(enabled)); }

    int PlatformInit() override { return observer && observer->FailsInit() ? -1 : 0; }
    int PlatformEnd() override {
        images.Clear();
        sounds.clear();
        fonts.clear();
        musicPlaying = 0;
        if (observer) observer->OnPlatformEnd();
        return 0;
    }
    int IsWindowActive() override { return active ? 1 : 0; }
    int ProcessMessage() override {
        pads.Tick(clock, navQueue);  // the clock as it stands: a read here would move an auto-stepped one
        return quit ? -1 : 0;
    }

    int ClearScreen() override {
        if (drawObserver) drawObserver->OnDraw(NewCall("ClearScreen"));
        return 0;
    }
    int PresentFrame() override {
        if (drawObserver) drawObserver->OnDraw(NewCall("PresentFrame"));
        if (observer) observer->OnPresent();
        return 0;
    }
    int DrawImage(int x, int y, int image, int transparent) override {
        const ImageRecord* record = images.Find(image);
        if (!record) return -1;
        if (!drawObserver) return 0;  // build no record for nobody (the replay tool draws millions)
        DrawCall call = NewCall("DrawImage");
        call.x1 = x;
        call.y1 = y;
        call.x2 = x + record->width;
        call.y2 = y + record->height;
        call.image = image;
        call.transparent = transparent;
        drawObserver->OnDraw(call);
        return 0;
    }
    int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) override {
        if (!images.Find(image)) return -1;
        if (!drawObserver) return 0;
        DrawCall call = NewCall("DrawImageStretched");
        call.x1 = x1;
        call.y1 = y1;
        call.x2 = x2;
        call.y2 = y2;
        call.image = image;
        call.transparent = transparent;
        drawObserver->OnDraw(call);
        return 0;
    }
    int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) override {
        if (!images.Find(image)) return -1;
        if (!drawObserver) return 0;
        DrawCall call = NewCall("DrawImageRotated");
        call.x1 = x;
        call.y1 = y;
        call.scale = scale;
        call.angle = angle;
        call.image = image;
        call.transparent = transparent;
        call.mirror = mirror;
        drawObserver->OnDraw(call);
        return 0;
    }
    int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) override {
        if (!drawObserver) return 0;
        DrawCall call = NewCall("DrawRectangle");
        call.x1 = x1;
        call.y1 = y1;
        call.x2 = x2;
        call.y2 = y2;
        call.color = color;
        call.filled = filled;
        drawObserver->OnDraw(call);
        return 0;
    }
    int DrawPlainText(int x, int y, const std::string& cp932, unsigned int color, unsigned int edge) override {
        if (!drawObserver) return 0;
        DrawCall call = NewCall("DrawPlainText");
        call.x1 = x;
        call.y1 = y;
        call.color = color;
        call.edgeColor = edge;
        call.text = cp932;
        drawObserver->OnDraw(call);
        return 0;
    }
    int CreateFont(const char*, int size, int, int, int) override {
        int handle = NextHandle();
        fonts[handle] = size;
        return handle;
    }
    int DeleteFont(int font) override { return fonts.erase(font) ? 0 : -1; }
    int DrawTextWithFont(int x, int y, unsigned int color, int font, const std::string& cp932,
                         unsigned int edge) override {
        if (!fonts.count(font)) return -1;
        if (!drawObserver) return 0;
        DrawCall call = NewCall("DrawFormattedText");
        call.x1 = x;
        call.y1 = y;
        call.color = color;
        call.edgeColor = edge;
        call.image = font;
        call.text = cp932;
        drawObserver->OnDraw(call);
        return 0;
    }

    // No glyphs here: half the font's size for each byte, a full-width
    // character (two bytes) as wide as the size.
    int GetTextWidth(const std::string& cp932, int font) override {
        auto it = fonts.find(font);
        if (it == fonts.end()) return 0;
        return static_cast<int>(cp932.size()) * it->second / 2;
    }

    int LoadImageFile(const char* gamePath) override {
        int w, h;
        if (!ImageSizeFor(gamePath, &w, &h)) return -1;
        int handle = NextHandle();
        images.Add(handle, w, h);
        if (observer) observer->OnImagesLoaded(gamePath, &handle, 1);
        return handle;
    }
    int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) override {
        int fw, fh;
        if (!ImageSizeFor(gamePath, &fw, &fh)) return -1;
        if ((fw || fh) && (xCount * w > fw || yCount * h > fh)) return -1;
        for (int i = 0; i < count; i++) {
            handles[i] = NextHandle();
            images.Add(handles[i], w, h);
        }
        if (observer) observer->OnImagesLoaded(gamePath, handles, count);
        return 0;
    }
    int DeleteImage(int image) override { return Released(images.Erase(image), image); }
    int GetImageSize(int image, int* width, int* height) override {
        const ImageRecord* record = images.Find(image);
        if (!record) return -1;
        *width = record->width;
        *height = record->height;
        return 0;
    }

    int LoadSound(const char* gamePath, int) override {
        if (observer && observer->FailsLoad(gamePath)) return -1;
        int handle = NextHandle();
        sounds.insert(handle);
        if (observer) observer->OnSoundLoaded(gamePath, handle);
        return handle;
    }
    int DeleteSound(int sound) override { return Released(sounds.erase(sound) > 0, sound); }
    int PlaySoundEffect(int sound, int, int) override {
        if (!sounds.count(sound)) return -1;
        if (observer) observer->OnSoundPlayed(sound);
        return 0;
    }
    int SetSoundVolume(int volume, int sound) override {
        if (!sounds.count(sound)) return -1;
        if (observer) observer->OnSoundVolume(sound, volume);
        return 0;
    }
    int PlayMusicFile(const char* gamePath, int) override {
        if (observer && observer->FailsLoad(gamePath)) return -1;
        if (observer) observer->OnMusicPlayed(gamePath);
        musicPlaying = 1;
        return 0;
    }
    int StopMusicFile() override {
        if (observer) observer->OnMusicStopped();
        musicPlaying = 0;
        return 0;
    }
    int IsMusicPlaying() override { return musicPlaying; }

    int IsKeyDown(int scanCode) override {
        return scanCode >= 0 && keyLatch.Read(static_cast<size_t>(scanCode), keys.count(scanCode) != 0) ? 1 : 0;
    }
    int GetMousePosition(int* x, int* y) override {
        *x = mouseX;
        *y = mouseY;
        return 0;
    }
    int GetMouseButtons() override {
        int bits = 0;
        for (size_t bit = 0; bit < 3; ++bit)
            if (buttonLatch.Read(bit, (buttons >> bit) & 1)) bits |= 1 << bit;
        return bits;
    }
    int ClockSeed() override { return static_cast<int>(clock & 0x7fffffffu); }
    int GetTickMs() override {
        uint32_t now = clock;
        clock += static_cast<uint32_t>(autoStep);
        return static_cast<int>(now);
    }
    int WaitMilliseconds(int ms) override {
        if (observer) observer->OnWait(ms);
        if (quit) return -1;
        if (ms > 0) clock += static_cast<uint32_t>(ms);
        return 0;
    }
    // Nobody presses keys here: the wait ends at once, as if a key went down
    // and up again.
    int WaitAnyKey() override {
        if (observer) observer->OnWaitAnyKey();
        return quit ? -1 : 0;
    }
    int OfferFileDownload(const char* gamePath) override {
        if (observer && gamePath) observer->OnFileOffered(gamePath);
        return 0;
    }

    int AskYesNo(const char*, const char*, const char*, const char*) override { return yesNoAnswer; }

    // Control from Headless.h. A button or key going down is a press for the
    // latch, as an event is in the window backend.
    void SetButtons(int bits) {
        for (size_t bit = 0; bit < 3; ++bit) {
            if ((bits >> bit) & 1 && !((buttons >> bit) & 1)) {
                buttonLatch.Down(bit);
                virtualPointer = false;  // a real click takes the pointer back
            }
        }
        buttons = bits;
    }
    void SetMouse(int x, int y) {
        if (x != mouseX || y != mouseY) virtualPointer = false;
        mouseX = x;
        mouseY = y;
    }
    // Down while already down is the keyboard's auto-repeat.
    void SetKey(int scanCode, bool down) {
        if (!down) {
            keys.erase(scanCode);
            return;
        }
        const bool repeat = !keys.insert(scanCode).second;
        if (!repeat && Captured(BoundInput::Key(scanCode))) return;
        if (!repeat && scanCode >= 0) keyLatch.Down(static_cast<size_t>(scanCode));
        NavAction action;
        if (platform::NavActionOfKey(bindings, scanCode, repeat, &action)) navQueue.Push(action);
    }
    void SetPadButton(int pad, PadButton button, bool down) {
        if (down && !pads.HoldsButton(button) && Captured(BoundInput::Pad(button))) return;
        pads.Button(pad, button, down, clock, bindings, navQueue, padKeyLatch, padButtonLatch);
    }
    void SetPadStick(int pad, int x, int y) { pads.Stick(pad, x, y, clock, bindings, navQueue); }
    void RemovePad(int pad) { pads.Remove(pad); }

    uint32_t clock = 0;
    int autoStep = 0;
    int mouseX = 0, mouseY = 0, buttons = 0;
    std::set<int> keys;
    bool active = true;
    bool quit = false;
    int yesNoAnswer = 0;
    ImageTable images;
    std::unordered_set<int> sounds;
    std::unordered_map<int, int> fonts;
    int musicPlaying = 0;

    int YesNoDefault() const { return yesNoDefault; }
    void Drop(const std::string& path) { dropped.push_back(path); }

private:
    platform::HeadlessObserver* observer = nullptr;
    // The observer while logging is on, else nullptr: a draw call tests only this.
    platform::HeadlessObserver* drawObserver = nullptr;
    bool logging = true;

    platform::WindowSetup Setup() const { return platform::WindowSetup{title, logFile, alwaysRun, dropEnabled}; }
    int SetupChanged(int result) {
        if (observer) observer->OnWindowSetup(Setup());
        return result;
    }
    int Released(bool wasLive, int handle) {
        if (!wasLive) return -1;
        if (observer) observer->OnReleased(handle);
        return 0;
    }
    DrawCall NewCall(const char* op) const {
        DrawCall call;
        call.op = op;
        call.blendMode = blendMode;
        call.blendValue = blendValue;
        call.samplingMode = samplingMode;
        return call;
    }
    bool ImageSizeFor(const char* gamePath, int* w, int* h) {
        if (observer) {
            if (observer->FailsLoad(gamePath)) return false;
            if (observer->ImageSizeFor(gamePath, w, h)) return true;
        }
        return SizeOfFile(facade.GameFiles(), pictureSizes, gamePath, w, h);
    }
    PictureSizes pictureSizes;
};

HeadlessBackend& Own(const std::unique_ptr<platform::PlatformImpl>& backend) {
    return static_cast<HeadlessBackend&>(*backend);
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(SystemServices* services)
    : ownServices(services ? nullptr : std::make_unique<SystemServices>()),
      backend(std::make_unique<HeadlessBackend>(this)) {
    Own(backend).SetLogging(false);
    Own(backend).facade.UseServices(services ? *services : *ownServices);
}

HeadlessPlatform::~HeadlessPlatform() = default;

HeadlessPlatform* HeadlessPlatform::Of(Platform& platform) {
    auto* headless = dynamic_cast<HeadlessBackend*>(&platform.Backend());
    return headless ? headless->owner : nullptr;
}

Platform& HeadlessPlatform::GetPlatform() { return Own(backend).facade; }
void HeadlessPlatform::Reset() { Own(backend).ResetAll(); }
void HeadlessPlatform::SetTime(int ms) { Own(backend).clock = static_cast<uint32_t>(ms); }
void HeadlessPlatform::AdvanceTime(int ms) { Own(backend).clock += static_cast<uint32_t>(ms); }
void HeadlessPlatform::SetAutoStep(int msPerRead) { Own(backend).autoStep = msPerRead; }
void HeadlessPlatform::SetMouse(int x, int y) { Own(backend).SetMouse(x, y); }
void HeadlessPlatform::SetButtons(int bits) { Own(backend).SetButtons(bits); }
void HeadlessPlatform::SetKey(int scanCode, bool down) { Own(backend).SetKey(scanCode, down); }
void HeadlessPlatform::SetPadButton(int pad, PadButton button, bool down) {
    Own(backend).SetPadButton(pad, button, down);
}
void HeadlessPlatform::SetPadStick(int pad, int x, int y) { Own(backend).SetPadStick(pad, x, y); }
void HeadlessPlatform::RemovePad(int pad) { Own(backend).RemovePad(pad); }
void HeadlessPlatform::SetWindowActive(bool active) { Own(backend).active = active; }
void HeadlessPlatform::SetQuitRequested(bool quit) { Own(backend).quit = quit; }
void HeadlessPlatform::DropFile(const std::string& path) { Own(backend).Drop(path); }
void HeadlessPlatform::SetYesNoAnswer(int answer) { Own(backend).yesNoAnswer = answer; }
int HeadlessPlatform::YesNoDefault() { return Own(backend).YesNoDefault(); }
void HeadlessPlatform::SetLoggingEnabled(bool on) { Own(backend).SetLogging(on); }
void HeadlessPlatform::SetObserver(platform::HeadlessObserver* observer) { Own(backend).Attach(observer); }
