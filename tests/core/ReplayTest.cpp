// Replays: recording, saving, the file checked by a peer (gzip -dc), playback,
// tolerant reading and refused input.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <zlib.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/LittleEndian.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// Drives the run's input object through recording, saving and playback with a scripted mouse and
// clock, and checks the replay file byte by byte. Recording tests go from StartRecording through
// LiveFrame calls to SaveReplay, then have the system's gzip unpack the result. Playback tests
// build files by hand, from a 77-byte header and 12-byte records, and feed good, odd and broken
// ones to OpenReplay. The run, the random generator and the headless clock, mouse and window title
// are shared state, so TestServices is set up before any of them is touched. Frame is the common
// form in which live input, stored records and played-back input are compared.
struct Frame {
    int frameNumber, x, y, left, right, stall;
};

// Builds a header without the game's own writer: tag at 0, seed at 5, time stamp at 9, ending flag
// at 29, slowdown rate at 41, version at 49, score, chain and level at 61, 65 and 69, checksum at
// 73. Bytes that are not set stay zero. Texts are cut to 20 and 12 bytes, and one that fills its
// field has no closing zero.
Bytes HeaderBytes(int seed, const std::string& stamp, double rate, const std::string& version, int score, int chain,
                  int level, int endingOne) {
    Bytes h(77, 0);
    std::memcpy(h.data(), "ZELM", 4);
    Put32(h, 5, seed);
    std::memcpy(h.data() + 9, stamp.data(), std::min<size_t>(stamp.size(), 20));
    h[29] = static_cast<unsigned char>(endingOne);
    PutDouble(h, 41, rate);
    std::memcpy(h.data() + 49, version.data(), std::min<size_t>(version.size(), 12));
    Put32(h, 61, score);
    Put32(h, 65, chain);
    Put32(h, 69, level);
    // The checksum's own four bytes are still zero here, so adding up the whole buffer gives the
    // sum of the first 73 bytes.
    uint32_t sum = 0;
    for (unsigned char c : h) sum += c;
    Put32(h, 73, static_cast<int32_t>(sum));
    return h;
}

// Adds one 12-byte record: frame number in 4 bytes, x and y in 2 each, one byte for each button,
// stall in 2. The 16-bit fields are signed, so values such as -30 or -30000 survive the trip. The
// old size is taken before the buffer grows, as it is where the record starts.
void AppendFrame(Bytes& b, const Frame& f) {
    size_t at = b.size();
    b.resize(at + 12);
    Put32(b, at, f.frameNumber);
    Put16(b, at + 4, static_cast<int16_t>(f.x));
    Put16(b, at + 6, static_cast<int16_t>(f.y));
    b[at + 8] = static_cast<unsigned char>(f.left);
    b[at + 9] = static_cast<unsigned char>(f.right);
    Put16(b, at + 10, static_cast<int16_t>(f.stall));
}

// A failed ASSERT leaves only this helper, and the calling test runs on with the failure noted.
// The result of gzclose is checked as well, because buffered data and the gzip trailer are written
// there.
void WriteGzip(const std::string& path, const Bytes& content) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!content.empty()) {
        ASSERT_EQ(gzwrite(f, content.data(), static_cast<unsigned>(content.size())), int(content.size()));
    }
    ASSERT_EQ(gzclose(f), Z_OK);
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Decompressed by the system's gzip, not by our reader.
Bytes GunzipWithSystemTool(const std::string& path) {
    // gzip checks the stream's checksum and length itself and ends with an error status if they
    // are wrong, which the check on the command reports. The plain copy is removed again once it
    // has been read.
    std::string out = path + ".plain";
    std::string command = "gzip -dc '" + path + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Bytes b = ReadAll(out);
    fs::remove(out);
    return b;
}

// A missing folder gives an empty list, where directory_iterator would throw. Going by the
// extension keeps ReplayData.tmp out of the count.
std::vector<fs::path> ReplayFiles(const TestServices& services) {
    std::vector<fs::path> files;
    if (!fs::exists(services.Dir() / "Replay")) return files;
    for (auto& e : fs::directory_iterator(services.Dir() / "Replay"))
        if (e.path().extension() == ".rpy") files.push_back(e.path());
    return files;
}

