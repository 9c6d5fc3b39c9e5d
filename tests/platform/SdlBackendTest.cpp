// The SDL backend on a real renderer: SDL's offscreen video driver with the
// software renderer, the dummy audio driver; pixels read back.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Language.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/sdl/SdlPlatform.h"
#include "support/TempWorkDir.h"

namespace {

namespace fs = std::filesystem;

uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * 640 + x] & 0xffffffu; }

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xff); }

// A picture with a transparent left half and an opaque green right half,
// and a 4 x 2 sheet of coloured 8 x 8 cells.
void WritePictures(const fs::path& dir) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 0));
    SDL_Rect right{10, 0, 10, 10};
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    IMG_SavePNG(s, (dir / "half.dat").c_str());
    SDL_FreeSurface(s);

    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 8; i++) {
        SDL_Rect cell{(i % 4) * 8, (i / 4) * 8, 8, 8};
        SDL_FillRect(sheet, &cell, SDL_MapRGBA(sheet->format, static_cast<Uint8>(i * 30), 0, 0, 255));
    }
    SDL_SaveBMP(sheet, (dir / "sheet.png").c_str());  // BMP data under another name
    SDL_FreeSurface(sheet);
    std::ofstream(dir / "notapicture.dat") << "hello";
}

// A one-second 8-bit mono WAV of silence.
void WriteWav(const fs::path& path) {
    std::vector<unsigned char> data(8000, 128);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    u32(36 + static_cast<uint32_t>(data.size()));
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out << "data";
    u32(static_cast<uint32_t>(data.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A short MIDI tune: one note held two seconds.
void WriteMidi(const fs::path& path) {
    const unsigned char bytes[] = {
        'M',  'T',  'h',  'd',  0,   0, 0, 6, 0,  0,    0,    1,  0,
        96,   'M',  'T',  'r',  'k', 0, 0, 0, 13, 0x00, 0x90, 60, 100,  // note on
        0x83, 0x60, 0x80, 60,   0,                                      // 480 ticks later: note off
        0x00, 0xff, 0x2f, 0x00,                                         // end of track
    };
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZELM_RENDERER", "software", 1);
        fs::create_directories(dir / "grp");
        fs::create_directories(dir / "sound");
        WritePictures(dir / "grp");
        sdl = std::make_unique<SdlPlatform>();
        named.emplace(sdl->GetPlatform());
        ChangeWindowMode(1);
        SetLogFileEnabled(0);
        ASSERT_EQ(PlatformInit(), 0);
    }
    void TearDown() override {
        PlatformEnd();
        named.reset();
        sdl.reset();
    }
    std::vector<uint32_t> Screen() {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(ReadScreenPixels(&pixels), 0);
        // ZELM_TEST_SHOTS=folder keeps a picture of each read-back to look at.
        if (const char* shots = std::getenv("ZELM_TEST_SHOTS")) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 640, 480, 32, 640 * 4, SDL_PIXELFORMAT_ARGB8888);
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            IMG_SavePNG(s, (fs::path(shots) / (name + ".png")).c_str());
            SDL_FreeSurface(s);
        }
        return pixels;
    }
    TempWorkDir workDir{"zelm-sdl"};
    const fs::path& dir = workDir.Path();
    std::unique_ptr<SdlPlatform> sdl;
    std::optional<TestPlatform> named;  // the free calls go to the window's
};

TEST_F(SdlBackendTest, RectanglesFillWithExclusiveCornersAndBlend) {
    ClearScreen();
    DrawRectangle(10, 10, 20, 20, MakeColor(255, 0, 0), 1);
    DrawRectangle(50, 40, 30, 30, MakeColor(0, 0, 255), 1);  // corners in either order
    SetBlendMode(1, 128);
    DrawRectangle(0, 100, 10, 110, MakeColor(255, 255, 255), 1);
    SetBlendMode(0, 0);
    auto px = Screen();
    EXPECT_EQ(PixelAt(px, 10, 10), 0xff0000u);
    EXPECT_EQ(PixelAt(px, 19, 19), 0xff0000u);
    EXPECT_EQ(PixelAt(px, 20, 20), 0u);
    EXPECT_EQ(PixelAt(px, 30, 30), 0x0000ffu);
    EXPECT_EQ(PixelAt(px, 49, 39), 0x0000ffu);
    EXPECT_EQ(PixelAt(px, 50, 40), 0u);
    int grey = Channel(PixelAt(px, 5, 105), 0);
    EXPECT_NEAR(grey, 128, 2);
}

