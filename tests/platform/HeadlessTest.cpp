// The headless backend as tests and tools rely on it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"

namespace {

namespace fs = std::filesystem;

// Drives the headless backend through the game's free calls and checks what comes back. The
// headless:: controls set the clock, input, picture sizes and load failures, and its logs show
// what was drawn and played. The fixture selects the backend, resets it and starts the platform
// before each test, and ends it afterwards. Tests that need real files make a temporary folder and
// step into it, because game paths are relative to the current folder. The last test leaves the
// shared platform and checks that HeadlessPlatform objects keep their state apart from it and from
// each other.
class HeadlessTest : public ::testing::Test {
protected:
    // Reset comes before PlatformInit because tests leave controls as they last set them: the
    // clock test, for one, ends with a quit request still pending. The ASSERT makes a failed start
    // skip the test body.
    void SetUp() override {
        SelectBackend(Backend::Headless);
        headless::Reset();
        ASSERT_EQ(PlatformInit(), 0);
    }
    // The first test has already called PlatformEnd itself, so this call must also cope with a
    // platform that has ended.
    void TearDown() override { PlatformEnd(); }
};

TEST_F(HeadlessTest, HandlesArePositiveDistinctAndHarmlessOnceReleased) {
    headless::SetImageSizeForPath("grp\\a.dat", 30, 20);
    std::set<int> seen;
    for (int i = 0; i < 5; i++) {
        int image = LoadImageFile("grp\\a.dat");
        int sound = LoadSound("sound\\a.wav", 3);
        int font = CreateFontToHandle(nullptr, 14, 2);
        for (int h : {image, sound, font}) {
            EXPECT_GT(h, 0);
            EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " handed out twice";
        }
    }
    // The set is sorted, so this is the lowest handle. It is an image as long as handles rise in
    // the order they are given out, since each round loads its image first.
    int image = *seen.begin();
    EXPECT_EQ(DeleteImage(image), 0);
    EXPECT_EQ(DeleteImage(image), -1);
    EXPECT_EQ(DrawImage(0, 0, image, 1), -1);
    EXPECT_EQ(DeleteImage(-1), -1);
    // Neither a sound's handle nor one never handed out names an image.
    int w = 7, h = 7;
    EXPECT_EQ(DrawImage(0, 0, *seen.rbegin(), 1), -1);
    // The failed query has to write zeros: w and h start at 7, so a call that left them alone
    // would give 14 in the next check.
    EXPECT_EQ(GetImageSize(*seen.rbegin() + 1000, &w, &h), -1);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(DeleteSound(-1), -1);
    EXPECT_EQ(PlaySoundEffect(-1, 1, 1), -1);
    EXPECT_EQ(DeleteFont(-1), -1);
    EXPECT_TRUE(headless::DrawLog().empty()) << "failed draws are not logged";

    // These two are still held when the platform ends, as are four images from the loop above.
    // PlatformEnd must release them all, so the live count below is 0 without a DeleteImage for
    // each.
    int live = LoadImageFile("grp\\a.dat");
    int sound = LoadSound("sound\\a.wav", 3);
    PlatformEnd();
    EXPECT_EQ(DeleteImage(live), -1);
    EXPECT_EQ(DeleteSound(sound), -1);
    EXPECT_EQ(PlaySoundEffect(sound, 1, 1), -1);
    EXPECT_EQ(headless::LiveImageCount(), 0);
}

// Long runs load and release pictures again and again, and the backend's image
// table must find every live one and none of the released ones. Handles far
// apart collide in the table, so the live set is kept old and new at once.
TEST_F(HeadlessTest, ManyLoadsAndReleasesKeepEveryLiveImageAndNoOther) {
    // Each k gives its own size, for example 4 x 7 for k = 3, so a handle that leads to the wrong
    // table entry shows up by its size as well as by its path.
    for (int k = 0; k < 10; ++k) headless::SetImageSizeForPath("grp\\t" + std::to_string(k) + ".dat", k + 1, 2 * k + 1);
    std::map<int, int> model;  // handle -> k
    std::vector<int> released;
    // The fixed seed makes each run do the same loads and releases, so a failure can be repeated.
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        // Below 40 live images it must load, from 400 on it must release, and in between a random
        // draw decides. Once filled, the table therefore stays between 39 and 400 entries while
        // handles keep being used up.
        bool load = model.size() < 40 || (model.size() < 400 && random() % 2 == 0);
        if (load) {
            int k = static_cast<int>(random() % 10);
            int handle = LoadImageFile(("grp\\t" + std::to_string(k) + ".dat").c_str());
            ASSERT_GT(handle, 0);
            model[handle] = k;
        } else {
            // Mostly recent ones go, so some early ones stay alive for the whole run.
            auto it = random() % 4 == 0 ? model.begin() : std::prev(model.end(), 1 + random() % model.size() / 2);
            // The step back from the end is 1 + (random() % size) / 2, so with 40 live images it
            // is 1 to 20 and hits the newer half. If the lowest handle is picked and is below 50,
            // the next one goes in its place. That one exists, because this branch runs only with
            // at least 40 entries.
            if (it == model.begin() && model.begin()->first < 50) ++it;  // the first loads live on
            ASSERT_EQ(DeleteImage(it->first), 0);
            // The handle is copied before the erase, which makes the iterator invalid.
            released.push_back(it->first);
            model.erase(it);
        }
    }
    // The count finds entries that were lost or left behind; the loops after it check which ones
    // they are.
    ASSERT_EQ(headless::LiveImageCount(), static_cast<int>(model.size()));
    for (const auto& [handle, k] : model) {
        int w = 0, h = 0;
        ASSERT_EQ(GetImageSize(handle, &w, &h), 0) << handle;
        EXPECT_EQ(w, k + 1);
        EXPECT_EQ(h, 2 * k + 1);
        EXPECT_EQ(headless::PathOfHandle(handle), "grp\\t" + std::to_string(k) + ".dat");
    }
    // This also fails if the number of a released image was given out again and is live now,
    // because the draw would then succeed.
    for (int handle : released) {
        EXPECT_EQ(DrawImage(0, 0, handle, 1), -1) << handle;
        EXPECT_EQ(headless::PathOfHandle(handle), "");
    }
}

