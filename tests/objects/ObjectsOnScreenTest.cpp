// A button, a turned music selector and a shrunken particle drawn by the real
// SDL renderer (offscreen driver, software renderer), pixels read back.
//
// The exact geometry is checked with solid one-colour pictures written here;
// the game's own pictures (the data build's game/grp) are checked for landing
// inside the rectangles they must fill.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"
#include "objects/Obj_Vanish.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBackground = 0x202040;  // what the screen is cleared to

// A PNG of RGBA pixels (row by row), written with zlib.
void WritePng(const fs::path& path, int w, int h, const std::vector<uint32_t>& rgba) {
    auto be32 = [](std::string& s, uint32_t v) {
        for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) be32(raw, rgba[static_cast<size_t>(y) * w + x]);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::string header;
    be32(header, static_cast<uint32_t>(w));
    be32(header, static_cast<uint32_t>(h));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    std::ofstream(path, std::ios::binary) << out;
}

void WriteSolid(const fs::path& path, int w, int h, uint32_t rgb) {
    WritePng(path, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, (rgb << 8) | 0xff));
}

class ObjectsOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZELM_RENDERER", "software", 1);
        oldDir = fs::current_path();
    }
    void TearDown() override {
        run.cache = nullptr;
        run.input = nullptr;
        run.saveData = nullptr;
        PlatformEnd();
        named.reset();
        run.platform = &CurrentPlatform();
        sdl = nullptr;
        fs::current_path(oldDir);
        if (!scratch.empty()) fs::remove_all(scratch);
    }

    // Brings the SDL backend and the instances the objects use up in dir.
    void StartIn(const fs::path& dir) {
        fs::current_path(dir);
        sdl = std::make_unique<SdlPlatform>();
        named.emplace(sdl->GetPlatform());
        run.platform = &sdl->GetPlatform();
        ChangeWindowMode(1);
        SetLogFileEnabled(0);
        ASSERT_EQ(PlatformInit(), 0);
        run.fatal = FatalError();
        run.saveData = std::make_unique<SaveData>();
        run.input = std::make_unique<InputState>(*run.platform, run.random);
        run.cache = std::make_unique<ResourceCache>(*run.platform, &run.fatal);
        run.input->mouseX = run.input->mouseY = 0;
    }

    void StartWithFixtures() {
        scratch = fs::temp_directory_path() / ("zelm-objects-sdl-" + std::to_string(getpid()));
        fs::create_directories(scratch / "grp");
        WriteSolid(scratch / "grp" / "menu_start.dat", 60, 30, 0xe02020);
        WriteSolid(scratch / "grp" / "menu_start_on.dat", 60, 30, 0x20e020);
        for (int i = 0; i < kMusicChoices; ++i)
            WriteSolid(scratch / "grp" / ("music0" + std::to_string(i) + ".dat"), 40, 40, 0x2020e0 + 0x100000 * i);
        WriteSolid(scratch / "grp" / "vanish_y.dat", 40, 40, 0xf0f020);
        StartIn(scratch);
    }

    void Clear() {
        ClearScreen();
        DrawRectangle(0, 0, 640, 480, MakeColor(0x20, 0x20, 0x40), 1);
    }

    std::vector<uint32_t> Screen(const char* name) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(ReadScreenPixels(&pixels), 0);
        // ZELM_TEST_SHOTS=folder keeps each read-back as a picture to look at.
        if (const char* shots = std::getenv("ZELM_TEST_SHOTS")) {
            std::vector<uint32_t> rgba(pixels.size());
            for (size_t i = 0; i < pixels.size(); ++i) rgba[i] = (pixels[i] << 8) | 0xff;
            WritePng(fs::path(shots) / (std::string(name) + ".png"), 640, 480, rgba);
        }
        return pixels;
    }

    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[y * 640 + x] & 0xffffffu; }

    RunState run{CurrentPlatform()};
    fs::path oldDir, scratch;
    std::unique_ptr<SdlPlatform> sdl;
    std::optional<TestPlatform> named;  // the free calls go to the window's
    int music[kMusicChoices] = {};
};