TEST_F(SdlBackendTest, PicturesLoadByContentAndDrawWithTheirAlpha) {
    int half = LoadImageFile("grp\\half.dat");
    ASSERT_GT(half, 0);
    int w = 0, h = 0;
    EXPECT_EQ(GetImageSize(half, &w, &h), 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(LoadImageFile("grp\\notapicture.dat"), -1);
    EXPECT_EQ(LoadImageFile("grp\\missing.dat"), -1);

    ClearScreen();
    DrawRectangle(0, 0, 640, 480, MakeColor(0, 0, 255), 1);
    DrawImage(100, 100, half, 1);
    DrawImageStretched(200, 100, 240, 120, half, 1);
    SetBlendMode(1, 128);
    DrawImage(300, 100, half, 1);
    SetBlendMode(0, 0);
    auto px = Screen();
    EXPECT_EQ(PixelAt(px, 102, 102), 0x0000ffu) << "transparent half shows the background";
    EXPECT_EQ(PixelAt(px, 115, 105), 0x00ff00u);
    EXPECT_EQ(PixelAt(px, 235, 115), 0x00ff00u) << "stretched to twice the size";
    EXPECT_EQ(PixelAt(px, 219, 115), 0x0000ffu);
    uint32_t mixed = PixelAt(px, 315, 105);
    EXPECT_NEAR(Channel(mixed, 8), 128, 3);
    EXPECT_NEAR(Channel(mixed, 0), 127, 3);
}

TEST_F(SdlBackendTest, RotatedDrawTurnsClockwiseAboutTheCentre) {
    int half = LoadImageFile("grp\\half.dat");
    ASSERT_GT(half, 0);
    ClearScreen();
    // A quarter turn clockwise puts the opaque right half below the centre.
    DrawImageRotated(320, 240, 2.0, M_PI / 2, half, 1, 0);
    auto px = Screen();
    EXPECT_EQ(PixelAt(px, 320, 255), 0x00ff00u);
    EXPECT_EQ(PixelAt(px, 320, 225), 0u);
    ClearScreen();
    DrawImageRotated(320, 240, 1.0, 0.0, half, 1, 1);  // mirrored: green on the left
    px = Screen();
    EXPECT_EQ(PixelAt(px, 315, 240), 0x00ff00u);
    EXPECT_EQ(PixelAt(px, 325, 240), 0u);
}

TEST_F(SdlBackendTest, DividedPicturesCutLeftToRightThenDown) {
    int cells[8];
    ASSERT_EQ(LoadImageDivided("grp\\sheet.png", 8, 4, 2, 8, 8, cells), 0);
    for (int i = 0; i < 8; i++) EXPECT_GT(cells[i], 0);
    int tooMany[8];
    EXPECT_EQ(LoadImageDivided("grp\\sheet.png", 8, 4, 2, 9, 8, tooMany), -1);
    ClearScreen();
    for (int i = 0; i < 8; i++) DrawImage(i * 10, 0, cells[i], 0);
    auto px = Screen();
    for (int i = 0; i < 8; i++) EXPECT_EQ(PixelAt(px, i * 10 + 4, 4), static_cast<uint32_t>(i * 30) << 16) << i;
    // Releasing one cell leaves the others drawable.
    EXPECT_EQ(DeleteImage(cells[0]), 0);
    EXPECT_EQ(DrawImage(0, 0, cells[1], 0), 0);
    EXPECT_EQ(DrawImage(0, 0, cells[0], 0), -1);
}

TEST_F(SdlBackendTest, TextDrawsJapaneseInItsColour) {
    ClearScreen();
    std::string text = Utf8ToCp932("読み込みに失敗しました①");
    EXPECT_EQ(DrawPlainText(0, 0, text.c_str(), MakeColor(255, 0, 0), 0), 0);
    int font = CreateFontToHandle(nullptr, 14, 2, 0, -1, -1, 0, -1, -1);
    ASSERT_GT(font, 0);
    EXPECT_EQ(DrawFormattedTextWithFont(0, 100, MakeColor(0, 255, 0), font, "%d %s", 12345, "pts"), 0);
    auto px = Screen();
    int red = 0, redRight = 0, green = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 640; x++)
            if (Channel(PixelAt(px, x, y), 16) > 150 && (PixelAt(px, x, y) & 0xffffu) == 0) {
                red++;
                if (x >= 176) redRight++;
            }
    for (int y = 100; y < 124; y++)
        for (int x = 0; x < 200; x++)
            if (Channel(PixelAt(px, x, y), 8) > 200 && Channel(PixelAt(px, x, y), 16) == 0) green++;
    EXPECT_GT(red, 200) << "the message is drawn";
    EXPECT_GT(redRight, 0) << "all twelve characters are drawn, not stopped at the circled digit";
    EXPECT_GT(green, 50);
    EXPECT_EQ(DeleteFont(font), 0);
    EXPECT_EQ(DrawFormattedTextWithFont(0, 100, 0, font, "x"), -1);
}