// One live frame: set the scripted input, advance the clock, update, and
// return what the game saw.
Frame LiveFrame(int frame, int gapMs, bool paused = false) {
    // The input follows from the frame number alone, so a run can be repeated. The test for 5
    // comes first: frame 35 presses button 1 although 7 divides it too.
    headless::SetMouse(frame % 640, (frame * 7) % 480);
    headless::SetButtons(frame % 5 == 0 ? 1 : frame % 7 == 0 ? 2 : 0);
    // The clock has to move and the pause flag has to be set before Update, which works from both.
    // The frame number is returned as 0, for the caller to fill in if the frame was recorded.
    headless::AdvanceTime(gapMs);
    TheRun().input->recordingPaused = paused ? 1 : 0;
    TheRun().input->Update();
    return {0,
            TheRun().input->mouseX,
            TheRun().input->mouseY,
            TheRun().input->leftPressed,
            TheRun().input->rightPressed,
            TheRun().input->stallMs};
}

TEST(ReplayRecording, GameWrittenCheckedByGzipAndPlayedBackRecordForRecord) {
    TestServices services;
    headless::SetTime(1000);
    // Finds out which seed StartRecording will draw: take the draw here, then put the generator
    // back to the same state. The header is later checked against this value.
    SeedRandom(4357);
    const int expectedSeed = RandomInt(536870912);
    SeedRandom(4357);

    TheRun().input->StartRecording();
    ASSERT_EQ(TheRun().input->IsRecording(), 1);
    const int firstDraw = RandomInt(1000000);  // the game's first draw after seeding

    std::vector<Frame> recorded;
    int lag = 0;
    for (int f = 0; f < 2500; ++f) {
        bool paused = f >= 1200 && f < 1300;  // a paused stretch records nothing
        int gap = f == 600 ? 1500 : 30;       // one stall; every frame 5 ms late
        Frame seen = LiveFrame(f, gap, paused);
        // Lateness is counted in paused frames too: 2499 frames of 5 ms and one of 1475 ms make
        // 13970 ms.
        lag += gap - 25;
        if (!paused) {
            // Numbers count the recorded frames only, so the pause leaves no hole: live frame 1300
            // becomes record 1200.
            seen.frameNumber = static_cast<int>(recorded.size());
            recorded.push_back(seen);
        }
    }
    // The stall comes before the pause, so live frame 600 is also record 600.
    EXPECT_EQ(recorded[600].stall, 3500);
    TheRun().input->recordingPaused = 0;
    TheRun().input->StopRecording();  // game over
    headless::AdvanceTime(40);        // the player clicks through
    // Taken after the click and just before saving, because the duration in the header runs up to
    // the save and not to the end of the game.
    const int endTick = GetTickMs();
    TheRun().input->SaveReplay(12345, 5, 3);

    EXPECT_FALSE(fs::exists(services.Dir() / "Replay" / "ReplayData.tmp"));
    auto files = ReplayFiles(services);
    ASSERT_EQ(files.size(), 1u);
    // "zelm" + time stamp "YYYYMMDD_HHMMSS" + "_" + score in 8 digits + ".rpy"
    const std::string name = files[0].filename().string();
    ASSERT_EQ(name.size(), 4u + 15 + 1 + 8 + 4) << name;
    const std::string stamp = name.substr(4, 15);
    EXPECT_EQ(name.substr(0, 4), "zelm");
    EXPECT_EQ(name.substr(19), "_00012345.rpy");
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(i == 8 ? stamp[i] == '_' : std::isdigit(stamp[i]) != 0) << name;
    Bytes plain = GunzipWithSystemTool(files[0].string());
    // 2500 frames less the 100 paused ones leave 2400 records, so the file unpacks to 77 + 28800
    // bytes.
    ASSERT_EQ(plain.size(), 77u + recorded.size() * 12);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 5), (Bytes{'Z', 'E', 'L', 'M', 0}));
    EXPECT_EQ(Le32(plain, 5), expectedSeed);
    EXPECT_EQ(std::string(plain.begin() + 9, plain.begin() + 24), stamp);
    // The stamp is 15 characters in a field of 20, and the rest of the field must be zero.
    for (int i = 24; i < 29; ++i) EXPECT_EQ(plain[i], 0) << i;
    EXPECT_EQ(plain[29], 0);  // endingOneSeen of this player
    for (int i = 30; i < 41; ++i) EXPECT_EQ(plain[i], 0) << i;
    const int duration = endTick - 1000;
    // The clock was moved by 76510 ms in all, so the rate is 13970 * 100 / 90480, about 15.44
    // percent. The doubles are compared exactly, so the steps of the calculation have to stay in
    // this order.
    EXPECT_EQ(LeDouble(plain, 41), lag * 100.0 / (lag + duration));
    EXPECT_EQ(std::string(plain.begin() + 49, plain.begin() + 54), "1.1.1");
    for (int i = 54; i < 61; ++i) EXPECT_EQ(plain[i], 0) << i;
    EXPECT_EQ(Le32(plain, 61), 12345);
    EXPECT_EQ(Le32(plain, 65), 5);
    EXPECT_EQ(Le32(plain, 69), 3);
    uint32_t sum = 0;
    // The sum covers bytes 0 to 72, that is, all of the header before the checksum itself.
    for (int i = 0; i < 73; ++i) sum += plain[i];
    EXPECT_EQ(Le32(plain, 73), static_cast<int32_t>(sum));
    for (size_t r = 0; r < recorded.size(); ++r) {
        size_t at = 77 + r * 12;
        const Frame& f = recorded[r];
        ASSERT_EQ(Le32(plain, at), f.frameNumber) << r;
        ASSERT_EQ(Le16(plain, at + 4), f.x) << r;
        ASSERT_EQ(Le16(plain, at + 6), f.y) << r;
        ASSERT_EQ(plain[at + 8], f.left) << r;
        ASSERT_EQ(plain[at + 9], f.right) << r;
        ASSERT_EQ(Le16(plain, at + 10), f.stall) << r;
    }

    // Playback: same seed, same inputs frame by frame, whatever the real mouse does.
    TheRun().input->Reset();
    // Puts the generator in another state first, so that the matching first draw below can only
    // come from OpenReplay seeding it from the file.
    SeedRandom(1);
    ASSERT_EQ(TheRun().input->OpenReplay(files[0].string().c_str()), 1);
    EXPECT_EQ(RandomInt(1000000), firstDraw);
    EXPECT_EQ(
        headless::WindowTitle(), Utf8ToCp932(stamp + " 12345点 5連鎖 3レベル 処理落ち率:") + [&] {
            char rate[64];
            std::snprintf(rate, sizeof rate, "%.2f", LeDouble(plain, 41));
            return std::string(rate);
        }() + Utf8ToCp932(" 記録バージョン1.1.1"));
    // The live mouse, the button and the 5 second gaps below differ from what was recorded. If any
    // of them leaked into playback, the record checks would fail.
    headless::SetMouse(1, 1);
    headless::SetButtons(1);
    for (size_t r = 0; r < recorded.size(); ++r) {
        headless::AdvanceTime(5000);
        TheRun().input->Update();
        const Frame& f = recorded[r];
        ASSERT_EQ(TheRun().input->mouseX, f.x) << r;
        ASSERT_EQ(TheRun().input->mouseY, f.y) << r;
        ASSERT_EQ(TheRun().input->leftPressed, f.left) << r;
        ASSERT_EQ(TheRun().input->rightPressed, f.right) << r;
        ASSERT_EQ(TheRun().input->stallMs, f.stall) << r;
    }
    // Past the end the inputs freeze and the frame count stops.
    const int consumed = TheRun().input->FrameNumber();
    EXPECT_EQ(consumed, static_cast<int>(recorded.size()));
    TheRun().input->Update();
    EXPECT_EQ(TheRun().input->FrameNumber(), consumed);
    EXPECT_EQ(TheRun().input->mouseX, recorded.back().x);
    // The first call closes the playback and says so with 1. The second finds nothing open and
    // returns 0.
    EXPECT_EQ(TheRun().input->CloseReplay(), 1);
    EXPECT_EQ(TheRun().input->CloseReplay(), 0);
    EXPECT_EQ(TheRun().input->playingBack, 0);
}

