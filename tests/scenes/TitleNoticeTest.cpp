// The notice line across the top of the title: a refused replay says why, and
// a notice lasts its frames, also into the next title scene.
#include <fstream>
#include <memory>

#include "SceneFixture.h"

namespace {

class TitleNoticeTest : public SceneFixture {
protected:
    // The notice text drawn in the last frame, or "" when none.
    static std::string NoticeDrawn() {
        std::string text;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawPlainText") text = Cp932ToUtf8(call.text);
        return text;
    }
    std::string StepAndRead(Scene& scene) {
        headless::ClearDrawLog();
        Step(scene);
        return NoticeDrawn();
    }
};

TEST_F(TitleNoticeTest, ARefusedReplaySaysWhyForAFewSeconds) {
    std::ifstream in(std::string(ZELM_SOURCE_DIR) + "/tests/fixtures/replays/bot-greedy-12-60turns.rpy",
                     std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(kept.size(), 1000u);
    std::string damaged = kept;
    damaged[kept.size() / 2] = static_cast<char>(damaged[kept.size() / 2] ^ 0x55);
    const struct {
        std::string bytes;
        const char* notice;
    } cases[] = {
        {"hello", "リプレイファイルではありません"},
        {kept.substr(0, kept.size() / 2), "リプレイファイルが途中で切れています"},
        {damaged, "リプレイファイルが壊れています"},
    };
    for (const auto& c : cases) {
        TheRun().ForgetMemories();
        auto title = std::make_unique<TitleScene>(TheRun());
        title->Initialize();
        EXPECT_EQ(StepAndRead(*title), "") << "no notice before anything is dropped";
        services.WriteFile("dropped.rpy", std::vector<unsigned char>(c.bytes.begin(), c.bytes.end()));
        headless::DropFile(services.PathOf("dropped.rpy"));
        EXPECT_EQ(StepAndRead(*title), c.notice);
        EXPECT_EQ(title->GetNextScene(), nullptr) << c.notice;
        for (int frame = 1; frame < kTitleNoticeFrames - 1; frame++) Step(*title);
        EXPECT_EQ(StepAndRead(*title), c.notice) << "still there in its last frame";
        EXPECT_EQ(StepAndRead(*title), "") << "gone after " << kTitleNoticeFrames << " frames";
    }
}

TEST_F(TitleNoticeTest, ANoticeCarriesOnIntoTheNextTitle) {
    ShowTitleNotice(TheRun(), Utf8ToCp932("お知らせ"), 3);
    auto first = std::make_unique<TitleScene>(TheRun());
    first->Initialize();
    EXPECT_EQ(StepAndRead(*first), "お知らせ");
    first.reset();
    auto second = std::make_unique<TitleScene>(TheRun());
    second->Initialize();
    EXPECT_EQ(StepAndRead(*second), "お知らせ");
    EXPECT_EQ(StepAndRead(*second), "お知らせ");
    EXPECT_EQ(StepAndRead(*second), "");
}

}  // namespace