TEST_F(HeadlessTest, DrawLogKeepsPositionsImagesAndTheBlendState) {
    headless::SetImageSizeForPath("grp\\b.dat", 40, 30);
    int image = LoadImageFile("grp\\b.dat");
    // The setters add no log entry of their own. Their values appear in the draws that follow, as
    // they stood at that moment: the first draw keeps mode 1 although mode 0 is set before the
    // second.
    SetBlendMode(1, 300);  // clamped
    SetSamplingMode(1);
    DrawImage(5, 6, image, 1);
    SetBlendMode(0, 0);
    SetSamplingMode(0);
    DrawImageStretched(1, 2, 3, 4, image, 0);
    DrawImageRotated(100, 50, 1.5, 0.25, image, 1, 1);
    DrawRectangle(0, 0, 640, 10, MakeColor(1, 2, 3), 1);
    DrawPlainText(7, 8, "abc", MakeColor(255, 0, 0), MakeColor(0, 0, 1));
    int font = CreateFontToHandle(nullptr, 14, 2);
    DrawFormattedTextWithFont(9, 10, MakeColor(0, 255, 0), font, "%05d", 42);
    PresentFrame();

    const auto& log = headless::DrawLog();
    // Six draws and the present make seven. The ASSERT stops the test here if entries are missing,
    // so the indexes below cannot run past the end.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].op, "DrawImage");
    EXPECT_EQ(log[0].x1, 5);
    EXPECT_EQ(log[0].y1, 6);
    // The far corner of a plain draw comes from the picture's size: 5 + 40 = 45 and 6 + 30 = 36.
    EXPECT_EQ(log[0].x2, 45);
    EXPECT_EQ(log[0].y2, 36);
    EXPECT_EQ(log[0].image, image);
    EXPECT_EQ(log[0].transparent, 1);
    EXPECT_EQ(log[0].blendMode, 1);
    EXPECT_EQ(log[0].blendValue, 255);
    EXPECT_EQ(log[0].samplingMode, 1);
    EXPECT_EQ(log[1].op, "DrawImageStretched");
    EXPECT_EQ(log[1].blendMode, 0);
    // A stretched draw logs the corner it was given, so x2 is 3 and not 1 + 3.
    EXPECT_EQ(log[1].x2, 3);
    EXPECT_EQ(log[2].op, "DrawImageRotated");
    EXPECT_DOUBLE_EQ(log[2].scale, 1.5);
    EXPECT_DOUBLE_EQ(log[2].angle, 0.25);
    EXPECT_EQ(log[2].mirror, 1);
    EXPECT_EQ(log[3].op, "DrawRectangle");
    // Red is the high byte and blue the low one, so MakeColor(1, 2, 3) is 0x010203 and the edge
    // colour MakeColor(0, 0, 1) below is 1.
    EXPECT_EQ(log[3].color, 0x010203u);
    EXPECT_EQ(log[3].filled, 1);
    EXPECT_EQ(log[4].op, "DrawPlainText");
    EXPECT_EQ(log[4].text, "abc");
    EXPECT_EQ(log[4].edgeColor, 1u);
    EXPECT_EQ(log[5].op, "DrawFormattedText");
    EXPECT_EQ(log[5].text, "00042");
    // For text drawn with a font, the image field carries the font's handle.
    EXPECT_EQ(log[5].image, font);
    EXPECT_EQ(log[6].op, "PresentFrame");

    headless::SetLoggingEnabled(false);
    DrawRectangle(0, 0, 1, 1, 0, 1);
    EXPECT_EQ(headless::DrawLog().size(), 7u);
    headless::ClearDrawLog();
    EXPECT_TRUE(headless::DrawLog().empty());
}