TEST(ReplayRecording, GameOfExactly1023FramesFlushesOnTheLastFrame) {
    TestServices services;
    TheRun().input->StartRecording();
    const fs::path temp = services.Dir() / "Replay" / "ReplayData.tmp";
    // 1022 records stay in memory and the temporary file is still empty. The next frame brings out
    // all 1023 at once, 12276 bytes.
    for (int f = 0; f < 1022; ++f) LiveFrame(f, 25);
    EXPECT_EQ(fs::file_size(temp), 0u);
    LiveFrame(1022, 25);
    EXPECT_EQ(fs::file_size(temp), 1023u * 12);
    TheRun().input->StopRecording();
    // Nothing is waiting in memory at this point, so the saved file must hold the flushed records
    // once, none lost and none doubled.
    TheRun().input->SaveReplay(7, 1, 1);
    auto files = ReplayFiles(services);
    ASSERT_EQ(files.size(), 1u);
    Bytes plain = GunzipWithSystemTool(files[0].string());
    ASSERT_EQ(plain.size(), 77u + 1023 * 12);
    EXPECT_EQ(Le32(plain, 77 + 1022 * 12), 1022);
}

TEST(ReplayRecording, ShutdownFlushesAnUnfinishedRecordingAndKeepsIt) {
    TestServices services;
    TheRun().input->StartRecording();
    for (int f = 0; f < 10; ++f) LiveFrame(f, 25);
    // Dropping the input object stands for closing the game in mid-recording. Its 10 waiting
    // records, 120 bytes, must reach the temporary file, and the file must stay.
    TheRun().input = nullptr;
    Bytes temp = services.ReadFile("Replay/ReplayData.tmp");
    ASSERT_EQ(temp.size(), 120u);
    EXPECT_EQ(Le32(temp, 9 * 12), 9);
}

