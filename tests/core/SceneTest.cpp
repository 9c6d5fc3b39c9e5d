// The frame template, the cursor, the fatal-error screen and the frame
// painter, read from the headless draw log; the hand-over to a successor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/Scene.h"
#include "core/SceneRunner.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

// Runs scenes on the headless platform and compares what they leave behind. The frame tests call
// RunFrame and read the draw log, where the order of the calls shows what lies on top. The
// hand-over tests use scenes that write their life into the shared list notes, together with the
// random number each drew, so both the order of events and the moment a scene was made can be
// checked. SceneRunner is then stepped over such a hand-over, and the last test checks the frame
// painter's bands.
int destroyed = 0;

// The smallest scene that leaves a trace: its single DrawRectangle stands for the scene's own
// drawing, so the other calls in the log come from the frame template. Setting quit makes Update
// return 0, and updates tells whether Update ran at all.
class MarkScene : public Scene {
public:
    MarkScene() : Scene(TheRun()) {}
    ~MarkScene() override { destroyed++; }
    int Initialize() override { return 1; }
    int Update() override {
        updates++;
        if (quit) return 0;
        return 1;
    }
    void Render(Canvas& canvas) const override { canvas.DrawRectangle(1, 2, 3, 4, 0, 1); }
    int updates = 0;
    bool quit = false;
};

// Reduces the log to the names of the calls in drawing order; tests look at single entries for
// coordinates and images.
std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const DrawCall& call : headless::DrawLog()) ops.push_back(call.op);
    return ops;
}

// The four rows are the full truth table: the pointer is hidden only in a window without playback.
TEST(SceneFrame, CursorFollowsTheMouseWhenFullscreenOrPlayingBack) {
    struct Case {
        int windowed;
        int playingBack;
        bool cursor;
    } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "windowed " << c.windowed << " playback " << c.playingBack);
        TestServices services;
        headless::SetImageSizeForPath("grp\\pointer.dat", 16, 16);
        ChangeWindowMode(c.windowed);
        TheRun().input->mouseX = 123;
        TheRun().input->mouseY = 45;
        TheRun().input->playingBack = c.playingBack;
        MarkScene scene;
        EXPECT_EQ(scene.RunFrame(), 1);
        if (c.cursor) {
            ASSERT_EQ(Ops(), (std::vector<std::string>{"DrawRectangle", "DrawImage", "PresentFrame"}));
            // Entry 0 is the scene's rectangle, so the pointer is drawn after it and lies on top.
            const DrawCall& cursor = headless::DrawLog()[1];
            EXPECT_EQ(cursor.x1, 123);
            EXPECT_EQ(cursor.y1, 45);
            EXPECT_EQ(cursor.transparent, 1);
            EXPECT_EQ(headless::PathOfHandle(cursor.image), "grp\\pointer.dat");
        } else {
            EXPECT_EQ(Ops(), (std::vector<std::string>{"DrawRectangle", "PresentFrame"}));
        }
        TheRun().input->playingBack = 0;
    }
}

// While the sound is off every screen shows the muted mark, over the scene and
// under the pointer; with the sound on the frame is drawn as it always was.
TEST(SceneFrame, TheMutedMarkShowsOnlyWhileMuted) {
    // The second 0 repeats the unmuted case after a muted one, to show that the mark goes away
    // again.
    for (int muted : {0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "muted " << muted);
        TestServices services;
        headless::SetImageSizeForPath("grp\\pointer.dat", 16, 16);
        headless::SetImageSizeForPath("grp\\mute.dat", 22, 22);
        ChangeWindowMode(0);
        // Starts from the current options, so changing the one field keeps the rest.
        PlayerOptions options = GetPlayerOptions();
        options.muted = muted;
        SetPlayerOptions(options);
        MarkScene scene;
        EXPECT_EQ(scene.RunFrame(), 1);
        if (muted) {
            ASSERT_EQ(Ops(), (std::vector<std::string>{"DrawRectangle", "DrawImage", "DrawImage", "PresentFrame"}));
            const DrawCall& mark = headless::DrawLog()[1];
            EXPECT_EQ(headless::PathOfHandle(mark.image), "grp\\mute.dat");
            EXPECT_EQ(mark.x1, kMutedMarkX);
            EXPECT_EQ(mark.y1, kMutedMarkY);
            EXPECT_EQ(mark.blendMode, 0);
            EXPECT_EQ(headless::PathOfHandle(headless::DrawLog()[2].image), "grp\\pointer.dat");
        } else {
            EXPECT_EQ(Ops(), (std::vector<std::string>{"DrawRectangle", "DrawImage", "PresentFrame"}));
        }
        // The log keeps growing from frame to frame, so an unseen frame is checked by its length
        // staying the same.
        const size_t drawn = headless::DrawLog().size();
        EXPECT_EQ(scene.RunFrame(false), 1);
        EXPECT_EQ(headless::DrawLog().size(), drawn) << "an unseen frame draws nothing, muted or not";
        // Takes the mute back, so that the setting does not carry over into what runs next.
        options.muted = 0;
        SetPlayerOptions(options);
    }
}