// Every language but Japanese is drawn in the proportional face, by the fonts
// made before the switch as well (their handles stay).
TEST_F(SdlBackendTest, OtherLanguagesTakeTheProportionalFace) {
    // An empty catalogue is enough for the language to be there.
    fs::create_directories(dir / "dat" / "en");
    const uint32_t mo[7] = {0x950412deu, 0, 0, 28, 28, 0, 28};
    std::ofstream(dir / "dat" / "en" / "zelm.mo", std::ios::binary).write(reinterpret_cast<const char*>(mo), sizeof mo);
    const int made = CreateFontToHandle(nullptr, 20, 2, 0, -1, -1, 0, -1, -1);
    ASSERT_GT(made, 0);
    auto narrowOverWide = [made] {
        return static_cast<double>(GetTextWidth("iiiiiiii", made)) / GetTextWidth("MMMMMMMM", made);
    };
    ASSERT_EQ(SetLanguage("en"), "en");
    EXPECT_LT(narrowOverWide(), 0.6) << "English in a face of one width";
    ClearScreen();
    EXPECT_EQ(DrawTextWithFont(0, 0, "Play in fullscreen?", MakeColor(255, 255, 255), made, 0), 0);
    EXPECT_EQ(DrawPlainText(0, 40, "Yes", MakeColor(255, 255, 255), 0), 0);
    int lit = 0;
    for (uint32_t p : Screen()) lit += (p & 0xffffffu) != 0;
    EXPECT_GT(lit, 100) << "the English face draws";
    SetLanguage("ja");
}