TEST(ReplayRecording, SavingWithNothingRecordedOnlyDeletesTheTemporaryFile) {
    TestServices services;
    // A leftover of two records from some earlier run. No recording was started, so it must not be
    // turned into a replay.
    services.WriteFile("Replay/ReplayData.tmp", Bytes(24, 1));
    TheRun().input->SaveReplay(100, 2, 2);
    EXPECT_FALSE(fs::exists(services.Dir() / "Replay" / "ReplayData.tmp"));
    EXPECT_TRUE(ReplayFiles(services).empty());
}

TEST(ReplayRecording, MissingReplayFolderRecordsNothingAndTheGameGoesOn) {
    TestServicesOptions options;
    options.replayFolder = false;
    TestServices services(options);
    SeedRandom(4357);
    const int expectedSeed = RandomInt(536870912);
    SeedRandom(4357);
    TheRun().input->StartRecording();
    EXPECT_EQ(TheRun().input->IsRecording(), 0);
    // The seed is drawn and put in the header even though the recording could not start, so the
    // game's random numbers do not depend on the folder.
    EXPECT_EQ(Le32(Bytes(TheRun().input->RecordingHeader(), TheRun().input->RecordingHeader() + 77), 5), expectedSeed);
    // 2000 frames go well past the 1023 at which a running recording would write to its file.
    for (int f = 0; f < 2000; ++f) LiveFrame(f, 25);
    EXPECT_EQ(TheRun().input->FrameNumber(), 0);
    TheRun().input->SaveReplay(10, 1, 1);  // nowhere to write: nothing, no crash
    EXPECT_FALSE(fs::exists(services.Dir() / "Replay"));

    // With the folder back by the time the game ends, a header-only replay is written.
    fs::create_directory(services.Dir() / "Replay");
    TheRun().input->SaveReplay(11, 1, 1);
    auto files = ReplayFiles(services);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(GunzipWithSystemTool(files[0].string()).size(), 77u);
}