// The update half looks up (and loads) the mark and the pointer, so the
// render, which cannot load, finds them in: an unseen frame loads neither.
TEST(SceneFrame, TheMarkAndThePointerAreLoadedBeforeTheRender) {
    struct FindingScene : MarkScene {
        void Render(Canvas& canvas) const override {
            // Asks the cache at the start of Render, before anything is drawn. An image loaded any
            // later than the update half would not be found here.
            pointerAtRender = Run().cache->Find("pointer.dat", kImage);
            markAtRender = Run().cache->Find("mute.dat", kImage);
            MarkScene::Render(canvas);
        }
        // Mutable because Render is const. The -2 stays until Render has run.
        mutable int pointerAtRender = -2, markAtRender = -2;
    };
    TestServices services;
    headless::SetImageSizeForPath("grp\\pointer.dat", 16, 16);
    headless::SetImageSizeForPath("grp\\mute.dat", 22, 22);
    ChangeWindowMode(0);
    PlayerOptions options = GetPlayerOptions();
    options.muted = 1;
    SetPlayerOptions(options);
    FindingScene scene;
    const int loadsBefore = headless::LoadCount();
    // The unseen frame has to come first. After a shown frame the images would already be in the
    // cache, and an unchanged load count would prove nothing.
    EXPECT_EQ(scene.RunFrame(false), 1);
    EXPECT_EQ(headless::LoadCount(), loadsBefore) << "nothing is shown: nothing is looked up";
    EXPECT_EQ(scene.RunFrame(), 1);
    ASSERT_EQ(Ops(), (std::vector<std::string>{"DrawRectangle", "DrawImage", "DrawImage", "PresentFrame"}));
    // The handle found during Render must be the one that is drawn afterwards, for the mark here
    // and for the pointer below.
    EXPECT_EQ(scene.markAtRender, headless::DrawLog()[1].image);
    EXPECT_EQ(scene.pointerAtRender, headless::DrawLog()[2].image);
    // Rules out two equal but invalid handles, which would satisfy the comparison above.
    EXPECT_GT(scene.pointerAtRender, 0);
    options.muted = 0;
    SetPlayerOptions(options);
}

// When Update returns 0 the frame ends there: neither Render nor PresentFrame follows, and
// RunFrame passes the 0 on.
TEST(SceneFrame, QuittingFrameIsNotShown) {
    TestServices services;
    MarkScene scene;
    scene.quit = true;
    EXPECT_EQ(scene.RunFrame(), 0);
    EXPECT_TRUE(headless::DrawLog().empty());
}

// The error is raised before the frame begins, so Update does not run and the scene's rectangle is
// absent. Of two messages the later one is shown; the frame then waits once for a key and returns
// 0 to end the run.
TEST(SceneFrame, FatalErrorReplacesTheFrameWithTheLastMessage) {
    TestServices services;
    ChangeWindowMode(1);
    MarkScene scene;
    TheRun().fatal.Raise("first");
    TheRun().fatal.Raise("second");
    EXPECT_EQ(scene.RunFrame(), 0);
    EXPECT_EQ(scene.updates, 0);
    ASSERT_EQ(Ops(), (std::vector<std::string>{"DrawPlainText", "PresentFrame"}));
    const DrawCall& text = headless::DrawLog()[0];
    EXPECT_EQ(text.text, "second");
    EXPECT_EQ(text.x1, 0);
    EXPECT_EQ(text.y1, 0);
    EXPECT_EQ(text.color, MakeColor(255, 0, 0));
    EXPECT_EQ(text.edgeColor, 0u);
    EXPECT_EQ(headless::WaitAnyKeyCount(), 1);
}