TEST_F(SdlBackendTest, SoundsOverlapUpToTheirBuffersAndMusicGoesByContent) {
    WriteWav(dir / "sound" / "beep.wav");
    WriteMidi(dir / "tune.dat");
    int sound = LoadSound("sound\\beep.wav", 3);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(LoadSound("sound\\missing.wav", 3), -1);
    EXPECT_EQ(SetSoundVolume(8600, sound), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(PlaySoundEffect(sound, 1, 1), 0);
    SDL_Delay(20);
    // Channels playing at once: a fourth start cut the oldest.
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_EQ(PlayMusicFile("tune.dat", 3), 0);
    EXPECT_EQ(IsMusicPlaying(), 1);
    EXPECT_EQ(StopMusicFile(), 0);
    EXPECT_EQ(IsMusicPlaying(), 0);
    EXPECT_EQ(PlayMusicFile("missing.mp3", 3), -1);
    EXPECT_EQ(DeleteSound(sound), 0);
    EXPECT_EQ(PlaySoundEffect(sound, 1, 1), -1);
}

TEST_F(SdlBackendTest, HandlesStayHarmlessAfterTheEnd) {
    int half = LoadImageFile("grp\\half.dat");
    WriteWav(dir / "sound" / "beep.wav");
    int sound = LoadSound("sound\\beep.wav", 3);
    ASSERT_GT(half, 0);
    ASSERT_GT(sound, 0);
    PlatformEnd();
    EXPECT_EQ(DeleteImage(half), -1);
    EXPECT_EQ(DeleteSound(sound), -1);
    EXPECT_EQ(DrawImage(0, 0, half, 1), -1);
    EXPECT_EQ(PlaySoundEffect(sound, 1, 1), -1);
    EXPECT_EQ(DeleteImage(-1), -1);
    EXPECT_EQ(PlatformEnd(), 0);
}

TEST_F(SdlBackendTest, WindowOpensWithTheMouseInGameCoordinates) {
    EXPECT_EQ(IsWindowMode(), 1);
    int x = -1, y = -1;
    EXPECT_EQ(GetMousePosition(&x, &y), 0);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(ProcessMessage(), 0);
    int before = GetTickMs();
    EXPECT_EQ(WaitMilliseconds(5), 0);
    EXPECT_GE(GetTickMs() - before, 5);
    EXPECT_EQ(WaitMilliseconds(-1), 0);
}

// Pushed events change no held state, as when down and up are pumped together.
// A close request in 10 s: a wait that misses what it waits for fails instead of hanging.
SDL_TimerID CloseLater() {
    auto close = [](Uint32, void*) -> Uint32 {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        return 0;
    };
    return SDL_AddTimer(10000, close, nullptr);
}

void PushPress(Uint32 type, Uint8 button, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else {
        e.key.keysym.scancode = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

TEST_F(SdlBackendTest, TapsBetweenTwoLooksReadAsDownForOneFrame) {
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        PushPress(SDL_MOUSEBUTTONDOWN, button, SDL_SCANCODE_UNKNOWN);
        PushPress(SDL_MOUSEBUTTONUP, button, SDL_SCANCODE_UNKNOWN);
    }
    PushPress(SDL_KEYDOWN, 0, SDL_SCANCODE_P);
    PushPress(SDL_KEYUP, 0, SDL_SCANCODE_P);
    ASSERT_EQ(ProcessMessage(), 0);
    PresentFrame();
    EXPECT_EQ(GetMouseButtons(), 3);
    EXPECT_EQ(IsKeyDown(0x19), 1);
    EXPECT_EQ(IsKeyDown(0x13), 0);
    PresentFrame();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(IsKeyDown(0x19), 0);
}

// The fatal-error screen's wait: a tap from another thread ends it. A close
// request later on ends it too, so a missed tap fails instead of hanging.
TEST_F(SdlBackendTest, WaitAnyKeyEndsOnATap) {
    auto tap = [](Uint32, void*) -> Uint32 {
        PushPress(SDL_KEYDOWN, 0, SDL_SCANCODE_SPACE);
        PushPress(SDL_KEYUP, 0, SDL_SCANCODE_SPACE);
        return 0;
    };
    SDL_AddTimer(50, tap, nullptr);
    SDL_TimerID fallback = CloseLater();
    EXPECT_EQ(WaitAnyKey(), 0) << "the tap was missed";
    SDL_RemoveTimer(fallback);
}

TEST_F(SdlBackendTest, QuitSignalsAreCloseRequests) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal puts its default action back once it came: a fresh platform for each.
        PlatformEnd();
        named.reset();
        sdl.reset();
        sdl = std::make_unique<SdlPlatform>();
        named.emplace(sdl->GetPlatform());
        ChangeWindowMode(1);
        SetLogFileEnabled(0);
        ASSERT_EQ(PlatformInit(), 0);
        EXPECT_EQ(ProcessMessage(), 0);
        raise(number);
        EXPECT_NE(ProcessMessage(), 0) << strsignal(number);
        EXPECT_EQ(WaitMilliseconds(10), -1) << strsignal(number);
    }
}

}  // namespace

namespace {

// A loud 1 kHz square wave, 16-bit stereo at 48000 Hz: the mixer takes it as it is, unresampled.
void WriteTone(const fs::path& path) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 4800; i++) {
        const int16_t v = (i / 24) % 2 ? 20000 : -20000;
        samples.push_back(v);
        samples.push_back(v);
    }
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

}  // namespace

