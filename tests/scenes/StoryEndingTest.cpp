// The story scene (skip on release of R, the framed window) and the ending scene (its table,
// the score, the music, the ways out).
#include <memory>

#include "SceneFixture.h"
#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "scenes/Scene_Ending.h"

namespace {

// Story tests share one pattern: write a small script, build the scene on it, run it frame by
// frame, then ask GetNextScene whether it has handed over. A null next scene means the story is
// still running.
class StoryTest : public SceneFixture {
protected:
    // Writes the script under the bare name and loads it through the dat folder. The checks inside
    // are EXPECT because a gtest ASSERT needs a function that returns void, so a failed load is
    // reported but the scene is still returned.
    std::unique_ptr<StoryScene> NewStory(const std::string& script) {
        WriteScript("s.dat", script);
        auto story = std::make_unique<StoryScene>(TheRun());
        EXPECT_EQ(story->LoadScript("dat\\s.dat"), 1);
        return story;
    }
    // The key keeps this state over the following steps until it is set again, so holding R for
    // ten frames takes one call.
    static void HoldR(bool down) { headless::SetKey(0x13, down); }
};

// The four black bars leave a hole from x 120 to 490 and y 90 to 390, and the animation shows
// through it.
TEST_F(StoryTest, PlaysInItsFramedWindowWithSmoothSampling) {
    auto story = NewStory("new,1,a.dat,320,240,0,1,0,0\nsleep,2\n");
    headless::ClearDrawLog();
    EXPECT_EQ(Step(*story), 1);
    std::vector<DrawCall> rects;
    for (const DrawCall& c : headless::DrawLog()) {
        if (c.op == "DrawRectangle") rects.push_back(c);
        // Checked for each draw call of the frame, the script's image as well as the bars.
        EXPECT_EQ(c.samplingMode, 1);
    }
    // ASSERT stops the test here if the count is off, since the loop below indexes four entries.
    ASSERT_EQ(rects.size(), 4u);
    // Left, top, bottom, right, in drawing order. They overlap at the corners, which does no harm
    // as all are solid black.
    const int expected[4][4] = {{0, 0, 120, 480}, {0, 0, 640, 90}, {0, 390, 640, 480}, {490, 0, 640, 480}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i].x1, expected[i][0]);
        EXPECT_EQ(rects[i].y1, expected[i][1]);
        EXPECT_EQ(rects[i].x2, expected[i][2]);
        EXPECT_EQ(rects[i].y2, expected[i][3]);
        EXPECT_EQ(rects[i].color, MakeColor(0, 0, 0));
        EXPECT_EQ(rects[i].filled, 1);
    }
    for (int i = 0; i < 3; ++i) Step(*story);  // the sleep line and its two frames
    EXPECT_EQ(story->GetNextScene(), nullptr);
    // Emptied again so that the last loop sees the handover frame alone.
    headless::ClearDrawLog();
    Step(*story);  // the script ends: the title follows, no black frame this time
    EXPECT_NE(dynamic_cast<TitleScene*>(story->GetNextScene()), nullptr);
    for (const DrawCall& c : headless::DrawLog()) EXPECT_NE(c.op, "DrawRectangle");
}

// A sleep of 100 frames is far longer than the test runs, so a handover here can only come from
// the key.
TEST_F(StoryTest, RSkipsOnReleaseNotOnPress) {
    auto story = NewStory("sleep,100\n");
    HoldR(true);
    for (int i = 0; i < 10; ++i) Step(*story);
    EXPECT_EQ(story->GetNextScene(), nullptr) << "holding R does not skip";
    HoldR(false);
    Step(*story);
    EXPECT_NE(dynamic_cast<TitleScene*>(story->GetNextScene()), nullptr);
}

// The key goes down before the scene exists, so the scene never sees it change from up to down.
// The first step finds it held and stays; the second finds it released and leaves.
TEST_F(StoryTest, RHeldFromBeforeSkipsAtItsRelease) {
    // Starts from "not held", so the hold must be noticed by this scene's own first step and not
    // carried in by the flag.
    TheRun().Memory<StoryMemory>().skipKeyWasDown = 0;
    HoldR(true);
    auto story = NewStory("sleep,100\n");
    Step(*story);
    EXPECT_EQ(story->GetNextScene(), nullptr);
    HoldR(false);
    Step(*story);
    EXPECT_NE(story->GetNextScene(), nullptr);
}