TEST(FatalMessage, StartsWithTheDefaultTextAndCutsLongMessagesWhole) {
    FatalError fatal(CurrentPlatform().GameLanguage());
    EXPECT_EQ(fatal.raised, 0);
    // The message is held in CP932 while this source is UTF-8, so the expected text is converted
    // first.
    EXPECT_EQ(std::string(fatal.message), Utf8ToCp932("エラーが発生しました（なにかキーを押してください）"));

    // 99 double-byte characters and one more: 198 bytes fit, the 100th would
    // need bytes 199 and 200 and is left out whole.
    std::string longText;
    for (int i = 0; i < 100; i++) longText += "\x82\xa0";  // あ
    fatal.Raise(longText.c_str());
    EXPECT_EQ(fatal.raised, 1);
    EXPECT_EQ(std::strlen(fatal.message), 198u);
    // Single bytes fill all 199.
    fatal.Raise(std::string(300, 'x').c_str());
    // The limit counts bytes: 300 are cut to 199. The new text also replaces the earlier one and
    // is not added to it.
    EXPECT_EQ(std::string(fatal.message), std::string(199, 'x'));
}

// --- the hand-over -------------------------------------------------------------

// A successor that notes its start (with the random number its Initialize
// draws), its frames and its end. Made with args.script as its name; a
// negative args.score fails its Initialize. It names `next` in its first frame.
std::vector<std::string> notes;

// Its constructor takes the name and the failure flag from the arguments, so one registered maker
// can produce successors that start and successors that do not.
class NotedScene : public Scene {
public:
    NotedScene(RunState& run, const SceneArgs& args) : Scene(run), name(args.script), fails(args.score < 0) {}
    ~NotedScene() override { notes.push_back(name + " ends"); }
    int Initialize() override {
        // Noted before the result is returned, so a scene that fails to start leaves its line too.
        // The number shows its place in the run's random sequence, and with that when the scene
        // was made.
        notes.push_back(name + " draws " + std::to_string(run->random.RandomInt(999)));
        return fails ? 0 : 1;
    }
    int Update() override {
        notes.push_back(name + " frame");
        // The exchange empties next while passing it on, so the hand-over happens once; otherwise
        // each further frame would make another successor. Returning 1 lets the current frame
        // finish as usual.
        if (next) HandOver(SceneId::Story, {0, std::exchange(next, nullptr)});
        return 1;
    }
    void Render(Canvas& /*canvas*/) const override {}
    std::string name;
    bool fails;
    const char* next = nullptr;
};

// On a failed Initialize the unique_ptr destroys the scene on return, so its "ends" note comes
// straight after its "draws" note and the caller gets null.
std::unique_ptr<Scene> MakeNoted(RunState& run, const SceneArgs& args) {
    auto scene = std::make_unique<NotedScene>(run, args);
    if (!scene->Initialize()) return nullptr;
    return scene;
}

class SceneHandOver : public ::testing::Test {
protected:
    SceneHandOver() {
        // The list is global, and scenes of an earlier test may have added to it up to their end.
        notes.clear();
        // Only Story gets a maker here, which leaves Ending free to serve as an id nobody can
        // make.
        TheRun().RegisterScene(SceneId::Story, MakeNoted);
        TheRun().random.SeedRandom(5);
        // A second generator with the same seed works out the expected numbers without moving the
        // run's own one. The argument 999 has to match the one in NotedScene::Initialize.
        Random expected;
        expected.SeedRandom(5);
        for (int& draw : draws) draw = expected.RandomInt(999);
    }
    // Builds the same text as NotedScene::Initialize, from the expected number at the given place
    // in the sequence.
    std::string Draws(const char* name, int draw) const {
        return std::string(name) + " draws " + std::to_string(draws[draw]);
    }

    // Members are made before the constructor body runs, so the services are in place when the
    // body uses TheRun.
    TestServices services;
    int draws[3] = {};  // the generator's first numbers from the seed
};

// Its Initialize draws right at the call, before anything else the frame draws.
TEST_F(SceneHandOver, TheSuccessorIsMadeAtTheCallAndMarkedWithItsId) {
    MarkScene scene;
    EXPECT_TRUE(scene.HandOver(SceneId::Story, {0, "B"}));
    // No frame has run yet, so the note can only come from the HandOver call itself.
    EXPECT_EQ(notes, std::vector<std::string>{Draws("B", 0)});
    EXPECT_EQ(TheRun().random.RandomInt(999), draws[1]) << "the frame draws on after the successor";
    ASSERT_NE(scene.GetNextScene(), nullptr);
    // The id comes from making the scene through the run. The scene built directly in this test
    // has none, as the next check shows.
    EXPECT_EQ(scene.GetNextScene()->Id(), SceneId::Story);
    EXPECT_EQ(scene.Id(), std::nullopt) << "made by hand";
}