// Offscreen, for videos: no display needed, the picture read back, and the
// mixer run only as far as RunSound lets it, every sample into the sink: a
// sound started between two RunSound calls begins on the first sample after
// them. The disk driver wins over $SDL_AUDIODRIVER, which would pace the
// mixer by the clock.
TEST(SdlOffscreenTest, DrawsWithoutADisplayAndMixesInStepWithTheFrames) {
    TempWorkDir workDir("zelm-offscreen");
    const fs::path& dir = workDir.Path();
    fs::create_directories(dir / "sound");
    WriteTone(dir / "sound" / "tone.wav");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<float> kept;
    {
        SdlPlatform sdl(
            [&](const float* samples, int frames) { kept.insert(kept.end(), samples, samples + 2 * frames); });
        TestPlatform named(sdl.GetPlatform());
        SetLogFileEnabled(0);
        ASSERT_EQ(PlatformInit(), 0);
        ClearScreen();
        DrawRectangle(10, 20, 30, 40, MakeColor(255, 0, 0), 1);
        PresentFrame();
        std::vector<uint32_t> pixels;
        ASSERT_EQ(ReadScreenPixels(&pixels), 0);
        EXPECT_EQ(PixelAt(pixels, 10, 20), 0xff0000u);
        EXPECT_EQ(PixelAt(pixels, 29, 39), 0xff0000u);
        EXPECT_EQ(PixelAt(pixels, 30, 40), 0u);

        const int tone = LoadSound("sound\\tone.wav", 3);
        ASSERT_GT(tone, 0);
        ASSERT_TRUE(sdl.RunSound(1200));
        EXPECT_EQ(PlaySoundEffect(tone, 1, 1), 0);
        EXPECT_EQ(IsMusicPlaying(), 0);  // a mixer call while the mixer waits
        ASSERT_TRUE(sdl.RunSound(1200));
        ASSERT_TRUE(sdl.RunSound(240));
        EXPECT_EQ(PlatformEnd(), 0);
    }
    ASSERT_EQ(kept.size(), 2u * (1200 + 1200 + 240));
    const auto firstSound = std::find_if(kept.begin(), kept.end(), [](float s) { return s != 0.0f; });
    EXPECT_EQ(firstSound - kept.begin(), 2 * 1200) << "the tone did not start on the second frame's first sample";
    EXPECT_GT(std::fabs(kept[2 * 1200]), 0.2f);
}

void PushKey(SDL_Scancode key, Uint8 repeat, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Key-down events steer through the key table (only the arrows on repeats);
// Alt+Enter is the window's and neither steers nor reaches the game as Enter.
// A pointer placed by steering holds until the mouse really moves.
TEST_F(SdlBackendTest, KeysSteerButAltEnterDoesNotAndTheMouseTakesThePointerBack) {
    PushKey(SDL_SCANCODE_RIGHT, 0, 0);
    PushKey(SDL_SCANCODE_RIGHT, 1, 0);
    PushKey(SDL_SCANCODE_X, 0, 0);
    PushKey(SDL_SCANCODE_X, 1, 0);
    PushKey(SDL_SCANCODE_SPACE, 0, 0);
    PushKey(SDL_SCANCODE_RETURN, 0, KMOD_LALT);
    PushKey(SDL_SCANCODE_W, 0, KMOD_LCTRL);
    ASSERT_EQ(ProcessMessage(), 0);
    const std::vector<NavAction> expected = {NavAction::Right, NavAction::Right, NavAction::TurnRight,
                                             NavAction::Confirm};
    EXPECT_EQ(TakeNavActions(), expected);
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x1C), 0) << "Alt+Enter reached the game as Enter";
    EXPECT_TRUE(TakeNavActions().empty());

    SetVirtualPointer(100, 200);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;  // a window appearing under the mouse: no motion
    SDL_PushEvent(&motion);
    ProcessMessage();
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    motion.motion.xrel = 3;
    SDL_PushEvent(&motion);
    ProcessMessage();
    EXPECT_EQ(HasVirtualPointer(), 0);
}

