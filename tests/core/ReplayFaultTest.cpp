// Why a file is refused as a replay, as the title tells it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ReplayFormat.h"
#include "support/ReplayBytes.h"

namespace {

namespace fs = std::filesystem;

// Feeds whole, cut, damaged and foreign byte strings to the replay readers and checks which
// ReplayFault comes back. The first test writes each case to a temporary file for LoadReplayFile
// and hands the same bytes to ReadReplay, so both ways in must agree on the fault and the records.
// The second unpacks a real replay, builds variants from the plain bytes, and reads each variant
// twice from memory: with the default rules of the game, then with the stricter ones of the board.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplayFaultTest, RefusedFilesAreToldApartByWhy) {
    const std::string kept =
        ReadAll(fs::path(ZELM_SOURCE_DIR) / "tests" / "fixtures" / "replays" / "bot-greedy-12-60turns.rpy");
    // ReadAll gives an empty string when the fixture cannot be opened, so the test stops here
    // before the cuts and the flip below index into it.
    ASSERT_GT(kept.size(), 1000u);
    std::string flipped = kept;
    // XOR with a mask that is not zero must change the byte. The length stays the same, so the
    // expected answer is Damaged and not CutShort.
    flipped[kept.size() / 2] = static_cast<char>(flipped[kept.size() / 2] ^ 0x55);
    std::string gzippedText;
    {
        const char text[] = "hello, not a replay\n";
        uLongf size = compressBound(sizeof text);
        // The buffer starts at the upper bound for the 21 bytes of text, its closing zero
        // included. compress then writes the real length back into size, and the second resize
        // drops the unused tail.
        gzippedText.resize(size);
        // A zlib stream is no gzip stream, but neither holds the tag: both are refused alike.
        compress(reinterpret_cast<Bytef*>(gzippedText.data()), &size, reinterpret_cast<const Bytef*>(text),
                 sizeof text);
        gzippedText.resize(size);
    }
    const struct {
        const char* what;
        std::string bytes;
        ReplayFault fault;
    } cases[] = {
        {"a whole replay", kept, ReplayFault::None},
        {"a text file", "just some text\n", ReplayFault::NotAReplay},
        {"an empty file", "", ReplayFault::NotAReplay},
        {"compressed text", gzippedText, ReplayFault::NotAReplay},
        {"a replay cut in half", kept.substr(0, kept.size() / 2), ReplayFault::CutShort},
        {"a replay without its last bytes", kept.substr(0, kept.size() - 3), ReplayFault::CutShort},
        // Nothing of the header comes out of so short a start of the stream.
        {"a replay cut to 40 bytes", kept.substr(0, 40), ReplayFault::CutShort},
        {"the gzip header alone", kept.substr(0, 10), ReplayFault::CutShort},
        {"a replay with a damaged byte", flipped, ReplayFault::Damaged},
    };
    // The process id keeps test processes that run side by side from writing over each other's
    // file.
    fs::path path = fs::temp_directory_path() / ("zelm-fault-" + std::to_string(getpid()) + ".rpy");
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // LoadReplayFile opens it. Opening also empties the file, so nothing of a longer earlier
        // case is left behind.
        std::ofstream(path, std::ios::binary) << c.bytes;
        ReplayData replay;
        std::string reason;
        EXPECT_EQ(LoadReplayFile(path.string().c_str(), &replay, &reason), c.fault) << c.what << ": " << reason;
        // The same bytes from memory, as a server gets them.
        ReplayData fromMemory;
        EXPECT_EQ(ReadReplay(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &fromMemory, nullptr),
                  c.fault)
            << c.what;
        // This holds for refused cases too: both record lists must then be empty, as the next
        // check asks of the one from the file.
        EXPECT_TRUE(fromMemory.records == replay.records) << c.what;
        if (c.fault != ReplayFault::None) {
            EXPECT_TRUE(replay.records.empty()) << c.what;
        }
    }
    ReplayData replay;
    // A path that exists but is no file gives Unreadable, which is kept apart from Missing below.
    EXPECT_EQ(LoadReplayFile(fs::temp_directory_path().string().c_str(), &replay, nullptr), ReplayFault::Unreadable)
        << "a folder";
    // The file must go first, since the next check uses the same path as one that names nothing.
    fs::remove(path);
    EXPECT_EQ(LoadReplayFile(path.string().c_str(), &replay, nullptr), ReplayFault::Missing)
        << "a file that is not there";
}