TEST(ReplayRecording, FailedWriteOfTheRecordingEndsItAndTheGameGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a full disk made by fork and setrlimit";
#else
    TestServices services;
    // The size limit holds for a whole process, so it is set in a child and the test program
    // itself keeps writing freely.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A disk that fills up after 5000 bytes.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{5000, 5000};
        setrlimit(RLIMIT_FSIZE, &limit);
        TheRun().input->StartRecording();
        int ok = TheRun().input->IsRecording();
        // The first flush, at frame 1023, wants 12276 bytes and runs into the limit. The recording
        // must end there, so the frame count stays at 1023 for the remaining 77 frames.
        for (int f = 0; f < 1100; ++f) LiveFrame(f, 25);
        ok = ok && !TheRun().input->IsRecording() && TheRun().input->FrameNumber() == 1023;
        // _exit skips destructors and exit handlers, so the child does not clean up the parent's
        // test folder or print its buffered output a second time. The exit status carries the
        // result, as checks failing in the child would not reach the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // False if a signal ended the child, so a crash is told apart from a wrong result.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(ReplayRecording, RecordingPlayersEndingFlagTravelsInByte29) {
    TestServices services;
    TheRun().saveData->endingOneSeen = 1;
    TheRun().input->StartRecording(TheRun().saveData->endingOneSeen);
    TheRun().saveData->endingOneSeen = 0;  // changed during the game: the start counts
    for (int f = 0; f < 10; ++f) LiveFrame(f, 25);
    // There is no StopRecording before this: saving has to work on a recording that is still
    // running.
    TheRun().input->SaveReplay(5, 1, 1);
    auto files = ReplayFiles(services);
    ASSERT_EQ(files.size(), 1u);
    Bytes plain = GunzipWithSystemTool(files[0].string());
    EXPECT_EQ(plain[29], 1);
    uint32_t sum = 0;
    for (int i = 0; i < 73; ++i) sum += plain[i];
    EXPECT_EQ(Le32(plain, 73), static_cast<int32_t>(sum));

    TheRun().input->Reset();
    ASSERT_EQ(TheRun().input->OpenReplay(files[0].string().c_str()), 1);
    // The save data holds 0 by now, so the 1 can only come from the file.
    EXPECT_EQ(TheRun().input->PlaybackEndingOneSeen(), 1);
    TheRun().input->CloseReplay();
}

TEST(ReplayPlayback, ToleratesWhatTheFormatAllows) {
    TestServices services;
    // Wrong version, wrong checksum, records out of step, a raw negative stall.
    Bytes content = HeaderBytes(777, "20061231_235959", 1.25, "0.9", 12345, 5, 3, 0);
    Put32(content, 73, 1);
    AppendFrame(content, {0, 10, 20, 1, 0, 0});
    AppendFrame(content, {5, 99, 99, 0, 1, 0});  // not frame 1: consumed without effect
    // Its number matches because the mismatched record before it was counted as well: this one is
    // the third, and the count stands at 2.
    AppendFrame(content, {2, -30, 500, 0, 1, -30000});
    const std::string gz = services.PathOf("tolerant.rpy");
    WriteGzip(gz, content);
    const std::string raw = services.PathOf("tolerant.raw");
    WriteAll(raw, content);

    // The same content goes through gzipped and plain, and both must behave alike.
    for (const std::string& path : {gz, raw}) {
        SCOPED_TRACE(path);
        TheRun().input->Reset();
        ASSERT_EQ(TheRun().input->OpenReplay(path.c_str()), 1);
        EXPECT_EQ(headless::WindowTitle(),
                  Utf8ToCp932("20061231_235959 12345点 5連鎖 3レベル 処理落ち率:1.25 記録バージョン0.9"));
        // The first draw after seeding with 777, the seed in the header. That draw has moved the
        // generator on, so the same number comes again only if the reopening seeds it.
        SeedRandom(777);
        int expected = RandomInt(99);
        ASSERT_EQ(TheRun().input->OpenReplay(path.c_str()), 1);  // reopen: seeding again
        EXPECT_EQ(RandomInt(99), expected);
        TheRun().input->CloseReplay();
        TheRun().input->Reset();
        ASSERT_EQ(TheRun().input->OpenReplay(path.c_str()), 1);
        TheRun().input->Update();
        EXPECT_EQ(TheRun().input->mouseX, 10);
        EXPECT_EQ(TheRun().input->leftPressed, 1);
        // Takes the record numbered 5 while the count is 1, so the inputs keep the values of the
        // first record.
        TheRun().input->Update();
        EXPECT_EQ(TheRun().input->mouseX, 10);
        EXPECT_EQ(TheRun().input->rightPressed, 0);
        TheRun().input->Update();
        EXPECT_EQ(TheRun().input->mouseX, -30);
        EXPECT_EQ(TheRun().input->mouseY, 500);
        EXPECT_EQ(TheRun().input->rightPressed, 1);
        EXPECT_EQ(TheRun().input->stallMs, -30000);  // stored files play as they were
        // All three records count as consumed, the one without effect included.
        EXPECT_EQ(TheRun().input->FrameNumber(), 3);
        TheRun().input->CloseReplay();
    }
}

