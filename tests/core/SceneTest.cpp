// The frame template, the cursor, the fatal-error screen and the frame
// painter, read from the headless draw log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/Scene.h"
#include "platform/Platform.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

int destroyed = 0;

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
    void Render(Canvas& canvas) const override { DrawRectangle(1, 2, 3, 4, 0, 1); }
    void HandOver(Scene* next) { nextScene = next; }
    int updates = 0;
    bool quit = false;
};

std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const DrawCall& call : headless::DrawLog()) ops.push_back(call.op);
    return ops;
}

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
    for (int muted : {0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "muted " << muted);
        TestServices services;
        headless::SetImageSizeForPath("grp\\pointer.dat", 16, 16);
        headless::SetImageSizeForPath("grp\\mute.dat", 22, 22);
        ChangeWindowMode(0);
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
        const size_t drawn = headless::DrawLog().size();
        EXPECT_EQ(scene.RunFrame(false), 1);
        EXPECT_EQ(headless::DrawLog().size(), drawn) << "an unseen frame draws nothing, muted or not";
        options.muted = 0;
        SetPlayerOptions(options);
    }
}

TEST(SceneFrame, QuittingFrameIsNotShown) {
    TestServices services;
    MarkScene scene;
    scene.quit = true;
    EXPECT_EQ(scene.RunFrame(), 0);
    EXPECT_TRUE(headless::DrawLog().empty());
}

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
    FatalError fatal;
    EXPECT_EQ(fatal.raised, 0);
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
    EXPECT_EQ(std::string(fatal.message), std::string(199, 'x'));
}

TEST(SceneHandOver, SuccessorNotPickedUpDiesWithItsScene) {
    TestServices services;
    destroyed = 0;
    {
        MarkScene scene;
        MarkScene* next = new MarkScene();
        scene.HandOver(next);
        EXPECT_EQ(scene.GetNextScene(), next);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(DrawFrameOutside, PaintsTheFourBandsAroundTheRectangle) {
    TestServices services;
    DrawFrameOutside(TestCanvas(), 100, 50, 540, 430, MakeColor(0, 0, 0));
    const auto& log = headless::DrawLog();
    ASSERT_EQ(log.size(), 4u);
    const int expected[4][4] = {{0, 0, 100, 480}, {0, 0, 640, 50}, {0, 430, 640, 480}, {540, 0, 640, 480}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(log[i].op, "DrawRectangle");
        EXPECT_EQ(log[i].filled, 1);
        EXPECT_EQ((std::vector<int>{log[i].x1, log[i].y1, log[i].x2, log[i].y2}),
                  (std::vector<int>(expected[i], expected[i] + 4)));
    }
}

}  // namespace