// The earlier goes before the later is made, so the later finds what the
// earlier left behind already gone.
TEST_F(SceneHandOver, ALaterSuccessorReplacesTheEarlierWhichEndsFirst) {
    MarkScene scene;
    scene.HandOver(SceneId::Story, {0, "B"});
    scene.HandOver(SceneId::Story, {0, "C"});
    EXPECT_EQ(notes, (std::vector<std::string>{Draws("B", 0), "B ends", Draws("C", 1)}));
    // Ownership passes to the caller, so the scene has no successor left and C lives as long as
    // taken does.
    std::unique_ptr<Scene> taken = scene.TakeNextScene();
    EXPECT_EQ(static_cast<NotedScene*>(taken.get())->name, "C");
    EXPECT_EQ(scene.GetNextScene(), nullptr);
}

// The two failures differ. An id without a maker is turned down before anything happens, so B
// stays in place. For a known id B has to go first, so when C then fails to start there is no
// successor at all.
TEST_F(SceneHandOver, AnUnknownIdChangesNothingAndOneThatCannotStartLeavesNone) {
    MarkScene scene;
    scene.HandOver(SceneId::Story, {0, "B"});
    EXPECT_FALSE(scene.HandOver(SceneId::Ending));
    EXPECT_NE(scene.GetNextScene(), nullptr) << "nobody makes endings here: B stays";
    EXPECT_FALSE(scene.HandOver(SceneId::Story, {-1, "C"}));
    EXPECT_EQ(scene.GetNextScene(), nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{Draws("B", 0), "B ends", Draws("C", 1), "C ends"}));
}

TEST_F(SceneHandOver, ASuccessorNotTakenOverEndsWithItsScene) {
    {
        // The inner block ends the scene before the notes are checked. The successor belongs to it
        // and ends with it.
        MarkScene scene;
        scene.HandOver(SceneId::Story, {0, "B"});
    }
    EXPECT_EQ(notes, (std::vector<std::string>{Draws("B", 0), "B ends"}));
}

// The runner owns the scene that runs and takes the successor over after the
// frame; the scene it replaces ends there.
TEST_F(SceneHandOver, TheRunnerTakesTheSuccessorOverAfterTheFrameAndCountsTheScenes) {
    VirtualPacer pacer{CurrentPlatform()};
    SceneRunner runner(pacer);
    EXPECT_EQ(runner.CurrentId(), std::nullopt);
    // The runner becomes the owner; A draws the first number of the sequence here, before any
    // step.
    runner.Start(TheRun().MakeScene(SceneId::Story, {0, "A"}));
    // A is told to name B in its first frame, which is the step below.
    static_cast<NotedScene*>(runner.Current())->next = "B";
    EXPECT_EQ(runner.CurrentId(), SceneId::Story);
    EXPECT_EQ(runner.Scenes(), 1);
    ASSERT_EQ(runner.Step(false), 1);
    // B is made during A's frame and A ends only afterwards, so for a moment both exist. This is
    // the reverse of replacing a waiting successor, which ends before the new one is made.
    EXPECT_EQ(notes, (std::vector<std::string>{Draws("A", 0), "A frame", Draws("B", 1), "A ends"}));
    EXPECT_EQ(static_cast<NotedScene*>(runner.Current())->name, "B");
    EXPECT_EQ(runner.Scenes(), 2) << "a new scene of the same kind counts";
    // Continuing with nothing ends the running scene and leaves the runner empty.
    runner.Continue(nullptr);
    EXPECT_EQ(runner.Current(), nullptr);
    EXPECT_EQ(notes.back(), "B ends");
}

TEST(DrawFrameOutside, PaintsTheFourBandsAroundTheRectangle) {
    TestServices services;
    DrawFrameOutside(TestCanvas(), 100, 50, 540, 430, MakeColor(0, 0, 0));
    const auto& log = headless::DrawLog();
    ASSERT_EQ(log.size(), 4u);
    // In drawing order: left, top, bottom, right, on a 640 by 480 screen. Each band runs the full
    // height or width, so they overlap in the corners but stop at the rectangle's edges: the left
    // one ends at x = 100, the right one starts at 540.
    const int expected[4][4] = {{0, 0, 100, 480}, {0, 0, 640, 50}, {0, 430, 640, 480}, {540, 0, 640, 480}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(log[i].op, "DrawRectangle");
        EXPECT_EQ(log[i].filled, 1);
        EXPECT_EQ((std::vector<int>{log[i].x1, log[i].y1, log[i].x2, log[i].y2}),
                  (std::vector<int>(expected[i], expected[i] + 4)));
    }
}

}  // namespace
