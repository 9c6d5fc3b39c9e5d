// The script engine on the headless backend: timing, parsing, motion, typing and drawing order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/HeadlessSpy.h"
#include "../support/TestServices.h"
#include "scenes/Animation.h"

namespace {

// Plays small scripts through the animation engine one frame at a time and checks what each frame
// leaves behind. Load writes a script to disk and opens it in a new engine; Run and NextFrameCalls
// then advance that engine, and tests look at its live objects, its sleep counter or the logged
// draw calls. Load has to come before the other helpers, which dereference anim. Both stepping
// helpers move the same script on, so the place of a check in a test fixes which script line has
// run by then.
class AnimationTest : public ::testing::Test {
protected:
    AnimationTest() { std::filesystem::create_directory(services.Dir() / "dat"); }

    // Writes the script and opens it in a fresh engine.
    void Load(const std::string& script) {
        services.WriteFile("dat/t.dat", std::vector<unsigned char>(script.begin(), script.end()));
        // The assignment destroys the previous engine, so a loop can call Load for each case;
        // pointers obtained from Object before it must not be used afterwards.
        anim = std::make_unique<Animation>(*TheRun().platform, TheRun().cache.get());
        ASSERT_EQ(anim->Open("dat\\t.dat"), 1);
    }

    // Runs n frames; returns the result of the last.
    int Run(int n) {
        // 1 means the script is still running and 0 that it has ended, so Run(0) reads as running.
        int result = 1;
        for (int i = 0; i < n; ++i) result = anim->Frame(CurrentPlatform());
        return result;
    }

    // Draw calls of one kind made during the next frame.
    std::vector<DrawCall> NextFrameCalls(const std::string& op) {
        // Cleared first so the log holds this one frame. The frame also advances the script, just
        // as Run(1) would.
        headless::ClearDrawLog();
        anim->Frame(CurrentPlatform());
        std::vector<DrawCall> calls;
        for (const DrawCall& c : headless::DrawLog()) {
            if (c.op == op) calls.push_back(c);
        }
        return calls;
    }

    // Null when no live object has the id, which is how tests tell that a line has not run yet.
    ScriptPicture* Object(int id) { return anim->FindObject(id); }