// The backend applies the player's bindings itself: a rebound mute key mutes
// and M is a plain key again, a rebound turn steers where X no longer does;
// while a press is captured for a new binding, keys neither steer nor mute.
TEST_F(SdlBackendTest, TheWindowsKeysAndSteeringFollowTheBindingsAndACaptureTakesThemAll) {
    Bindings bindings;
    ASSERT_TRUE(bindings.Bind(Action::Mute, BoundInput::Key(0x31)).Done());           // N
    ASSERT_TRUE(bindings.Bind(Action::TurnClockwise, BoundInput::Key(0x10)).Done());  // Q
    SetBindings(bindings);
    const int muted = GetPlayerOptions().muted;
    PushKey(SDL_SCANCODE_M, 0, 0);
    PushKey(SDL_SCANCODE_X, 0, 0);
    PushKey(SDL_SCANCODE_Q, 0, 0);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(GetPlayerOptions().muted, muted) << "M mutes no more";
    PresentFrame();  // the press shows in the next sample
    EXPECT_EQ(IsKeyDown(0x32), 1) << "M reaches the game as a key";
    EXPECT_EQ(TakeNavActions(), std::vector<NavAction>{NavAction::TurnRight}) << "Q turns, X does not";
    PushKey(SDL_SCANCODE_N, 0, 0);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_NE(GetPlayerOptions().muted, muted) << "N mutes";

    CaptureInput(1);
    PushKey(SDL_SCANCODE_N, 0, 0);
    PushKey(SDL_SCANCODE_Q, 0, 0);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_NE(GetPlayerOptions().muted, muted) << "a captured N mutes nothing";
    EXPECT_TRUE(TakeNavActions().empty());
    BoundInput input;
    ASSERT_EQ(TakeCapturedInput(&input), 1);
    EXPECT_EQ(input, BoundInput::Key(0x31));
    ASSERT_EQ(TakeCapturedInput(&input), 1);
    EXPECT_EQ(input, BoundInput::Key(0x10));
    CaptureInput(0);
    SetBindings(Bindings());
}

// A virtual pad that SDL takes for a game controller; its device index.
int AttachTestPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Zelm test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// A pad plugged in while the game runs (SDL's virtual joystick, which SDL
// maps as a game controller), pressed and unplugged: the events go through
// the backend's pad path. A steers as Z does and holds Z, the d-pad and the
// stick steer as the arrows, Start holds P; unplugged, it lets go of all.
TEST_F(SdlBackendTest, APadPluggedInSteersItsButtonsCountAsKeysAndUnpluggedLetsGo) {
    // The offscreen window never has the focus, and SDL keeps a pad's events from a window without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int device = AttachTestPad();
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_EQ(SDL_IsGameController(device), SDL_TRUE);
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(ProcessMessage(), 0);  // the pad arrives

    auto press = [&](int button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
        ProcessMessage();
    };
    press(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(TakeNavActions(), std::vector<NavAction>{NavAction::TurnLeft});
    EXPECT_EQ(IsKeyDown(0x2C), 1);
    press(SDL_CONTROLLER_BUTTON_A, false);
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x2C), 0);

    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 5000);  // inside the dead zone
    ProcessMessage();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    ProcessMessage();
    const std::vector<NavAction> moves = {NavAction::Down, NavAction::Left};
    EXPECT_EQ(TakeNavActions(), moves);

    press(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(IsKeyDown(0x19), 1);
    EXPECT_TRUE(TakeNavActions().empty()) << "Start pauses; it does not steer";
    press(SDL_CONTROLLER_BUTTON_START, false);

    // A pad button ends the fatal-error screen's wait as a key does.
    auto tapA = [](Uint32, void* pad) -> Uint32 {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.which = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(pad));
            e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
            SDL_PushEvent(&e);
        }
        return 0;
    };
    SDL_AddTimer(50, tapA, joystick);
    SDL_TimerID fallback = CloseLater();
    EXPECT_EQ(WaitAnyKey(), 0) << "the pad's press was missed";
    SDL_RemoveTimer(fallback);
    TakeNavActions();

    press(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(IsKeyDown(0x19), 1);
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    ProcessMessage();
    PresentFrame();
    EXPECT_EQ(IsKeyDown(0x19), 0) << "an unplugged pad still holds Start";
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

// The pads' own mappings: SDL reads the file SDL_GAMECONTROLLERCONFIG_FILE
// names when the backend starts its pads. (A virtual pad keeps SDL's mapping
// for it whatever the file says, so the mapping is looked up by its id.)
TEST_F(SdlBackendTest, APadMappingFileIsRead) {
    const char* guid = "03000000aa5a0000b0b0000000000000";
    PlatformEnd();
    std::ofstream(dir / "pads.txt") << guid << ",Zelm file pad,a:b1,b:b0,platform:Linux,\n";
    setenv("SDL_GAMECONTROLLERCONFIG_FILE", (dir / "pads.txt").c_str(), 1);
    const int started = PlatformInit();
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    ASSERT_EQ(started, 0);
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    ASSERT_NE(mapping, nullptr) << "the file was not read";
    EXPECT_NE(std::strstr(mapping, "Zelm file pad,a:b1,b:b0"), nullptr) << mapping;
    SDL_free(mapping);
}