TEST_F(ObjectsOnScreenTest, ButtonSelectorAndParticleLandOnTheirPixels) {
    StartWithFixtures();
    for (int i = 0; i < kMusicChoices; ++i)
        music[i] = LoadImageFile(("grp\\music0" + std::to_string(i) + ".dat").c_str());

    ImageButton button(run);
    button.Setup(40, 40, "menu_start.dat", "menu_start_on.dat", 1.0);
    MusicSelector selector(run);
    selector.Init(300, 100, music, 2);
    selector.ay = 0;
    selector.angle = M_PI / 4;  // a clear quarter of a right angle
    VanishParticle particle(run);
    particle.Init(run.random, 400, 300, LoadImageFile("grp\\vanish_y.dat"));

    Clear();
    button.Update();
    button.Render(TestCanvas());
    selector.Update();
    selector.Render(TestCanvas());
    const VanishParticle::Pose pose = particle.Advance();
    VanishParticle::Render(TestCanvas(), pose);  // drawn at 0.6: 24 x 24 about (400, 300)
    std::vector<uint32_t> px = Screen("objects_fixtures");

    // Button: 60 x 30 at (40, 40), normal picture.
    EXPECT_EQ(At(px, 40, 40), 0xe02020u);
    EXPECT_EQ(At(px, 99, 69), 0xe02020u);
    EXPECT_EQ(At(px, 100, 55), kBackground);
    EXPECT_EQ(At(px, 70, 70), kBackground);
    EXPECT_EQ(At(px, 39, 55), kBackground);

    // Selector: a 40 x 40 square turned 45 degrees about (320, 120) is a
    // diamond reaching 28 pixels from its centre along the axes.
    const uint32_t choice2 = 0x2020e0 + 0x200000;
    EXPECT_EQ(At(px, 320, 120), choice2);
    EXPECT_EQ(At(px, 320, 120 - 25), choice2);  // beyond the upright square's top edge
    EXPECT_EQ(At(px, 320 + 25, 120), choice2);
    EXPECT_EQ(At(px, 302, 102), kBackground);  // the upright square's corner is cut off
    EXPECT_EQ(At(px, 338, 138), kBackground);

    // Particle: 24 x 24 centred on (400, 300).
    EXPECT_EQ(At(px, 400, 300), 0xf0f020u);
    EXPECT_EQ(At(px, 389, 289), 0xf0f020u);
    EXPECT_EQ(At(px, 410, 310), 0xf0f020u);
    EXPECT_EQ(At(px, 386, 300), kBackground);
    EXPECT_EQ(At(px, 413, 300), kBackground);
    EXPECT_EQ(At(px, 400, 286), kBackground);

    // Hovering the button shows its highlighted picture in the same place.
    run.input->mouseX = 70;
    run.input->mouseY = 50;
    Clear();
    button.Update();
    button.Render(TestCanvas());
    px = Screen("objects_fixtures_hover");
    EXPECT_EQ(At(px, 40, 40), 0x20e020u);
    EXPECT_EQ(At(px, 99, 69), 0x20e020u);
    EXPECT_EQ(At(px, 100, 55), kBackground);
}

// The game's own pictures: everything drawn stays inside the rectangle the
// object must fill, and a good part of that rectangle is covered.
TEST_F(ObjectsOnScreenTest, GamePicturesFillTheirPlaces) {
    const fs::path game = fs::path(ZELM_BUILD_DIR) / "game";
    for (const char* file : {"menu_start.dat", "menu_start_on.dat", "music02.dat", "vanish_y.dat"})
        if (!fs::exists(game / "grp" / file)) GTEST_SKIP() << "no game data at " << game << " (build the data first)";
    StartIn(game);
    for (int i = 0; i < kMusicChoices; ++i)
        music[i] = LoadImageFile(("grp\\music0" + std::to_string(i) + ".dat").c_str());

    struct Box {
        const char* name;
        int x1, y1, x2, y2;  // exclusive right and bottom
    };
    auto check = [&](const std::vector<uint32_t>& px, const Box& box, const Box& allowed) {
        int inside = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (At(px, x, y) == kBackground) continue;
                if (x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2)
                    ++inside;
                else if (x >= allowed.x1 && x < allowed.x2 && y >= allowed.y1 && y < allowed.y2)
                    continue;  // drawn by this object, outside its core box (a turned corner)
                else
                    ++outside;
            }
        const int area = (box.x2 - box.x1) * (box.y2 - box.y1);
        EXPECT_GT(inside, area / 5) << box.name;
        EXPECT_EQ(outside, 0) << box.name;
    };

    ImageButton button(run);
    button.Setup(55, 165, "menu_start.dat", "menu_start_on.dat", 1.0);
    const int bw = button.GetWidth(), bh = button.GetHeight();
    ASSERT_GT(bw, 0);
    Clear();
    button.Update();
    button.Render(TestCanvas());
    Box buttonBox{"button", 55, 165, 55 + bw, 165 + bh};
    check(Screen("objects_game_button"), buttonBox, buttonBox);

    MusicSelector selector(run);
    selector.Init(110, 300, music, 2);
    selector.ay = 0;
    selector.angle = 0.25;
    const int sw = selector.GetWidth(), sh = selector.GetHeight();
    ASSERT_GT(sw, 0);
    Clear();
    selector.Update();
    selector.Render(TestCanvas());
    // Turned by 0.25 rad the picture stays within its circumscribed circle.
    const int cx = 110 + sw / 2, cy = 300 + sh / 2;
    const int r = static_cast<int>(std::ceil(std::hypot(sw / 2.0, sh / 2.0))) + 1;
    Box core{"selector", cx - sw / 4, cy - sh / 4, cx + sw / 4, cy + sh / 4};
    const std::vector<uint32_t> turned = Screen("objects_game_selector");
    check(turned, core, Box{"", cx - r, cy - r, cx + r, cy + r});
    // The same picture upright differs from the turned one.
    selector.angle = 0.0;
    Clear();
    selector.Update();
    selector.Render(TestCanvas());
    const std::vector<uint32_t> upright = Screen("objects_game_selector_upright");
    int differing = 0;
    for (size_t i = 0; i < upright.size(); ++i) differing += (upright[i] & 0xffffffu) != (turned[i] & 0xffffffu);
    EXPECT_GT(differing, sw * sh / 20);

    VanishParticle particle(run);
    int image = LoadImageFile("grp\\vanish_y.dat");
    int pw = 0, ph = 0;
    GetImageSize(image, &pw, &ph);
    particle.Init(run.random, 400, 300, image);
    Clear();
    const VanishParticle::Pose pose = particle.Advance();
    VanishParticle::Render(TestCanvas(), pose);
    const int hw = static_cast<int>(pw * 0.6 / 2), hh = static_cast<int>(ph * 0.6 / 2);
    Box particleBox{"particle", 400 - hw - 1, 300 - hh - 1, 400 + hw + 1, 300 + hh + 1};
    check(Screen("objects_game_particle"), particleBox, particleBox);
}

}  // namespace