    // Declared before anim: members are destroyed in reverse order, so the engine goes first.
    TestServices services;
    std::unique_ptr<Animation> anim;
};

TEST_F(AnimationTest, SleepHoldsTheScriptForItsFramesAfterItsOwnFrame) {
    struct Case {
        int sleep;
        int framesUntilNextLine;  // the frame that runs the line after the sleep
    };
    // With 40, frame 1 runs the sleep, frames 2 to 41 wait and frame 42 runs the next line. 0 and
    // -5 wait for nothing, so frame 2 does.
    for (const Case c : {Case{40, 42}, Case{0, 2}, Case{-5, 2}, Case{1, 3}}) {
        SCOPED_TRACE(c.sleep);
        Load("sleep," + std::to_string(c.sleep) + "\nnew,1,a.dat,0,0,0,1.0,0,0\n");
        // Stops one frame short, so both sides of the boundary are checked.
        EXPECT_EQ(Run(c.framesUntilNextLine - 1), 1);
        EXPECT_EQ(Object(1), nullptr);
        EXPECT_EQ(Run(1), 1);
        EXPECT_NE(Object(1), nullptr);
        EXPECT_EQ(Run(1), 0) << "the frame after the last line ends the script";
    }
}

TEST_F(AnimationTest, BlankCommentAndOneByteLinesCostNoFrameAndSpacesAndCommentsChangeNothing) {
    // The single frame below must pass over four lines to reach "new". The lone "x" is skipped for
    // its length; a longer unknown word costs a frame.
    Load("# only a comment\n\nx\n   \n new , 1 , my pic.dat , 5 , 6 , 0 , 1.5 , 0 , 1   # trailing note\n");
    EXPECT_EQ(Run(1), 1);
    ScriptPicture* p = Object(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 5);
    EXPECT_EQ(p->y, 6);
    EXPECT_EQ(p->scale, 1.5);
    EXPECT_EQ(p->colourKey, 1);
    EXPECT_EQ(headless::PathOfHandle(p->image), "grp\\mypic.dat") << "spaces vanish even inside names";
    EXPECT_EQ(Run(1), 0);
}

TEST_F(AnimationTest, ConsecutiveCommasAreOneSeparator) {
    // Because runs of commas collapse, an empty field cannot hold a place: the values after it
    // move up.
    Load("new,,7,,,b.dat,,12,34\n");
    Run(1);
    ScriptPicture* p = Object(7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(headless::PathOfHandle(p->image), "grp\\b.dat");
    EXPECT_EQ(p->x, 12);
    EXPECT_EQ(p->y, 34);
}

TEST_F(AnimationTest, MissingFieldsReadAsZeroOrEmptyAndAWordWithoutCommaHasNoFields) {
    Load("new,5,a.dat,50\ntext,6\nnew,0,a.dat,1,1,0,1,0,0\ndelete\nsleep\nmove,5\n");
    Run(2);
    ScriptPicture* p = Object(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 50);
    EXPECT_EQ(p->y, 0);
    // A missing scale is 0, not a default of 1.
    EXPECT_EQ(p->scale, 0.0);
    auto* t = dynamic_cast<ScriptText*>(Object(6));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "");
    EXPECT_EQ(t->framesPerStep, 1);
    Run(1);
    // 0 is a usable id, created here so that the bare "delete" has something to remove.
    EXPECT_NE(Object(0), nullptr);
    Run(1);  // "delete" alone deletes id 0
    EXPECT_EQ(Object(0), nullptr);
    Run(1);  // "sleep" alone waits nothing
    EXPECT_EQ(anim->SleepFrames(), 0);
    Run(1);  // "move,5": 0 frames counts as 1, to (0, 0)
    EXPECT_EQ(p->idle, 0);
    Run(1);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(Run(1), 0);
}

TEST_F(AnimationTest, UnknownCommandCostsItsFrame) {
    Load("jump,1,2\nnew,1,a.dat,0,0,0,1,0,0\n");
    Run(1);
    EXPECT_EQ(Object(1), nullptr);
    Run(1);
    EXPECT_NE(Object(1), nullptr);
}

TEST_F(AnimationTest, MoveOfZeroFramesStandsAtItsTargetOnTheNextFrame) {
    Load("new,1,a.dat,100,200,0,1.0,0,0\nmove,1,0,300,50,0,1.0,0\n");
    Run(2);  // created, then the move is given
    auto calls = NextFrameCalls("DrawImageRotated");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x1, 300);
    EXPECT_EQ(calls[0].y1, 50);
}

TEST_F(AnimationTest, MoveOfTenFramesReachesItsTargetsAndKeepsTurning) {
    // After the id, the move gives frames, x, y, fade, scale and turn per frame. Ten frames make
    // steps of 20 px and 0.1 in scale.
    Load("new,1,a.dat,100,200,0,1.0,0,0\nmove,1,10,300,200,255,2.0,0.1\n");
    Run(2);
    std::vector<DrawCall> frames;
    // The script has no lines left by now, yet its object goes on moving and being drawn.
    for (int i = 0; i < 20; ++i) {
        auto calls = NextFrameCalls("DrawImageRotated");
        ASSERT_EQ(calls.size(), 1u);
        frames.push_back(calls[0]);
    }
    // Index 4 is the fifth step: 100 + 5 * 20 = 200, and the scale is 1 + 5 * 0.1.
    EXPECT_EQ(frames[4].x1, 200);  // 20 px a frame
    EXPECT_NEAR(frames[4].scale, 1.5, 1e-9);
    EXPECT_LT(frames[8].x1, 300);
    for (int i = 9; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].x1, 300);
        EXPECT_EQ(frames[i].y1, 200);
        EXPECT_NEAR(frames[i].scale, 2.0, 1e-9);
        // The drawn blend value is the fade inverted: 255 - 255 = 0.
        EXPECT_EQ(frames[i].blendValue, 0) << "invisible from the tenth frame on";
        EXPECT_NEAR(frames[i].angle, 0.1 * (i + 1), 1e-9) << "the angle has no target";
    }
}