TEST(ReplayPlayback, ShortHeaderOpensWithMissingBytesZero) {
    TestServices services;
    Bytes content = HeaderBytes(4242, "20200101_000000", 2.5, "1.1.1", 99, 9, 9, 1);
    // Bytes 0 to 39 remain. The cut falls before the rate at 41, so rate, version, score, chain,
    // level and checksum are all missing and must read as zero.
    content.resize(40);  // tag, seed, stamp and byte 29 only
    const std::string path = services.PathOf("short.rpy");
    WriteGzip(path, content);
    ASSERT_EQ(TheRun().input->OpenReplay(path.c_str()), 1);
    const uint8_t* h = TheRun().input->PlaybackHeader();
    // Puts the low two bytes of the seed together: 4242 is 0x1092, stored as 0x92 and then 0x10.
    EXPECT_EQ(h[5] | h[6] << 8, 4242);
    for (int i = 40; i < 77; ++i) EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(TheRun().input->PlaybackEndingOneSeen(), 1);
    EXPECT_EQ(headless::WindowTitle(), Utf8ToCp932("20200101_000000 0点 0連鎖 0レベル 処理落ち率:0.00 記録バージョン"));
    TheRun().input->Update();  // no records: nothing changes
    EXPECT_EQ(TheRun().input->FrameNumber(), 0);
    TheRun().input->CloseReplay();

    // Even the four letters alone: the tag's zero byte is one of the missing ones.
    const std::string tagOnly = services.PathOf("tagonly.rpy");
    WriteAll(tagOnly, Bytes{'Z', 'E', 'L', 'M'});
    TheRun().input->Reset();
    EXPECT_EQ(TheRun().input->OpenReplay(tagOnly.c_str()), 1);
    TheRun().input->CloseReplay();
}

TEST(ReplayPlayback, CaptionTextsStayInTheirFieldsAndTheLineIsCut) {
    TestServices services;
    // Both texts fill their fields to the last byte, and the bytes right behind them are not zero:
    // the flag 1 after the stamp, the score -5 after the version. A reader that looked for a
    // closing zero would run on into them.
    Bytes content = HeaderBytes(1, std::string(20, 'A'), 1e300, std::string(12, 'V'), -5, 0, 1, 1);
    const std::string path = services.PathOf("fields.rpy");
    WriteGzip(path, content);
    ASSERT_EQ(TheRun().input->OpenReplay(path.c_str()), 1);
    // 1e300 with two decimals takes 304 characters, so it fits this buffer but not the caption.
    // The cut at 199 bytes falls among its digits.
    char rate[512];
    std::snprintf(rate, sizeof rate, "%.2f", 1e300);
    std::string full = Utf8ToCp932(std::string(20, 'A') + " -5点 0連鎖 1レベル 処理落ち率:") + rate +
                       Utf8ToCp932(" 記録バージョン") + std::string(12, 'V');
    // Texts stop at the end of their own fields (byte 29 holds 1, not a zero);
    // the line is cut to 199 bytes.
    EXPECT_EQ(headless::WindowTitle(), full.substr(0, 199));
    TheRun().input->CloseReplay();
}