// A skip needs the flag at 1 and R up now. The flag lives in the run's memory, not in the scene,
// so a hold that began in one story can count as released in the next one. The inner block
// destroys the first scene before the flag is read.
TEST_F(StoryTest, TheSkipFlagOutlivesTheScene) {
    {
        auto story = NewStory("sleep,1\n");
        HoldR(true);
        Step(*story);
        Step(*story);
        Step(*story);  // ends with R held
        EXPECT_NE(story->GetNextScene(), nullptr);
    }
    EXPECT_EQ(TheRun().Memory<StoryMemory>().skipKeyWasDown, 1);
    HoldR(false);
    // A long script again: it cannot run out on the first frame, so leaving there must be the
    // skip.
    auto next = NewStory("sleep,100\n");
    Step(*next);
    EXPECT_NE(dynamic_cast<TitleScene*>(next->GetNextScene()), nullptr) << "skips on its first frame";

    // R held again at that moment: no skip.
    TheRun().Memory<StoryMemory>().skipKeyWasDown = 1;
    // Flag 1 with R still down is a continued hold and not a release, so the story plays on.
    HoldR(true);
    auto held = NewStory("sleep,100\n");
    Step(*held);
    EXPECT_EQ(held->GetNextScene(), nullptr);
}

TEST_F(StoryTest, AScriptThatCannotBeOpenedReturnsToTheTitleOnItsFirstFrame) {
    TheRun().saveData->specialGamePlayed = 0;
    StoryScene story{TheRun()};
    // Initialize reports success even though the script is missing; the failure shows only as an
    // immediate handover on the first step.
    EXPECT_EQ(story.Initialize(), 1);  // no dat\story.dat here
    Step(story);
    EXPECT_NE(dynamic_cast<TitleScene*>(story.GetNextScene()), nullptr);
}

TEST_F(StoryTest, EscapeEndsTheProgram) {
    auto story = NewStory("sleep,100\n");
    headless::SetKey(1, true);
    // Step passes on the frame's result: 1 to go on, as in the first test, and 0 to end the
    // program.
    EXPECT_EQ(Step(*story), 0);
}

// Ending tests set the saved progress first and build the scene second, because choosing an ending
// reads that progress, picks kind and picture, and starts the music at once.
class EndingTest : public SceneFixture {
protected:
    void Progress(int games, int special, int endingOne) {
        TheRun().saveData->gamesPlayed = games;
        TheRun().saveData->specialGamePlayed = special;
        TheRun().saveData->endingOneSeen = endingOne;
    }
    // Not free of side effects: the first ending of kind 1 sets endingOneSeen in the save data, so
    // a second call with the same score can choose differently unless Progress is called again.
    std::unique_ptr<EndingScene> NewEnding(int score) {
        auto ending = std::make_unique<EndingScene>(TheRun());
        EXPECT_EQ(ending->ChooseEnding(score), 1);
        return ending;
    }
    std::string Picture(EndingScene& e) { return headless::PathOfHandle(e.endingPicture); }
    // Frames until the scene hands over with the left button clicked every frame; -1 if not within max.
    int FramesUntilLeave(EndingScene& e, int max) {
        // The button is down on odd frames and up on even ones, which makes each odd frame a new
        // press. A scene that takes clicks from frame 32 is therefore left on frame 33.
        for (int i = 1; i <= max; ++i) {
            Step(e, 100, 100, i % 2);
            if (e.GetNextScene() != nullptr) return i;
        }
        return -1;
    }
};