TEST_F(AnimationTest, FadeStopsAtItsTargetFromEitherSide) {
    // From 0 the fade steps by an even 128 / 16 = 8; from 255 the distance is 127, which 16 does
    // not divide, yet it must still land on 128.
    for (int start : {0, 255}) {
        SCOPED_TRACE(start);
        Load("new,1,a.dat,0,0," + std::to_string(start) + ",1,0,0\nmove,1,16,0,0,128,1,0\n");
        Run(2);
        for (int i = 0; i < 15; ++i) anim->Frame(CurrentPlatform());
        auto calls = NextFrameCalls("DrawImageRotated");
        ASSERT_EQ(calls.size(), 1u);
        // The sixteenth frame of the move: 255 - 128 = 127. The later check shows that it does not
        // run past.
        EXPECT_EQ(calls[0].blendValue, 127);
        Run(10);
        calls = NextFrameCalls("DrawImageRotated");
        EXPECT_EQ(calls[0].blendValue, 127);
    }
}

TEST_F(AnimationTest, TextTypesTwoBytesPerStep) {
    const std::string kana = Utf8ToCp932("あいうえおかきくけこ");
    ASSERT_EQ(kana.size(), 20u);
    // The long sleep keeps the script running while the text is typed.
    Load("text,1,10,20," + kana + ",3\nsleep,100\n");
    Run(1);
    std::vector<std::string> shown;
    for (int i = 0; i < 35; ++i) {
        auto calls = NextFrameCalls("DrawPlainText");
        ASSERT_EQ(calls.size(), 1u);
        shown.push_back(calls[0].text);
        EXPECT_EQ(calls[0].x1, 10);
        EXPECT_EQ(calls[0].y1, 20);
        EXPECT_EQ(calls[0].color, MakeColor(255, 240, 230));
    }
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[2], "");
    // Frame index i shows i / 3 * 2 bytes, up to all 20 at index 30. Each kana is two bytes in
    // CP932, so no step splits one.
    EXPECT_EQ(shown[3], kana.substr(0, 2));
    EXPECT_EQ(shown[6], kana.substr(0, 4));
    EXPECT_EQ(shown[29], kana.substr(0, 18));
    EXPECT_EQ(shown[30], kana);
    EXPECT_EQ(shown[34], kana);
}

TEST_F(AnimationTest, ZeroOrFewerFramesPerStepCountAsOne) {
    for (const char* fps : {"0", "-4"}) {
        SCOPED_TRACE(fps);
        Load(std::string("text,1,0,0,abcdef,") + fps + "\nsleep,10\n");
        Run(1);
        EXPECT_EQ(NextFrameCalls("DrawPlainText")[0].text, "");
        EXPECT_EQ(NextFrameCalls("DrawPlainText")[0].text, "ab");
        EXPECT_EQ(NextFrameCalls("DrawPlainText")[0].text, "abcd");
    }
}

