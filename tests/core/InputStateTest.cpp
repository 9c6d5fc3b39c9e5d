// Live input: button rules, presses shorter than a frame, inactive window, stall value.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <cstdio>

#include "core/InputState.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "support/TestServices.h"

namespace {

struct ButtonStep {
    int buttons;
    bool active;
    int leftPressed;
    int rightPressed;
};

TEST(InputStateButtons, FollowTheOnlyButtonHeldRule) {
    TestServices services;
    const ButtonStep steps[] = {
        {1, true, 1, 0},                                      // left goes down
        {1, true, 0, 0},                                      // held: no new press
        {3, true, 0, 0},                                      // both held: neither counts as down
        {1, true, 1, 0},                                      // right released while left held: a fresh left press
        {2, true, 0, 1},                                      // straight to right
        {2, true, 0, 0},  {0, true, 0, 0}, {1, false, 0, 0},  // pressed while inactive: nothing
        {1, true, 1, 0},                                      // seen on the next active frame
        {1, false, 0, 0},                                     // inactive clears the down state too...
        {1, true, 1, 0},                                      // ...so the held button presses again
        {4, true, 0, 0},                                      // other bits alone are no left or right
        {5, true, 0, 0},
    };
    int i = 0;
    for (const ButtonStep& s : steps) {
        headless::SetButtons(s.buttons);
        headless::SetWindowActive(s.active);
        TheRun().input->Update();
        EXPECT_EQ(TheRun().input->leftPressed, s.leftPressed) << "step " << i;
        EXPECT_EQ(TheRun().input->rightPressed, s.rightPressed) << "step " << i;
        ++i;
    }
}

TEST(InputStateButtons, MouseIsSampledEvenWhileInactive) {
    TestServices services;
    headless::SetWindowActive(false);
    headless::SetMouse(123, 456);
    TheRun().input->Update();
    EXPECT_EQ(TheRun().input->mouseX, 123);
    EXPECT_EQ(TheRun().input->mouseY, 456);
}

TEST(InputStateButtons, ButtonHeldAcrossResetIsNoPressInTheFirstFrame) {
    TestServices services;
    headless::SetButtons(1);
    TheRun().input->Update();
    ASSERT_EQ(TheRun().input->leftPressed, 1);
    TheRun().input->Reset();
    EXPECT_EQ(TheRun().input->leftPressed, 0);
    TheRun().input->Update();
    EXPECT_EQ(TheRun().input->leftPressed, 0);
    headless::SetButtons(0);
    TheRun().input->Update();
    headless::SetButtons(1);
    TheRun().input->Update();
    EXPECT_EQ(TheRun().input->leftPressed, 1);
}

// Presses shorter than a frame. Each frame of the loop: the events before the
// frame's input sample (TheRun().input->Update), those after it, then PresentFrame,
// which ends the platform's sample. "L+" left down, "L-" up; R right; P the P
// key, read as the play scene reads it once a frame.
struct LatchCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> frames;  // events before and after the sample
    std::vector<std::string> seen;                            // per frame: L/R pressed in the sample, P key down
};

void ApplyEvents(const char* events, int* buttons) {
    for (const char* e = events; *e; ++e) {
        if (e[1] != '+' && e[1] != '-') continue;
        bool down = e[1] == '+';
        if (*e == 'P') {
            headless::SetKey(0x19, down);
        } else {
            int bit = *e == 'L' ? 1 : 2;
            *buttons = down ? (*buttons | bit) : (*buttons & ~bit);
            headless::SetButtons(*buttons);
        }
    }
}

