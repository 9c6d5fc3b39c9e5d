// Image button and music selector on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/TestServices.h"
#include "ObjectsTestSupport.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"

using objtest::CallsOf;
using objtest::SizedImage;

namespace {

// Writes straight into the input state of TheRun(). Nothing here lets go of the button, so a click
// of 1 stays set until the next PutMouse, and a test that wants a single click has to clear it
// itself, as ClickOn does.
void PutMouse(int x, int y, int click) {
    TheRun().input->mouseX = x;
    TheRun().input->mouseY = y;
    TheRun().input->leftPressed = click;
}

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size goes in under the full grp path although Setup is given the bare name. The
        // width is odd on purpose: half of 101 is 50.5, which shows whether the centre is
        // truncated (50) or rounded (51).
        headless::SetImageSizeForPath("grp\\menu_start.dat", 101, 40);
        headless::SetImageSizeForPath("grp\\menu_start_on.dat", 101, 40);
    }
    TestServices services;
};

TEST_F(ImageButtonTest, SetupTakesBothPicturesFromTheCacheAndDrawsThemAboutTheCentre) {
    ImageButton button{TheRun()};
    button.Setup(55, 165, "menu_start.dat", "menu_start_on.dat", 1.0);
    // Asking the cache again for the same name has to give the very handle the button holds, which
    // would not be so if the button had loaded a copy of its own. The checks for more than 0 rule
    // out two equal failures.
    int normal = TheRun().cache->Get("menu_start.dat", 0);
    int hover = TheRun().cache->Get("menu_start_on.dat", 0);
    ASSERT_GT(normal, 0);
    ASSERT_GT(hover, 0);
    EXPECT_NE(normal, hover);
    EXPECT_EQ(button.image, normal);
    EXPECT_EQ(button.hoverImage, hover);
    EXPECT_EQ(button.homeX, 55);
    EXPECT_EQ(button.homeY, 165);

    // (0, 0) is outside the rectangle that starts at (55, 165), so the normal picture is expected.
    PutMouse(0, 0, 0);
    headless::ClearDrawLog();
    button.Update();
    button.Render(TestCanvas());
    std::vector<DrawCall> calls = CallsOf("DrawImageRotated");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].image, normal);
    EXPECT_EQ(calls[0].x1, 55 + 50);  // odd width: the half is truncated
    EXPECT_EQ(calls[0].y1, 165 + 20);
    EXPECT_EQ(calls[0].scale, 1.0);
    EXPECT_EQ(calls[0].angle, 0.0);
    EXPECT_EQ(calls[0].transparent, 1);
    EXPECT_EQ(calls[0].mirror, 0);
}

// The hover picture shows, and a click counts, only while the button is at
// rest; the rectangle includes its right and bottom edge.
TEST_F(ImageButtonTest, HoverPictureAndClickOnlyWhileAtRest) {
    struct Case {
        const char* name;
        int mouseX, mouseY;
        double vx, vy;
        int delay;
        bool expectHoverPicture;
    };
    // Every case clicks, so hovered, pressed and the picture must all agree. With a 101 x 40
    // picture at (55, 165) the last column inside is 156 and the last row 205; 157 is already out.
    // In the last case the speed alone rules out the hover, even with a delay still running.
    const Case cases[] = {
        {"inside, at rest", 100, 180, 0, 0, 0, true},
        {"bottom-right corner is inside", 55 + 101, 165 + 40, 0, 0, 0, true},
        {"one pixel right of it is outside", 55 + 102, 180, 0, 0, 0, false},
        {"outside", 10, 10, 0, 0, 0, false},
        {"inside but sliding", 100, 180, -3.0, 0, 0, false},
        {"inside but falling", 100, 180, 0, 0.5, 0, false},
        {"inside, waiting out a delay with a speed set", 100, 180, 4.0, 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, so that no hovered or pressed flag carries over from the one
        // before.
        ImageButton button{TheRun()};
        button.Setup(55, 165, "menu_start.dat", "menu_start_on.dat", 1.0);
        button.vx = c.vx;
        button.vy = c.vy;
        button.delay = c.delay;
        PutMouse(c.mouseX, c.mouseY, 1);
        headless::ClearDrawLog();
        button.Update();
        button.Render(TestCanvas());
        std::vector<DrawCall> calls = CallsOf("DrawImageRotated");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].image, c.expectHoverPicture ? button.hoverImage : button.image);
        EXPECT_EQ(button.hovered, c.expectHoverPicture ? 1 : 0);
        EXPECT_EQ(button.pressed, c.expectHoverPicture ? 1 : 0);
    }
}