// Files that must never start a playback, nor crash.
TEST(ReplayPlayback, RefusesWhatIsNotAReplay) {
    TestServices services;
    // A genuine replay to cut and damage.
    Bytes good = HeaderBytes(5, "20240102_030405", 0.5, "1.1.1", 100, 2, 1, 0);
    for (int f = 0; f < 3000; ++f) AppendFrame(good, {f, f % 640, f % 480, f % 3 == 0, 0, 0});
    const std::string goodPath = services.PathOf("good.rpy");
    WriteGzip(goodPath, good);
    const Bytes gz = ReadAll(goodPath);
    // Shows that the undamaged file opens, so that the refusals below are due to the damage.
    // Opening changed the window title, so it is set back to the one each refusal must leave
    // alone.
    ASSERT_EQ(TheRun().input->OpenReplay(goodPath.c_str()), 1);
    TheRun().input->CloseReplay();
    SetMainWindowTitle("Zelm");

    std::vector<std::pair<std::string, Bytes>> files;
    files.push_back({"empty", {}});
    // The cuts fall in the 10-byte gzip header, right behind it, in the packed data, just before
    // the 8-byte trailer and inside the trailer.
    for (size_t cut : {size_t{5}, size_t{10}, size_t{30}, gz.size() / 2, gz.size() - 8, gz.size() - 1})
        files.push_back({"cut" + std::to_string(cut), Bytes(gz.begin(), gz.begin() + static_cast<long>(cut))});
    // The flips hit the gzip magic, the flag byte, the packed data, and then the checksum and the
    // length in the trailer.
    for (size_t at : {size_t{0}, size_t{3}, size_t{12}, gz.size() / 3, gz.size() - 6, gz.size() - 2}) {
        Bytes bad = gz;
        bad[at] ^= 0x5A;
        files.push_back({"flip" + std::to_string(at), bad});
    }
    Bytes wrongTag = good;
    wrongTag[3] = 'N';
    files.push_back({"wrongtag", wrongTag});
    Bytes noZero = good;
    // A zero byte that is missing after the tag is allowed, as the short files above show, but
    // another value in its place is not.
    noZero[4] = 'X';
    files.push_back({"nozero", noZero});
    // The fixed seed gives the same noise in every run. 77 bytes is just the length of a header,
    // so there the size alone cannot be the reason for refusal.
    std::mt19937 random(12345);
    for (int n : {1, 77, 100000}) {
        Bytes noise(static_cast<size_t>(n));
        for (auto& c : noise) c = static_cast<unsigned char>(random());
        files.push_back({"random" + std::to_string(n), noise});
    }

    // An empty path, a file that does not exist and a folder.
    std::vector<std::string> paths = {"", services.PathOf("missing.rpy"), services.PathOf("Replay")};
    for (auto& [name, bytes] : files) {
        paths.push_back(services.PathOf(name + ".rpy"));
        WriteAll(paths.back(), bytes);
    }
    // Huge: a sparse 4 GB file of zeros, and a compressed stream with the tag
    // that would inflate past any game.
    paths.push_back(services.PathOf("huge-sparse.rpy"));
    WriteAll(paths.back(), {});
    // The shift is done in uintmax_t, as 4 << 30 does not fit an int of 32 bits.
    fs::resize_file(fs::path(paths.back()), std::uintmax_t{4} << 30);
    paths.push_back(services.PathOf("huge-bomb.rpy"));
    {
        gzFile f = gzopen(paths.back().c_str(), "wb9");
        ASSERT_NE(f, nullptr);
        // A valid header comes first, so the tag cannot be what gets this file refused. Behind it
        // come 300 blocks of 1 MiB of zeros, which pack very small.
        gzwrite(f, good.data(), 77);
        Bytes zeros(1 << 20, 0);
        for (int i = 0; i < 300; ++i) gzwrite(f, zeros.data(), static_cast<unsigned>(zeros.size()));
        gzclose(f);
    }

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TheRun().input->Reset();
        // Notes the next draw and sets the generator back. If a refused file had seeded it, the
        // draw after OpenReplay would not match.
        SeedRandom(99);
        int expected = RandomInt(1000);
        SeedRandom(99);
        EXPECT_EQ(TheRun().input->OpenReplay(path.c_str()), 0);
        EXPECT_EQ(TheRun().input->playingBack, 0);
        EXPECT_EQ(RandomInt(1000), expected);  // not reseeded
        EXPECT_EQ(headless::WindowTitle(), "Zelm");
        TheRun().input->Update();  // live again, no crash
    }
    // A null path is refused like the others and must not crash.
    EXPECT_EQ(TheRun().input->OpenReplay(nullptr), 0);
}

}  // namespace