TEST(InputLatch, EveryTapIsOnePressOfOneFrame) {
    const LatchCase cases[] = {
        {"tap inside a frame", {{"L+ L-", ""}, {"", ""}, {"", ""}}, {"", "L", ""}},
        {"held across frames", {{"L+", ""}, {"", ""}, {"", "L-"}, {"", ""}}, {"L", "", "", ""}},
        {"down after the sample, up before the next", {{"", "L+"}, {"L-", ""}, {"", ""}}, {"", "L", ""}},
        {"two taps in one frame are one press", {{"L+ L- L+ L-", ""}, {"", ""}, {"", ""}}, {"", "L", ""}},
        {"right tap", {{"R+ R-", ""}, {"", ""}, {"", ""}}, {"", "R", ""}},
        {"right tapped while left is held: both down, neither counts",
         {{"L+", ""}, {"R+ R-", ""}, {"", ""}, {"", ""}},
         {"L", "", "", "L"}},
        {"key tap", {{"P+ P-", ""}, {"", ""}, {"", ""}}, {"", "P", ""}},
        {"key held", {{"P+", ""}, {"", ""}, {"P-", ""}}, {"P", "P", ""}},
    };
    for (const LatchCase& c : cases) {
        TestServices services;
        int buttons = 0;
        std::vector<std::string> seen;
        for (const auto& [before, after] : c.frames) {
            ApplyEvents(before, &buttons);
            TheRun().input->Update();
            std::string frame;
            if (TheRun().input->leftPressed) frame += "L";
            if (TheRun().input->rightPressed) frame += "R";
            if (IsKeyDown(0x19)) frame += "P";
            seen.push_back(frame);
            ApplyEvents(after, &buttons);
            PresentFrame();
        }
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

struct StallStep {
    int gapMs;
    bool paused;
    int stallMs;
};

void RunStallSteps(const std::vector<StallStep>& steps) {
    int i = 0;
    for (const StallStep& s : steps) {
        headless::AdvanceTime(s.gapMs);
        TheRun().input->recordingPaused = s.paused ? 1 : 0;
        TheRun().input->Update();
        EXPECT_EQ(TheRun().input->stallMs, s.stallMs) << "step " << i << " gap " << s.gapMs;
        ++i;
    }
}

TEST(InputStateStall, GapOverASecondAddsTwoSecondsForOneFrame) {
    TestServices services;
    RunStallSteps({
        {25, false, 0},
        {1000, false, 0},  // exactly 1000 is no stall
        {1001, false, 3001},
        {1500, false, 3500},
        {25, false, 0},  // and 0 on the next frame
    });
}

TEST(InputStateStall, PausedGapLeavesTheValueAsItWas) {
    TestServices services;
    RunStallSteps({
        {1500, true, 0},  // paused: not set
        {1500, false, 3500},
        {2000, true, 3500},  // paused: kept, not replaced
        {25, true, 0},       // a short gap still clears it
    });
}

TEST(InputStateStall, LongStallIsClampedNotWrapped) {
    TestServices services;
    RunStallSteps({
        {30767, false, 32767},
        {30768, false, 32767},  // would wrap to -32768
        {100000, false, 32767},
        {25, false, 0},
    });
}

TEST(InputStateStall, PlaybackIgnoresTheRealMouseAndClock) {
    TestServices services;
    // Not playing back a file, but playingBack alone must short-cut Update.
    TheRun().input->playingBack = 1;
    headless::SetMouse(50, 60);
    headless::SetButtons(1);
    headless::AdvanceTime(5000);
    TheRun().input->Update();
    EXPECT_EQ(TheRun().input->mouseX, 0);
    EXPECT_EQ(TheRun().input->leftPressed, 0);
    EXPECT_EQ(TheRun().input->stallMs, 0);
    TheRun().input->playingBack = 0;
}

// Off the picture (a fullscreen letterbox, a drag past the edge) no group is
// named either way, so the record keeps the mouse inside the window.
TEST(InputStateRecording, KeepsTheMouseInsideTheWindow) {
    TestServices services;
    InputState& input = *TheRun().input;
    input.StartRecording(0, 7);
    const int points[][4] = {{-30, 900, 0, 479}, {700, -5, 639, 0}, {639, 479, 639, 479}, {12, 34, 12, 34}};
    for (const auto& p : points) {
        headless::SetMouse(p[0], p[1]);
        input.Update();
        EXPECT_EQ(input.mouseX, p[0]) << "the game itself still sees where the mouse is";
    }
    input.StopRecording();
    std::FILE* in = OpenGameFile(kTempRecording, "rb");
    ASSERT_NE(in, nullptr);
    uint8_t bytes[4 * kFrameRecordSize] = {};
    ASSERT_EQ(std::fread(bytes, kFrameRecordSize, 4, in), 4u);
    std::fclose(in);
    for (int i = 0; i < 4; ++i) {
        const FrameRecord r = DecodeFrameRecord(bytes + i * kFrameRecordSize);
        EXPECT_EQ(r.mouseX, points[i][2]) << "record " << i;
        EXPECT_EQ(r.mouseY, points[i][3]) << "record " << i;
    }
}

}  // namespace