TEST_F(ImageButtonTest, WithoutHoverPictureTheNormalOneShowsButClicksStillCount) {
    // The cast gives both list elements the type const char*; a bare nullptr next to "" would
    // leave the loop's list without a common type to deduce.
    for (const char* hoverName : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(hoverName ? "empty name" : "null name");
        ImageButton button{TheRun()};
        button.Setup(55, 165, "menu_start.dat", hoverName, 1.0);
        EXPECT_EQ(button.hoverImage, button.image);
        PutMouse(60, 170, 1);
        headless::ClearDrawLog();
        button.Update();
        button.Render(TestCanvas());
        ASSERT_EQ(CallsOf("DrawImageRotated").size(), 1u);
        EXPECT_EQ(CallsOf("DrawImageRotated")[0].image, button.image);
        // The flags come from the rectangle and not from the picture: hovered is 1 although the
        // drawn handle is the normal one.
        EXPECT_EQ(button.hovered, 1);
        EXPECT_EQ(button.pressed, 1);
    }
}

TEST_F(ImageButtonTest, InitByHandleTreatsZeroAsNoHoverPictureAndKeepsItsHandles) {
    int picture = SizedImage("grp\\play_nel.dat", 120, 200);
    ImageButton button{TheRun()};
    button.vy = 2.5;  // Init leaves the motion alone
    button.Init(490, 280, picture, 0, 1.0);
    EXPECT_EQ(button.hoverImage, picture);
    // byName 0 marks a button that was given its handles directly, in contrast to the buttons made
    // through Setup, which look theirs up by name.
    EXPECT_EQ(button.byName, 0);
    EXPECT_EQ(button.vy, 2.5);
    EXPECT_EQ(button.GetWidth(), 120);
    EXPECT_EQ(button.GetHeight(), 200);
}

// A button made by name asks the cache every frame, so it survives the cache
// releasing its pictures and draws the reloaded handle.
TEST_F(ImageButtonTest, ByNameButtonFollowsTheCacheAfterARelease) {
    ImageButton button{TheRun()};
    button.Setup(55, 165, "menu_start.dat", "menu_start_on.dat", 1.0);
    int before = button.image;
    // 5000 is well past the idle limit of 1000 passed to ReleaseIdle, so the pictures Setup
    // fetched are due for release.
    headless::AdvanceTime(5000);
    TheRun().cache->ReleaseIdle(1000);
    PutMouse(0, 0, 0);
    headless::ClearDrawLog();
    button.Update();
    button.Render(TestCanvas());
    int after = TheRun().cache->Get("menu_start.dat", 0);
    // Shows that the release really happened. If the handle had stayed the same, the draw check
    // below would pass even for a button that never asks the cache again.
    EXPECT_NE(after, before);
    ASSERT_EQ(CallsOf("DrawImageRotated").size(), 1u);
    EXPECT_EQ(CallsOf("DrawImageRotated")[0].image, after);
}

// Each frame draws at the position from before its step. The first draws x = -10.75 as -10 and
// moves to -8.75, the second draws -8 and moves to -6.75. Flooring would give -11 and -9 instead.
TEST_F(ImageButtonTest, DrawingMovesOneStepAndTruncatesThePosition) {
    ImageButton button{TheRun()};
    button.Setup(55, 165, "menu_start.dat", nullptr, 1.0);
    button.x = -10.75;  // truncated toward zero, not floored
    button.vx = 2.0;
    PutMouse(0, 0, 0);
    headless::ClearDrawLog();
    button.Update();
    button.Render(TestCanvas());
    button.Update();
    button.Render(TestCanvas());
    std::vector<DrawCall> calls = CallsOf("DrawImageRotated");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x1, -10 + 50);
    EXPECT_EQ(calls[1].x1, -8 + 50);
    EXPECT_EQ(button.x, -6.75);
}

// --- music selector ---------------------------------------------------------

class MusicSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One picture for each choice, all 80 x 50, so a turned selector is drawn about a point 40
        // right of and 25 below its corner.
        for (int i = 0; i < kMusicChoices; ++i)
            images[i] = SizedImage("grp\\music0" + std::to_string(i) + ".dat", 80, 50);
    }

    // A selector resting in place, mouse away from it.
    void Rest(MusicSelector& s, int index) {
        // Init also starts the track and sets the selector falling. Clearing ay and seeking
        // afterwards keeps it at (110, 415); done before Init, the clearing of ay would be
        // overwritten. Tests that compare the sound log must empty it after this call.
        s.Init(110, 415, images, index);
        s.ay = 0;
        s.seeking = 0;
        PutMouse(0, 0, 0);
    }

    void ClickOn(MusicSelector& s) {
        // The point is 10 right of and 5 below the corner of a selector at rest, well inside its
        // 80 x 50 picture. The mouse is taken away again after one frame, so the next frame sees
        // neither a hover nor a second click.
        PutMouse(120, 420, 1);
        s.Update();
        s.Render(TestCanvas());
        PutMouse(0, 0, 0);
    }

    TestServices services;
    int images[kMusicChoices] = {};
};