TEST_F(HeadlessTest, ClockMovesOnlyWhenWaitingOrAutoStepping) {
    headless::SetTime(1000);
    EXPECT_EQ(GetTickMs(), 1000);
    EXPECT_EQ(GetTickMs(), 1000);
    EXPECT_EQ(WaitMilliseconds(24), 0);
    EXPECT_EQ(GetTickMs(), 1024);
    // A wait of zero or less succeeds and leaves the clock where it is.
    EXPECT_EQ(WaitMilliseconds(-1), 0);
    EXPECT_EQ(WaitMilliseconds(0), 0);
    EXPECT_EQ(GetTickMs(), 1024);
    // The step is added after each read: the first read gives 1024, the second 1025, and the clock
    // then stands at 1026. That is why advancing by 10 below gives 1036.
    headless::SetAutoStep(1);
    EXPECT_EQ(GetTickMs(), 1024);
    EXPECT_EQ(GetTickMs(), 1025);
    headless::SetAutoStep(0);
    headless::AdvanceTime(10);
    EXPECT_EQ(GetTickMs(), 1036);
    // As an unsigned 32-bit count, -5 is 4294967291, and 10 more wraps round to 5.
    headless::SetTime(-5);  // the 32-bit counter near its wrap
    headless::AdvanceTime(10);
    EXPECT_EQ(GetTickMs(), 5);
    headless::SetQuitRequested(true);
    EXPECT_NE(ProcessMessage(), 0);
    EXPECT_EQ(WaitMilliseconds(100), -1);
    EXPECT_EQ(GetTickMs(), 5) << "a quit request ends the wait at once";
}

TEST_F(HeadlessTest, InputFocusDropsAndQuestionComeFromTheTest) {
    headless::SetMouse(320, 200);
    headless::SetButtons(3);
    headless::SetKey(0x13, true);
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(GetMouseButtons(), 3);
    EXPECT_EQ(IsKeyDown(0x13), 1);
    EXPECT_EQ(IsKeyDown(1), 0);
    headless::SetKey(0x13, false);
    EXPECT_EQ(IsKeyDown(0x13), 0);
    EXPECT_EQ(IsWindowActive(), 1);
    headless::SetWindowActive(false);
    EXPECT_EQ(IsWindowActive(), 0);

    std::string path;
    EXPECT_EQ(GetDroppedFilePath(&path), 0);
    headless::DropFile("/tmp/a.rpy");
    headless::DropFile("/tmp/b.rpy");
    EXPECT_EQ(GetDroppedFilePath(&path), 1);
    EXPECT_EQ(path, "/tmp/a.rpy");
    // The second file was never fetched, and clearing drops it too.
    ClearDroppedFiles();
    EXPECT_EQ(GetDroppedFilePath(&path), 0);

    // Without an answer set by the test, the question returns 0, so a test never stops to wait for
    // a person.
    EXPECT_EQ(AskYesNo("?", "Zelm"), 0);
    headless::SetYesNoAnswer(1);
    EXPECT_EQ(AskYesNo("?", "Zelm"), 1);
    EXPECT_EQ(WaitAnyKey(), 0);
    EXPECT_EQ(headless::WaitAnyKeyCount(), 1);

    EXPECT_EQ(IsWindowMode(), 0) << "fullscreen until asked for a window";
    ChangeWindowMode(1);
    EXPECT_EQ(IsWindowMode(), 1);
    SetMainWindowTitle("Zelm replay");
    EXPECT_EQ(headless::WindowTitle(), "Zelm replay");
    // Reset alone, without a new PlatformInit, brings back fullscreen, the title and the active
    // window, all of which were changed above.
    headless::Reset();
    EXPECT_EQ(IsWindowMode(), 0);
    EXPECT_EQ(headless::WindowTitle(), "Zelm");
    EXPECT_EQ(IsWindowActive(), 1);
}