TEST_F(AnimationTest, SpacesInTextVanishButAFullWidthSpaceStays) {
    // The full-width space is two bytes in CP932, neither of them an ASCII space.
    const std::string wide = Utf8ToCp932("あ　い");
    Load("text,1,0,0,a b" + wide + ",1\nsleep,10\n");
    Run(1);
    auto* t = dynamic_cast<ScriptText*>(Object(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "ab" + wide);
}

TEST_F(AnimationTest, NewOrTextWithALiveIdReplacesTheObject) {
    Load("new,1,a.dat,0,0,0,1,0,0\ntext,1,0,0,hello,1\nnew,1,b.dat,0,0,0,1,0,0\ntext,2,0,0,x,1\n");
    Run(1);
    ASSERT_NE(Object(1), nullptr);
    Run(1);
    EXPECT_NE(dynamic_cast<ScriptText*>(Object(1)), nullptr);
    // One object, not two: the text took the picture's place under id 1.
    EXPECT_EQ(anim->Objects().size(), 1u);
    Run(1);
    EXPECT_EQ(dynamic_cast<ScriptText*>(Object(1)), nullptr);
    EXPECT_EQ(headless::PathOfHandle(Object(1)->image), "grp\\b.dat");
    EXPECT_EQ(anim->Objects().size(), 1u);
    Run(1);
    EXPECT_EQ(anim->Objects().size(), 2u);
}

TEST_F(AnimationTest, ObjectsDrawInAscendingIdWhateverTheirCreationOrder) {
    // Created as 3, 1, 2, so neither creation order nor its reverse would pass.
    Load("new,3,p3.dat,0,0,0,1,0,0\nnew,1,p1.dat,0,0,0,1,0,0\nnew,2,p2.dat,0,0,0,1,0,0\nsleep,5\n");
    Run(3);
    auto calls = NextFrameCalls("DrawImageRotated");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(headless::PathOfHandle(calls[0].image), "grp\\p1.dat");
    EXPECT_EQ(headless::PathOfHandle(calls[1].image), "grp\\p2.dat");
    EXPECT_EQ(headless::PathOfHandle(calls[2].image), "grp\\p3.dat");
}

TEST_F(AnimationTest, MoveAndDeleteOfADeadIdDoNothing) {
    Load("new,1,a.dat,0,0,0,1,0,0\nmove,9,5,1,1,0,1,0\ndelete,9\ndelete,1trailing\n");
    Run(3);
    EXPECT_NE(Object(1), nullptr);
    EXPECT_EQ(anim->Objects().size(), 1u);
    Run(1);
    EXPECT_EQ(Object(1), nullptr) << "delete reads its number from the rest of the line";
}

TEST_F(AnimationTest, LastLineWithoutLineEndAndCrLfLineEnds) {
    // Were the CR kept, it would end up in the text field.
    Load("text,1,0,0,abc\r\nnew,2,a.dat,7,8,0,1,0,0");
    Run(2);
    auto* t = dynamic_cast<ScriptText*>(Object(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "abc") << "CR LF reads as LF";
    ASSERT_NE(Object(2), nullptr);
    EXPECT_EQ(Object(2)->x, 7);
    EXPECT_EQ(Run(1), 0);
}

TEST_F(AnimationTest, ALineLongerThan1023BytesIsReadAsSeveralLines) {
    // The first read takes the 1023 letters, leaving "sleep,3" as a line of its own. Read whole,
    // the sleep would be lost inside the unknown word.
    Load(std::string(1023, 'a') + "sleep,3\n");
    Run(1);  // 1023 bytes of an unknown command
    EXPECT_EQ(anim->SleepFrames(), 0);
    Run(1);
    EXPECT_EQ(anim->SleepFrames(), 3);
}

TEST_F(AnimationTest, AScriptThatCouldNotBeOpenedEndsAtOnce) {
    Animation missing(*TheRun().platform);
    EXPECT_EQ(missing.Open("dat\\nothere.dat"), 0);
    EXPECT_EQ(missing.Frame(CurrentPlatform()), 0);
}

TEST_F(AnimationTest, DestructorReleasesIdleResources) {
    Load("new,1,a.dat,0,0,0,1,0,0\n");
    Run(2);
    const int live = headless::LiveImageCount();
    EXPECT_GE(live, 1);
    // The clock has to move before the engine is destroyed, so that the image counts as idle.
    headless::AdvanceTime(1001);
    anim.reset();
    // Compared with the earlier count, so images held elsewhere do not matter.
    EXPECT_EQ(headless::LiveImageCount(), live - 1);
}

}  // namespace