TEST_F(MusicSelectorTest, InitShowsTheChoiceStartsItsTrackAndFalls) {
    MusicSelector s{TheRun()};
    s.Init(110, -100, images, 3);
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.image, images[3]);
    EXPECT_EQ(s.ay, 1.0);
    EXPECT_EQ(s.homeY, -100);
    // The whole log is compared, so this also checks that no "stop" is written when nothing was
    // playing before.
    EXPECT_EQ(headless::SoundLog(), std::vector<std::string>{"music bgm\\tamsp02.mp3"});
    EXPECT_EQ(IsMusicPlaying(), 1);
}

TEST_F(MusicSelectorTest, FiveClicksComeBackAndSilenceStopsTheMusic) {
    MusicSelector s{TheRun()};
    Rest(s, 1);
    // Only the log is emptied; the track that Init started keeps playing, which is why the first
    // click below begins with a "stop".
    headless::ClearSoundLog();

    // The index goes up by one and wraps after 4 to 0, which is silence, so five clicks from 1 end
    // at 1 again.
    const int expectedIndex[] = {2, 3, 4, 0, 1};
    for (int expected : expectedIndex) {
        ClickOn(s);
        EXPECT_EQ(s.index, expected);
        EXPECT_EQ(s.image, images[expected]);
        EXPECT_EQ(TheRun().saveData->musicIndex, expected);
        EXPECT_EQ(IsMusicPlaying(), expected != 0 ? 1 : 0);
    }
    const std::vector<std::string> expectedLog = {
        "stop",
        "music bgm\\tampi01.mp3",  //
        "stop",
        "music bgm\\tamsp02.mp3",  //
        "stop",
        "music bgm\\tamhe06.mp3",  //
        "stop",                    // silence: only stopped
        "music bgm\\tam-n11.mp3",  // nothing was playing, nothing to stop
    };
    EXPECT_EQ(headless::SoundLog(), expectedLog);
}

// The mouse is over the spot where the selector starts, 10 right of and 5 below (110, -100), so it
// is the seeking and not the distance that makes the click void.
TEST_F(MusicSelectorTest, ClicksAreIgnoredWhileItFallsIntoPlace) {
    MusicSelector s{TheRun()};
    s.Init(110, -100, images, 2);
    s.SetTarget(110.0, 415.0);
    headless::ClearSoundLog();
    // Set to the current choice, so that a click let through by mistake would show as a 3 here.
    TheRun().saveData->musicIndex = 2;
    PutMouse(120, -95, 1);
    s.Update();
    s.Render(TestCanvas());
    EXPECT_EQ(s.seeking, 1);
    EXPECT_EQ(s.index, 2);
    EXPECT_EQ(TheRun().saveData->musicIndex, 2);
    EXPECT_TRUE(headless::SoundLog().empty());
}

TEST_F(MusicSelectorTest, MidiFlagPlaysTheMidFiles) {
    TheRun().flags.useMidi = 1;
    // Entry 0 is null because choice 0 is silence and has no file.
    const char* expected[] = {nullptr, "bgm\\tam-n11.mid", "bgm\\tampi01.mid", "bgm\\tamsp02.mid", "bgm\\tamhe06.mid"};
    for (int i = 0; i < kMusicChoices; ++i) {
        SCOPED_TRACE(i);
        headless::ClearSoundLog();
        MusicSelector s{TheRun()};
        s.Init(110, 415, images, i);
        std::vector<std::string> log = headless::SoundLog();
        // Only the last entry counts: a track left playing by the previous pass may put a "stop"
        // before the new one.
        if (expected[i]) {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), std::string("music ") + expected[i]);
        } else {
            EXPECT_TRUE(log.empty() || log.back() == "stop");
        }
    }
    // The flag belongs to TheRun() and not to the selector, so it outlives each selector made here
    // and is put back by hand.
    TheRun().flags.useMidi = 0;
}

