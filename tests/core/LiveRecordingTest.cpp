// The rule a file is held to on the board: what the live recorder can write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/LiveRecording.h"
#include "core/ReplayFormat.h"

namespace {

// A minimal recording that passes the check: a zeroed header with its magic, seed and version
// filled in, and five frames. The frames stay decoded until Problem() encodes them, so a case can
// spoil one field by name without knowing its byte offset.
struct Recording {
    uint8_t header[kReplayHeaderSize] = {};
    std::vector<FrameRecord> records;

    Recording() {
        // Five bytes, so the terminating zero is copied along with the four letters.
        std::memcpy(header, "ZELM", 5);
        StoreInt32(header + kHeaderSeed, 12345);
        // Copied without its terminator; the header starts zeroed, so the bytes after the version
        // stay zero, as the check wants unused bytes to be.
        std::memcpy(header + kHeaderVersion, kReplayVersion, std::strlen(kReplayVersion));
        for (int i = 0; i < 5; ++i) {
            FrameRecord r;
            // Frame numbers count from 0 and match the record's index; setting record 3 to 4 is
            // therefore a skip.
            r.frameNumber = i;
            r.mouseX = 320;
            r.mouseY = 240;
            records.push_back(r);
        }
        // One left press in the valid recording. The case with both buttons relies on it: it sets
        // only rightPressed on this same record.
        records[2].leftPressed = 1;
        // A stall inside the accepted range of 3001 to 32767. The live input adds 2000 to a gap
        // over 1000 ms, so 1001 gives 3001, and it clamps at 32767.
        records[3].stallMs = 4000;
    }

    // Encodes the records back to back and returns the checker's sentence, empty when it finds
    // nothing wrong. The byte count is a whole number of records by construction.
    std::string Problem() const {
        std::vector<uint8_t> bytes(records.size() * kFrameRecordSize);
        for (size_t i = 0; i < records.size(); ++i) EncodeFrameRecord(records[i], bytes.data() + i * kFrameRecordSize);
        return LiveRecordingProblem(header, bytes.data(), bytes.size());
    }
};

TEST(LiveRecording, TakesWhatTheRecorderWritesAndNothingElse) {
    EXPECT_EQ(Recording().Problem(), "");

    const struct {
        const char* what;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*spoil)(Recording&);
        const char* problem;  // "" for a change the recorder can make too
    } cases[] = {
        {"a right press", [](Recording& r) { r.records[1].rightPressed = 1; }, ""},
        {"the mouse at the window's far corner",
         [](Recording& r) { r.records[1].mouseX = 639, r.records[1].mouseY = 479; }, ""},
        {"the shortest stall recorded", [](Recording& r) { r.records[1].stallMs = 3001; }, ""},
        {"the longest stall recorded", [](Recording& r) { r.records[1].stallMs = 32767; }, ""},
        {"the colour flag set", [](Recording& r) { r.header[kHeaderEndingOneSeen] = 1; }, ""},
        {"a negative stall", [](Recording& r) { r.records[1].stallMs = -200; },
         "record 1: its stall is one the game never records"},
        {"the most negative stall", [](Recording& r) { r.records[4].stallMs = -32768; },
         "record 4: its stall is one the game never records"},
        {"a stall of 5", [](Recording& r) { r.records[0].stallMs = 5; },
         "record 0: its stall is one the game never records"},
        {"a stall of a second and two", [](Recording& r) { r.records[0].stallMs = 3000; },
         "record 0: its stall is one the game never records"},
        {"a frame number skipped", [](Recording& r) { r.records[3].frameNumber = 4; },
         "record 3: its frame number is out of sequence"},
        {"the mouse left of the window", [](Recording& r) { r.records[2].mouseX = -1; },
         "record 2: the mouse is outside the 640 x 480 window"},
        {"the mouse below the window", [](Recording& r) { r.records[2].mouseY = 480; },
         "record 2: the mouse is outside the 640 x 480 window"},
        {"the mouse right of the window", [](Recording& r) { r.records[2].mouseX = 640; },
         "record 2: the mouse is outside the 640 x 480 window"},
        {"both buttons at once", [](Recording& r) { r.records[2].rightPressed = 1; },
         "record 2: its buttons are not one press of one button"},
        {"a press of 2", [](Recording& r) { r.records[1].leftPressed = 2; },
         "record 1: its buttons are not one press of one button"},
        {"a colour flag of 2", [](Recording& r) { r.header[kHeaderEndingOneSeen] = 2; },
         "the colour flag is neither 0 nor 1"},
        {"an unused header byte set", [](Recording& r) { r.header[40] = 1; }, "the header's unused bytes are not zero"},
        {"another recording version", [](Recording& r) { r.header[kHeaderVersion + 4] = '2'; },
         "the recording version is not the game's"},
        {"a seed past the game's", [](Recording& r) { StoreInt32(r.header + kHeaderSeed, kReplaySeedMax + 1); },
         "the seed is out of the game's range"},
        {"a negative seed", [](Recording& r) { StoreInt32(r.header + kHeaderSeed, -1); },
         "the seed is out of the game's range"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one case's damage cannot cause the next one's message.
        Recording r;
        c.spoil(r);
        EXPECT_EQ(r.Problem(), c.problem) << c.what;
    }

    // Calls the checker directly, since Problem() cannot produce a partial record: two whole
    // records and 5 bytes of a third, under a valid header.
    Recording cut;
    std::vector<uint8_t> bytes(2 * kFrameRecordSize + 5);
    EXPECT_EQ(LiveRecordingProblem(cut.header, bytes.data(), bytes.size()), "the replay is cut inside a frame record");
}

}  // namespace