TEST_F(EndingTest, KindAndPictureByScoreAndProgress) {
    struct Case {
        int score, games, special, endingOne;
        int kind;
        const char* picture;
    };
    // Below 10000 is kind 4, below 25000 kind 3, and from there kind 2. At 50000, kind 1 also
    // needs 14 games and the special game; at 200000, kind 0 needs ending 1 seen as well. Rows
    // such as 13 against 14 games, or 199999 against 200000, sit on either side of a limit.
    const Case cases[] = {
        {9999, 3, 0, 0, 4, "e4a.dat"},
        {10000, 3, 0, 0, 3, "e3a.dat"},
        {24999, 3, 0, 0, 3, "e3a.dat"},
        {25000, 3, 0, 0, 2, "e2a.dat"},
        {49999, 3, 0, 0, 2, "e2a.dat"},
        {50000, 3, 0, 0, 2, "e2a.dat"},
        {50000, 14, 0, 0, 2, "e2a.dat"},
        {50000, 13, 1, 0, 2, "e2b.dat"},
        {50000, 14, 1, 0, 1, "e1a.dat"},
        {-10, 3, 0, 0, 4, "e4a.dat"},
        // special game behind, ending 1 not yet: the "b" pictures
        {9999, 13, 1, 0, 4, "e4b.dat"},
        {10000, 13, 1, 0, 3, "e3b.dat"},
        {25000, 13, 1, 0, 2, "e2b.dat"},
        // ending 1 seen: "c" pictures, kind 4 back to "a"
        {9999, 20, 1, 1, 4, "e4a.dat"},
        {10000, 20, 1, 1, 3, "e3c.dat"},
        {25000, 20, 1, 1, 2, "e2c.dat"},
        {199999, 20, 1, 1, 1, "e1a.dat"},
        {200000, 20, 1, 1, 0, "e0a.dat"},
        {200000, 20, 1, 0, 1, "e1a.dat"},
        {200000, 13, 1, 1, 2, "e2c.dat"},
        {200000, 20, 0, 1, 2, "e2c.dat"},
        {9999, 20, 0, 1, 4, "e4a.dat"},
        {10000, 20, 0, 1, 3, "e3c.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " games " << c.games << " special " << c.special << " ending1 "
                                        << c.endingOne);
        // Set anew for each row, since the row with 50000 points, 14 games and the special game
        // marks ending 1 as seen in the save data.
        Progress(c.games, c.special, c.endingOne);
        auto ending = NewEnding(c.score);
        EXPECT_EQ(ending->endingKind, c.kind);
        EXPECT_EQ(Picture(*ending), std::string("grp\\") + c.picture);
    }
}

// The first ending of kind 1 cannot be clicked away: it stays for 351 frames and hands over on
// frame 352 by itself. Later endings of kind 1 behave like the others.
TEST_F(EndingTest, FirstEndingOneWaitsItsFramesThenPlaysE10WithTheSameMusic) {
    // The image name is found again at the end of the chain, which proves that this script and no
    // other was loaded.
    WriteScript("e10.dat", "new,1,finale.dat,0,0,0,1,0,0\n");
    Progress(14, 1, 0);
    headless::ClearSoundLog();
    auto ending = NewEnding(50000);
    EXPECT_EQ(ending->endingKind, 1);
    EXPECT_EQ(ending->firstEndingOne, 1);
    EXPECT_EQ(TheRun().saveData->endingOneSeen, 1);
    EXPECT_EQ(headless::SoundLog(), std::vector<std::string>{"music bgm\\tam-y19.mp3"});

    EXPECT_EQ(FramesUntilLeave(*ending, 351), -1) << "clicks are ignored and 351 frames pass";
    Step(*ending);
    auto* story = dynamic_cast<StoryScene*>(ending->GetNextScene());
    ASSERT_NE(story, nullptr);
    // The log still holds its single entry, so the handover neither stopped the tune nor started
    // it again.
    EXPECT_EQ(headless::SoundLog(), std::vector<std::string>{"music bgm\\tam-y19.mp3"}) << "the music goes on";
    ASSERT_NE(story->animation, nullptr);
    // The new story has not been stepped yet; one animation frame by hand runs the script's "new"
    // line and creates the object checked below.
    story->animation->Frame(CurrentPlatform());
    ASSERT_EQ(story->animation->Objects().size(), 1u);
    EXPECT_EQ(headless::PathOfHandle(story->animation->Objects()[0]->image), "grp\\finale.dat");

    // The next game: kind 0 at 200000 with the same tune; kind 1 again below it, now clickable.
    headless::ClearSoundLog();
    Progress(15, 1, 1);
    auto best = NewEnding(200000);
    EXPECT_EQ(best->endingKind, 0);
    EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tam-y19.mp3");
    // One point below the limit for kind 0. Ending 1 is already seen, so firstEndingOne is 0,
    // another tune plays, and clicks work.
    auto again = NewEnding(199999);
    EXPECT_EQ(again->endingKind, 1);
    EXPECT_EQ(again->firstEndingOne, 0);
    EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tamhe08.mp3");
    EXPECT_EQ(FramesUntilLeave(*again, 100), 33);
}