TEST_F(MusicSelectorTest, SilenceIsDrawnUprightAndTheSwingRestartsFromItsStart) {
    MusicSelector s{TheRun()};
    Rest(s, 4);
    // Thirty frames take the swing away from its starting values; without them the check for a
    // restart below would prove nothing.
    for (int i = 0; i < 30; ++i) {
        s.Update();
        s.Render(TestCanvas());
    }
    EXPECT_NE(s.angle, 0.12);
    EXPECT_NE(s.swingSpeed, 0.01);

    ClickOn(s);  // 4 -> silence
    EXPECT_EQ(s.index, 0);
    headless::ClearDrawLog();
    s.Update();
    s.Render(TestCanvas());
    ASSERT_EQ(CallsOf("DrawImage").size(), 1u);
    // The upright picture is placed by its top-left corner, so no half size is added here, unlike
    // in the turned drawing further down.
    EXPECT_EQ(CallsOf("DrawImage")[0].x1, 110);
    EXPECT_EQ(CallsOf("DrawImage")[0].y1, 415);
    EXPECT_EQ(CallsOf("DrawImage")[0].image, images[0]);
    EXPECT_TRUE(CallsOf("DrawImageRotated").empty());
    EXPECT_EQ(s.angle, 0.12);
    EXPECT_EQ(s.swingSpeed, 0.01);

    headless::ClearDrawLog();
    ClickOn(s);  // silence -> 1: upright under the mouse, then one pendulum step from the start
    ASSERT_EQ(CallsOf("DrawImage").size(), 1u);
    EXPECT_EQ(CallsOf("DrawImage")[0].image, images[1]);
    // The speed changes first and the angle then takes the new speed: 0.01 - 0.00024 = 0.00976,
    // then 0.12 + 0.00976 = 0.12976. The sums are written out in that order because EXPECT_EQ on
    // doubles allows no rounding difference.
    EXPECT_EQ(s.swingSpeed, 0.01 - 0.12 * 0.002);
    EXPECT_EQ(s.angle, 0.12 + (0.01 - 0.12 * 0.002));

    headless::ClearDrawLog();
    s.Update();
    s.Render(TestCanvas());
    ASSERT_EQ(CallsOf("DrawImageRotated").size(), 1u);
    // The drawn angle is the one left by the frame before; this frame's own step comes after the
    // drawing.
    EXPECT_EQ(CallsOf("DrawImageRotated")[0].angle, 0.12 + (0.01 - 0.12 * 0.002));
    EXPECT_EQ(CallsOf("DrawImageRotated")[0].x1, 110 + 40);
    EXPECT_EQ(CallsOf("DrawImageRotated")[0].y1, 415 + 25);
    EXPECT_EQ(CallsOf("DrawImageRotated")[0].scale, 1.0);
}

TEST_F(MusicSelectorTest, SwingsLikeAPendulumAndKeepsSwingingWhileHoveredButDrawnUpright) {
    MusicSelector s{TheRun()};
    Rest(s, 1);
    double lowest = 1.0, highest = -1.0;
    for (int i = 0; i < 400; ++i) {  // a period is about 2 pi / sqrt(0.002) = 140 frames
        s.Update();
        s.Render(TestCanvas());
        lowest = std::min(lowest, s.angle);
        highest = std::max(highest, s.angle);
    }
    // Starting at 0.12 with speed 0.01, the swing reaches about sqrt(0.12^2 + 0.01^2 / 0.002) =
    // 0.25 to either side, so 0.2 must be passed and 0.5 never reached. The 400 frames hold nearly
    // three periods, enough to see both ends.
    EXPECT_LT(lowest, -0.2);
    EXPECT_GT(highest, 0.2);
    EXPECT_LT(highest, 0.5);

    double before = s.angle;
    // Hover without a click, so the choice stays and only the way of drawing changes.
    PutMouse(120, 420, 0);
    headless::ClearDrawLog();
    s.Update();
    s.Render(TestCanvas());
    EXPECT_EQ(s.hovered, 1);
    EXPECT_EQ(CallsOf("DrawImage").size(), 1u);
    EXPECT_TRUE(CallsOf("DrawImageRotated").empty());
    EXPECT_NE(s.angle, before);
}

TEST_F(MusicSelectorTest, SeekingHoldsTheSwingAtItsStart) {
    MusicSelector s{TheRun()};
    s.Init(110, -100, images, 1);
    s.SetTarget(110.0, 415.0);
    PutMouse(0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        s.Update();
        s.Render(TestCanvas());
        // An ASSERT, because the angle checks only hold while the selector is still on its way
        // over the 515 pixels to its target.
        ASSERT_EQ(s.seeking, 1);
        EXPECT_EQ(s.angle, 0.12);
        EXPECT_EQ(s.swingSpeed, 0.01);
    }
}

// The choice comes from the save file; a broken one must not index past the pictures.
TEST_F(MusicSelectorTest, ChoiceOutOfRangeFallsBackToTheFirstTrack) {
    // One below the range, one just past the last index 4, and one far out.
    for (int bad : {-1, 5, 1000}) {
        SCOPED_TRACE(bad);
        headless::ClearSoundLog();
        MusicSelector s{TheRun()};
        s.Init(110, 415, images, bad);
        // The fallback is 1 and not 0, since 0 is a valid choice that means silence.
        EXPECT_EQ(s.index, 1);
        EXPECT_EQ(s.image, images[1]);
        ASSERT_FALSE(headless::SoundLog().empty());
        EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tam-n11.mp3");
    }
}

}  // namespace