TEST_F(HeadlessTest, PictureSizesComeFromRealFilesRegisteredSizesOrNothing) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("zelm-headless-" + std::to_string(getpid()));
    fs::create_directories(dir / "grp");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    // A PNG under the name .dat: the picture must be recognised by its content, not by its
    // extension.
    IMG_SavePNG(s, "grp/real.dat");
    SDL_FreeSurface(s);
    std::ofstream("grp/junk.dat") << "not a picture";

    int w = 0, h = 0;
    int real = LoadImageFile("grp\\real.dat");
    EXPECT_EQ(GetImageSize(real, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(headless::PathOfHandle(real), "grp\\real.dat");
    EXPECT_EQ(LoadImageFile("grp\\junk.dat"), -1);
    fs::create_directory("grp/folder.dat");
    EXPECT_EQ(LoadImageFile("grp\\folder.dat"), -1);
    // A file that is not there still gives a valid handle, with size 0 x 0, so tests can run
    // without the game's data. A file that exists but holds no picture, like the junk and the
    // folder above, fails with -1.
    int missing = LoadImageFile("grp\\missing.dat");
    EXPECT_GT(missing, 0);
    EXPECT_EQ(GetImageSize(missing, &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(GetImageSize(-1, &w, &h), -1);
    EXPECT_EQ(w, 0);

    int cells[6];
    // Three cells across and two down take 60 x 48 of the 64 x 48 picture. At 30 wide, three cells
    // would need 90, so the second call below is refused.
    EXPECT_EQ(LoadImageDivided("grp\\real.dat", 6, 3, 2, 20, 24, cells), 0);
    EXPECT_EQ(GetImageSize(cells[5], &w, &h), 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(LoadImageDivided("grp\\real.dat", 6, 3, 2, 30, 24, cells), -1) << "wider than the picture";

    // A path registered here fails even though the file exists and loaded a moment ago.
    headless::FailLoadsOf("grp\\real.dat");
    EXPECT_EQ(LoadImageFile("grp\\real.dat"), -1);
    headless::FailLoadsOf("sound\\x.wav");
    EXPECT_EQ(LoadSound("sound\\x.wav", 3), -1);
    // Three matches the calls that succeeded: real.dat, missing.dat and the first divided load,
    // which counts once and not once per cell.
    EXPECT_EQ(headless::LoadCount(), 3);

    // Step out of the folder before it is removed, so the process is not left in a folder that no
    // longer exists.
    fs::current_path(old);
    fs::remove_all(dir);
}

// A bitmap's height below zero means its rows run top-down; the picture is as tall either way.
TEST_F(HeadlessTest, BitmapsStoredEitherWayUpMeasureAsTheWindowLoadsThem) {
    fs::path dir = fs::temp_directory_path() / ("zelm-bmp-" + std::to_string(getpid()));
    fs::create_directories(dir / "grp");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    // Bitmap header fields are little-endian, so the lowest byte goes first on any machine.
    auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (int32_t stored : {3, -3}) {
        SCOPED_TRACE(stored);
        std::vector<uint8_t> bmp = {'B', 'M'};
        put32(bmp, 54 + 36);
        put32(bmp, 0);
        // The pixels start at byte 54, after a file header of 14 bytes and an info header of 40.
        put32(bmp, 54);
        put32(bmp, 40);
        put32(bmp, 4);
        // The cast keeps the two's complement bits: -3 is stored as FD FF FF FF.
        put32(bmp, static_cast<uint32_t>(stored));
        bmp.insert(bmp.end(), {1, 0, 24, 0});  // one plane, 24 bits
        // Six zero fields, the first of which means no compression, fill the header up to exactly
        // 54 bytes, so the resize below adds only the 36 pixel bytes.
        for (int i = 0; i < 6; ++i) put32(bmp, 0);
        bmp.resize(54 + 36, 0x80);  // three rows of four pixels, 12 bytes each
        // Adding 3 gives b6.dat and b0.dat, two separate names without a minus sign.
        const std::string name = "grp/b" + std::to_string(stored + 3) + ".dat";
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        int w = 0, h = 0;
        EXPECT_EQ(GetImageSize(LoadImageFile(("grp\\" + name.substr(4)).c_str()), &w, &h), 0);
        // SDL_image's own loader gives the size to compare with, so the headless measure has to
        // agree with what a window would show.
        SDL_Surface* shown = IMG_Load(name.c_str());
        ASSERT_NE(shown, nullptr) << IMG_GetError();
        EXPECT_EQ(w, shown->w);
        EXPECT_EQ(h, shown->h);
        EXPECT_EQ(h, 3);
        SDL_FreeSurface(shown);
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

// A JPEG's Huffman table holds at most 256 codes; the header read must refuse
// one with more before stb builds it (Debian's stb writes past its table then).
TEST_F(HeadlessTest, JpegHeadersAreMeasuredAndOneWithAnOverfullTableIsNoPicture) {
    using Bytes = std::vector<uint8_t>;
    const Bytes start = {0xFF, 0xD8};
    // A baseline frame header of 11 bytes with one component. Height comes before width, so 00 06
    // 00 08 is 8 wide and 6 high.
    const Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x06, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00};  // 8 x 6
    // Builds a Huffman table segment from the number of codes of each length, 1 to 16 bits; a
    // shorter list is filled up with zeros. The length counts its own 2 bytes, 1 table byte, 16
    // counts and one symbol per code: 257 codes give 276, stored as 01 14.
    auto table = [](std::vector<int> counts) {
        counts.resize(16, 0);
        int codes = 0;
        for (int c : counts) codes += c;
        const int length = 2 + 17 + codes;
        Bytes out = {0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 0x00};
        for (int c : counts) out.push_back(static_cast<uint8_t>(c));
        out.resize(out.size() + static_cast<size_t>(codes), 0);
        return out;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    std::vector<int> full(16, 0);
    // Index 14 stands for 15-bit codes and index 15 for 16-bit ones. Both groups fit easily in the
    // code space, so only the total of 2 + 255 = 257 can be the reason to refuse the table.
    full[14] = 2;  // 257 codes, lengths that still fit in 16 bits
    full[15] = 255;
    // None of these files holds picture data, so a size can only come from the headers. 256 codes
    // must pass and 257 must not, which pins the limit from both sides. The last case puts extra
    // bytes before the markers, so the table has to be found there as well.
    struct Case {
        const char* what;
        Bytes file;
        bool picture;
    } cases[] = {
        {"frame header first", join({start, frame, table({1})}), true},
        {"a table of one code before the frame header", join({start, table({1}), frame}), true},
        {"a table of 256 codes before it",
         join({start, table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255}), frame}), true},
        {"a table of 257 codes before it", join({start, table(full), frame}), false},
        {"a table of 4080 codes before it", join({start, table(std::vector<int>(16, 255)), frame}), false},
        {"the same behind filler bytes", join({{0xFF, 0xFF}, start, {0x00, 0xFF, 0xFF}, table(full), frame}), false},
    };
    fs::path dir = fs::temp_directory_path() / ("zelm-jpeg-" + std::to_string(getpid()));
    fs::create_directories(dir / "grp");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "grp/j" + std::to_string(n++) + ".dat";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        std::string game = path;
        // The file is written under its native name but loaded as the game names it, with
        // backslashes.
        std::replace(game.begin(), game.end(), '/', '\\');
        const int image = LoadImageFile(game.c_str());
        int w = 0, h = 0;
        EXPECT_EQ(image != -1, c.picture);
        if (c.picture) {
            EXPECT_EQ(GetImageSize(image, &w, &h), 0);
            EXPECT_EQ(w, 8);
            EXPECT_EQ(h, 6);
        }
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

// With the data build's size table a picture is never opened: the junk file
// has a size, and the real picture has the table's. A damaged line (a size
// below zero, past any picture's, or no number) counts as no line, and the
// lines after it are read.
TEST_F(HeadlessTest, TheSizeTableIsReadInsteadOfThePictures) {
    fs::path dir = fs::temp_directory_path() / ("zelm-sizes-" + std::to_string(getpid()));
    fs::create_directories(dir / "grp" / "en");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    std::ofstream("grp/junk.dat") << "not a picture";
    // The table uses forward slashes while the loads below use backslashes, so the names must be
    // matched across both forms. The last line ends in CR LF, and the CR must not spoil its height
    // of 8.
    std::ofstream("grp/sizes.txt") << "grp/en/menu.dat 200 60\ngrp/junk.dat 12 34\n"
                                      "grp/negative.dat -5 10\ngrp/huge.dat 2147483647 2\n"
                                      "grp/wider.dat 99999999999 1\ngrp/word.dat wide 3\n"
                                      "grp/long.dat 4 5 6\ngrp/after.dat 7 8\r\n";

    struct Case {
        const char* path;
        int w, h;
    } cases[] = {{"grp\\junk.dat", 12, 34},   {"grp\\en\\menu.dat", 200, 60}, {"grp\\absent.dat", 0, 0},
                 {"grp\\negative.dat", 0, 0}, {"grp\\huge.dat", 0, 0},        {"grp\\wider.dat", 0, 0},
                 {"grp\\word.dat", 0, 0},     {"grp\\long.dat", 0, 0},        {"grp\\after.dat", 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starting at -1 shows that the zeros expected for damaged or absent lines were really
        // written.
        int w = -1, h = -1;
        int image = LoadImageFile(c.path);
        // A picture without a usable line is treated like a missing file: the handle is valid and
        // the size is 0 x 0.
        ASSERT_GT(image, 0);
        EXPECT_EQ(GetImageSize(image, &w, &h), 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST_F(HeadlessTest, SoundLogNamesWhatPlayed) {
    int sound = LoadSound("sound\\se05.wav", 3);
    SetSoundVolume(8600, sound);
    PlaySoundEffect(sound, 1, 1);
    PlayMusicFile("bgm\\tamsi04.mp3", 3);
    EXPECT_EQ(IsMusicPlaying(), 1);
    StopMusicFile();
    EXPECT_EQ(IsMusicPlaying(), 0);
    // Loading leaves no entry. Entries made through a handle carry the path it was loaded from, so
    // the log can be read without knowing handle numbers.
    EXPECT_EQ(headless::SoundLog(), (std::vector<std::string>{"volume 8600 sound\\se05.wav", "play sound\\se05.wav",
                                                              "music bgm\\tamsi04.mp3", "stop"}));
    headless::ClearSoundLog();
    EXPECT_TRUE(headless::SoundLog().empty());
}

// What a replay viewer relies on: a frame run unseen presents nothing and
// keeps the blend state it set, which a draw over the picture can read and
// give back; effects go silent while music plays on.
TEST_F(HeadlessTest, UnseenFramesSilentEffectsAndTheBlendStateRead) {
    headless::SetImageSizeForPath("grp\\a.dat", 30, 20);
    const int image = LoadImageFile("grp\\a.dat");
    const int sound = LoadSound("sound\\se05.wav", 3);
    Platform& platform = CurrentPlatform();

    platform.SuppressSoundEffects(1);
    SetBlendMode(1, 100);
    SetSamplingMode(1);
    PlaySoundEffect(sound, 1, 1);
    PlayMusicFile("bgm\\tamsi04.mp3", 3);
    // Ends the frame without a present: the log stays empty and the present count stays 0, while
    // the blend and sampling modes set above carry over into the next frame.
    EndUnseenFrame();
    EXPECT_TRUE(headless::DrawLog().empty());
    EXPECT_EQ(headless::PresentCount(), 0);
    EXPECT_EQ(headless::SoundLog(), std::vector<std::string>{"music bgm\\tamsi04.mp3"});

    platform.SuppressSoundEffects(0);
    int mode = -1, value = -1;
    EXPECT_EQ(platform.GetBlendMode(&mode, &value), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(value, 100);  // set in the unseen frame
    DrawImage(1, 2, image, 1);
    // Stands for a viewer drawing over the picture: it has read mode 1 and value 100, sets its own
    // state, and puts the old one back before the game draws again.
    platform.SetBlendMode(0, 300);
    platform.GetBlendMode(&mode, &value);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(value, 255);  // clamped as the draws have it
    platform.SetBlendMode(1, 100);
    DrawImage(3, 4, image, 1);
    PlaySoundEffect(sound, 1, 1);
    PresentFrame();
    const auto& log = headless::DrawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].op, "DrawImage");
    EXPECT_EQ(log[0].blendValue, 100);
    EXPECT_EQ(log[1].op, "DrawImage");
    EXPECT_EQ(log[1].blendMode, 1);  // given back
    EXPECT_EQ(log[1].blendValue, 100);
    // The sampling mode was set only in the unseen frame, so it has outlived both that frame and
    // the blend changes.
    EXPECT_EQ(log[1].samplingMode, 1);
    EXPECT_EQ(log[2].op, "PresentFrame");
    EXPECT_EQ(headless::SoundLog().back(), "play sound\\se05.wav");
}

}  // namespace

namespace {

// A platform a tool or a thread holds is its own: its clock, input and
// handles are apart from every other's, on this thread or another; the free
// calls go to the test's platform, and to a held one only while a
// TestPlatform names it.
TEST_F(HeadlessTest, AHeldPlatformIsItsOwnAndTheFreeCallsReachItOnlyWhenNamed) {
    // These values differ from a new platform's zeros, so the checks at the end would notice if a
    // held platform had changed the shared one.
    headless::SetTime(500);
    headless::SetMouse(7, 8);
    Platform& shared = CurrentPlatform();
    {
        HeadlessPlatform outer;
        Platform& own = outer.GetPlatform();
        EXPECT_NE(&own, &shared);
        EXPECT_EQ(&CurrentPlatform(), &shared);
        // Of leads from a Platform back to the HeadlessPlatform that holds it, which gives access
        // to its controls.
        EXPECT_EQ(HeadlessPlatform::Of(own), &outer);
        EXPECT_EQ(own.GetTickMs(), 0);
        outer.SetTime(40);
        outer.SetMouse(3, 4);
        outer.SetKey(0x13, true);
        {
            HeadlessPlatform inner;
            // Declared after inner and so destroyed before it: the free calls are back on the
            // shared platform before the named one is gone.
            TestPlatform named(inner);
            EXPECT_EQ(&CurrentPlatform(), &inner.GetPlatform());
            headless::SetTime(90);  // the free control reaches the named one
            EXPECT_EQ(inner.GetPlatform().GetTickMs(), 90);
            EXPECT_EQ(inner.GetPlatform().IsKeyDown(0x13), 0);
            int x = -1, y = -1;
            inner.GetPlatform().GetMousePosition(&x, &y);
            EXPECT_EQ(x + y, 0);
        }
        EXPECT_EQ(&CurrentPlatform(), &shared);
        EXPECT_EQ(own.GetTickMs(), 40);
        EXPECT_EQ(own.IsKeyDown(0x13), 1);

        // Another thread's platform shares nothing with this one.
        int theirTick = -1, theirKey = -1;
        // The thread writes to locals of this test through references. It is joined at once, so
        // they outlive it and are read only after it has finished.
        std::thread([&] {
            HeadlessPlatform theirs;
            theirs.SetTime(1234);
            theirTick = theirs.GetPlatform().GetTickMs();
            theirKey = theirs.GetPlatform().IsKeyDown(0x13);
        }).join();
        EXPECT_EQ(theirTick, 1234);
        EXPECT_EQ(theirKey, 0);
        EXPECT_EQ(own.GetTickMs(), 40);
        // What it draws is not the shared platform's.
        headless::ClearDrawLog();
        // The shared log was emptied just before, so any entry found in it now would have come
        // from these two calls.
        own.DrawRectangle(0, 0, 1, 1, 0, 1);
        own.PresentFrame();
        EXPECT_TRUE(headless::DrawLog().empty());
    }
    EXPECT_EQ(GetTickMs(), 500);
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(HeadlessPlatform::Of(shared), &CurrentHeadless());
}

}  // namespace