TEST_F(EndingTest, AClickLeavesFromThe32ndFrameOn) {
    Progress(3, 0, 0);
    auto ending = NewEnding(1000);
    for (int i = 1; i <= 31; ++i) Step(*ending, 100, 100, i % 2);  // clicks on frames 1, 3, .., 31
    EXPECT_EQ(ending->GetNextScene(), nullptr);
    // Frame 31 had the button down; this frame lets it go so that frame 33 is a new press.
    Step(*ending, 100, 100, 0);
    Step(*ending, 100, 100, 1);  // frame 33
    EXPECT_NE(ending->GetNextScene(), nullptr);

    // The run above could only show frame 33. Here the button stays untouched for 31 frames and
    // the first press falls on frame 32 itself, the earliest one accepted.
    auto exact = NewEnding(1000);
    for (int i = 1; i <= 31; ++i) Step(*exact);
    Step(*exact, 100, 100, 1);  // frame 32
    EXPECT_NE(exact->GetNextScene(), nullptr);
}

// "クリックで次へ" shows with its edge exactly while a click would leave; the
// first ending of kind 1, which ignores clicks, never shows it.
TEST_F(EndingTest, ThePromptShowsOnceTheSceneTakesTheClick) {
    // Drawn text is logged in code page 932, so the UTF-8 literal has to be converted before
    // comparing.
    const std::string prompt = Utf8ToCp932("クリックで次へ");
    const auto shown = [&prompt]() {
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawFormattedText" && call.text == prompt && call.edgeColor != 0) return true;
        return false;
    };
    Progress(3, 0, 0);
    auto ending = NewEnding(1000);
    for (int frame = 1; frame <= 40; ++frame) {
        // Without clearing each time, a prompt drawn on an earlier frame would still be found.
        headless::ClearDrawLog();
        Step(*ending);
        ASSERT_EQ(shown(), frame >= 32) << "frame " << frame;
    }
    headless::ClearDrawLog();
    Step(*ending, 100, 100, 1);
    EXPECT_NE(ending->GetNextScene(), nullptr);
    EXPECT_FALSE(shown()) << "the frame that leaves";

    Progress(14, 1, 0);
    auto first = NewEnding(50000);
    ASSERT_EQ(first->firstEndingOne, 1);
    // Stops at 351 because the scene leaves on the next frame.
    for (int frame = 1; frame <= 351 && first->GetNextScene() == nullptr; ++frame) {
        headless::ClearDrawLog();
        Step(*first);
        ASSERT_FALSE(shown()) << "frame " << frame;
    }
}

// The number of games played picks the epilogue: 2 leads to a story with music, 3 has none and
// goes to the title, 11 leads to a story and stops the music.
TEST_F(EndingTest, EpilogueByGamesPlayed) {
    WriteScript("e01.dat", "sleep,1\n");
    WriteScript("e06.dat", "sleep,1\n");
    struct Case {
        int games;
        bool story;
        const char* lastSound;  // nullptr: no music call on leaving
    };
    for (const Case c : {Case{2, true, "music bgm\\tamsu01.mp3"}, Case{3, false, nullptr}, Case{11, true, "stop"}}) {
        SCOPED_TRACE(c.games);
        Progress(c.games, 0, 0);
        auto ending = NewEnding(30000);
        for (int i = 0; i < 31; ++i) Step(*ending);
        // Drops the ending's own tune, so what is logged afterwards comes from leaving.
        headless::ClearSoundLog();
        Step(*ending, 100, 100, 1);
        Scene* next = ending->GetNextScene();
        ASSERT_NE(next, nullptr);
        if (c.story) {
            auto* story = dynamic_cast<StoryScene*>(next);
            ASSERT_NE(story, nullptr);
            // Building a story succeeds even without its file, so the scene's type proves little;
            // a first frame that returns 1 shows that the script is there.
            EXPECT_EQ(story->animation->Frame(CurrentPlatform()), 1) << "the epilogue script was opened";
            ASSERT_FALSE(headless::SoundLog().empty());
            EXPECT_EQ(headless::SoundLog().back(), c.lastSound);
        } else {
            EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        }
    }
    EXPECT_STREQ(EpilogueOf(4, 0), "dat\\e02.dat");
    EXPECT_STREQ(EpilogueOf(5, 0), "dat\\e03.dat");
    EXPECT_STREQ(EpilogueOf(7, 0), "dat\\e04.dat");
    EXPECT_STREQ(EpilogueOf(9, 0), "dat\\e05.dat");
    EXPECT_EQ(EpilogueOf(12, 0), nullptr);
    // With the second argument at 1 the count no longer matters: 2 games give e10 here.
    EXPECT_STREQ(EpilogueOf(2, 1), "dat\\e10.dat");
}

