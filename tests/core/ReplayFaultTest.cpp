// Why a file is refused as a replay, as the title tells it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ReplayFormat.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check what it got.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplayFaultTest, RefusedFilesAreToldApartByWhy) {
    const std::string kept =
        ReadAll(fs::path(ZELM_SOURCE_DIR) / "tests" / "fixtures" / "replays" / "bot-greedy-12-60turns.rpy");
    // Ends the test if the fixture is missing or tiny: the cuts at 40 and 10 bytes must really
    // shorten it, and size() - 3 would wrap on an empty string.
    ASSERT_GT(kept.size(), 1000u);
    std::string flipped = kept;
    // XOR with a nonzero mask changes the byte whatever its value, and the length stays whole, so
    // only the content is wrong.
    flipped[kept.size() / 2] = static_cast<char>(flipped[kept.size() / 2] ^ 0x55);
    std::string gzippedText;
    {
        const char text[] = "hello, not a replay\n";
        // Starts as the worst-case room for 21 bytes, the terminator included; compress then
        // overwrites it with the length really used, and the second resize trims to that.
        uLongf size = compressBound(sizeof text);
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
    // The process id keeps test runs going at the same time from sharing a file.
    fs::path path = fs::temp_directory_path() / ("zelm-fault-" + std::to_string(getpid()) + ".rpy");
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the load; opening it also truncates the previous case's file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        ReplayData replay;
        std::string reason;
        EXPECT_EQ(LoadReplayFile(path.c_str(), &replay, &reason), c.fault) << c.what << ": " << reason;
        // The same bytes from memory, as a server gets them.
        ReplayData fromMemory;
        EXPECT_EQ(ReadReplay(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &fromMemory, nullptr),
                  c.fault)
            << c.what;
        // For a refused file this means both are empty, given the check below.
        EXPECT_TRUE(fromMemory.records == replay.records) << c.what;
        if (c.fault != ReplayFault::None) {
            EXPECT_TRUE(replay.records.empty()) << c.what;
        }
    }
    ReplayData replay;
    EXPECT_EQ(LoadReplayFile(fs::temp_directory_path().c_str(), &replay, nullptr), ReplayFault::Unreadable)
        << "a folder";
    // Has to come before the last check, which reuses this path as the missing file.
    fs::remove(path);
    EXPECT_EQ(LoadReplayFile(path.c_str(), &replay, nullptr), ReplayFault::Missing) << "a file that is not there";
}

}  // namespace