// What follows a replay's last gzip member, and how much of it there is: the
// game reads as zlib's own reader does, so that every file a player kept plays
// on; the board takes a whole file only, and unpacks no more than it plays.
TEST(ReplayFaultTest, TheBoardTakesOnlyWholeFilesWhereTheGameTakesWhatZlibReads) {
    const std::string path = std::string(ZELM_SOURCE_DIR) + "/tests/fixtures/replays/bot-greedy-12-60turns.rpy";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> plain;
    ASSERT_EQ(UnpackReplay(kept, &plain, nullptr), ReplayFault::None);
    // The cases cut the plain bytes at 40, at 500 and 5 before the end, so they need a replay
    // longer than that.
    ASSERT_GT(plain.size(), 1000u);
    // The first argument is taken by value, so joining never changes kept or plain, which later
    // cases use again.
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The range is half open: part(0, 500) and part(500, plain.size()) together give each byte
    // once.
    auto part = [&](size_t from, size_t to) {
        return std::vector<uint8_t>(plain.begin() + static_cast<std::ptrdiff_t>(from),
                                    plain.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // Repeats the last frame record, so the result is well formed but exactly kFrameRecordSize
    // bytes over the board's limit set below.
    const std::vector<uint8_t> oneRecordMore = cat(plain, part(plain.size() - kFrameRecordSize, plain.size()));
    using F = ReplayFault;
    // Each case names two answers, one for the default rules and one for the board. Where they
    // differ, the game plays what it could read while the board refuses, as with a last record
    // that is 5 bytes short.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        ReplayFault game, board;
    } cases[] = {
        {"a whole replay", kept, F::None, F::None},
        {"packed in two gzip members", cat(Gzip(part(0, 500)), Gzip(part(500, plain.size()))), F::None, F::None},
        {"an empty gzip member after it", cat(kept, Gzip({})), F::None, F::None},
        {"trailing garbage", cat(kept, {'j', 'u', 'n', 'k', '\n'}), F::None, F::Damaged},
        {"zero bytes after it", cat(kept, std::vector<uint8_t>(512, 0)), F::None, F::Damaged},
        {"one byte of a gzip magic after it", cat(kept, {0x1f}), F::None, F::Damaged},
        {"a gzip magic alone after it", cat(kept, {0x1f, 0x8b}), F::CutShort, F::CutShort},
        {"a second member cut short", cat(kept, std::vector<uint8_t>(kept.begin(), kept.begin() + 30)), F::CutShort,
         F::CutShort},
        {"truncated", std::vector<uint8_t>(kept.begin(), kept.begin() + kept.size() / 2), F::CutShort, F::CutShort},
        {"empty", {}, F::NotAReplay, F::NotAReplay},
        {"an empty gzip stream", Gzip({}), F::NotAReplay, F::NotAReplay},
        {"not packed", plain, F::None, F::NotAReplay},
        {"packed, cut inside the header", Gzip(part(0, 40)), F::None, F::CutShort},
        {"packed, cut inside a frame record", Gzip(part(0, plain.size() - 5)), F::None, F::CutShort},
        {"one record longer than the board plays", Gzip(oneRecordMore), F::None, F::TooLong},
    };
    // The limit includes its own value: the whole replay unpacks to just this many bytes and must
    // pass, while one record more must give TooLong.
    ReplayReadRules board;
    board.whole = true;
    board.maxUnpacked = static_cast<int64_t>(plain.size());  // the whole replay, to the byte
    for (const auto& c : cases) {
        ReplayData asGame, asBoard;
        std::string why;
        EXPECT_EQ(ReadReplay(c.bytes.data(), c.bytes.size(), &asGame, &why), c.game) << c.what << ": " << why;
        // Cleared so that a reason left by the game's read cannot pass for the board's in the
        // check that follows.
        why.clear();
        EXPECT_EQ(ReadReplay(c.bytes.data(), c.bytes.size(), &asBoard, &why, board), c.board) << c.what << ": " << why;
        EXPECT_EQ(why.empty(), c.board == F::None) << c.what << ": every refusal says why";
        // Where both take a file, they take the same game.
        if (c.game == F::None && c.board == F::None) {
            EXPECT_TRUE(asBoard.records == asGame.records) << c.what;
            EXPECT_EQ(0, std::memcmp(asBoard.header, asGame.header, kReplayHeaderSize)) << c.what;
        }
        // A refusal can come after good records, as with garbage behind a complete stream. Even
        // then no part of the game may be handed out.
        if (c.board != F::None) {
            EXPECT_TRUE(asBoard.records.empty()) << c.what;
        }
    }
}

}  // namespace