TEST_F(EndingTest, DrawsThePictureCentredAndTheScoreInEightDigits) {
    Progress(3, 0, 0);
    // With this size the centred corner is (640 - 400) / 2 = 120 and (480 - 300) / 2 = 90, the
    // values checked below.
    headless::SetImageSizeForPath("grp\\e2a.dat", 400, 300);
    // Eight digits is a minimum: 30000 is padded with zeros, while a nine-digit score keeps all
    // its digits. With 3 games both scores give kind 2 and so the same picture.
    for (const auto& [score, text] : {std::pair{30000, "00030000"}, std::pair{123456789, "123456789"}}) {
        auto ending = NewEnding(score);
        headless::ClearDrawLog();
        Step(*ending);
        const auto& log = headless::DrawLog();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0].op, "DrawRectangle");
        EXPECT_EQ(log[0].x2, 640);
        EXPECT_EQ(log[0].y2, 480);
        EXPECT_EQ(log[1].op, "DrawImage");
        EXPECT_EQ(log[1].x1, 120);
        EXPECT_EQ(log[1].y1, 90);
        EXPECT_EQ(log[2].op, "DrawFormattedText");
        EXPECT_EQ(log[2].x1, 460);
        EXPECT_EQ(log[2].y1, 400);
        EXPECT_EQ(log[2].text, text);
        EXPECT_EQ(log[2].image, ending->scoreFont);
    }
}

// The label stands left of the score, clear of it; the board's answer to the
// game comes while the ending shows, and replaces "sending".
TEST_F(EndingTest, TheScoreIsLabelledAndTheBoardsAnswerShowsWhenItComes) {
    auto ending = NewEnding(30000);
    // Collects the texts of one row in drawing order: score, label, then the board's line. The
    // pointers lead into the draw log, so they must be fetched again after each clear.
    auto textsAt = [](int y) {
        std::vector<const DrawCall*> texts;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawFormattedText" && call.y1 == y) texts.push_back(&call);
        return texts;
    };
    headless::ClearDrawLog();
    Step(*ending);
    std::vector<const DrawCall*> texts = textsAt(400);
    ASSERT_EQ(texts.size(), 2u);  // no board: the score and its label only
    EXPECT_EQ(texts[1]->text, Utf8ToCp932("スコア"));
    // The label's left edge plus its width in the score's font must end before the score begins.
    EXPECT_LT(texts[1]->x1 + GetTextWidth(texts[1]->text.c_str(), ending->scoreFont), texts[0]->x1);

    // This is the run's shared memory, which the scene reads while it draws; changing it between
    // steps shows on the next frame.
    BoardAnswer& answer = TheRun().Memory<BoardAnswer>();
    answer.state = BoardAnswer::Sending;
    headless::ClearDrawLog();
    Step(*ending);
    texts = textsAt(400);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2]->text, Utf8ToCp932("スコアボードに送っています…"));

    answer.state = BoardAnswer::Answered;
    answer.line = Utf8ToCp932("スコアボード：3位（40件中）");
    headless::ClearDrawLog();
    Step(*ending);
    texts = textsAt(400);
    // Still three texts, so the answer took the place of the "sending" line and was not added to
    // it.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2]->text, answer.line);
}

TEST_F(EndingTest, MidiPlaysTheMidFiles) {
    TheRun().flags.useMidi = 1;
    Progress(14, 1, 0);
    headless::ClearSoundLog();
    auto first = NewEnding(60000);
    EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tam-y19.mid");
    // Two games lead to an epilogue with its own music, which lets the last check cover the tune
    // started on leaving.
    Progress(2, 0, 0);
    auto plain = NewEnding(100);
    EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tamhe08.mid");
    WriteScript("e01.dat", "sleep,1\n");
    for (int i = 0; i < 31; ++i) Step(*plain);
    Step(*plain, 100, 100, 1);
    EXPECT_EQ(headless::SoundLog().back(), "music bgm\\tamsu01.mid");
    // The other tests here expect .mp3 names, which need this flag at 0.
    TheRun().flags.useMidi = 0;
}

// Initialize alone acts as an ending for a score of 0, hence kind 4.
TEST_F(EndingTest, InitializeChoosesForZero) {
    Progress(3, 0, 0);
    EndingScene ending{TheRun()};
    EXPECT_EQ(ending.Initialize(), 1);
    EXPECT_EQ(ending.endingKind, 4);
    EXPECT_EQ(ending.finalScore, 0);
}

}  // namespace
