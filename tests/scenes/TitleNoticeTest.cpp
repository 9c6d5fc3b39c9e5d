// The notice line across the top of the title: a refused replay says why, and
// a notice lasts its frames, also into the next title scene.
#include <filesystem>
#include <fstream>
#include <memory>

#include "SceneFixture.h"

namespace {

class TitleNoticeTest : public SceneFixture {
protected:
    // The notice text drawn across the top in the last frame, or "" when none.
    static std::string NoticeDrawn() {
        std::string text;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawPlainText" && call.y1 < 20) text = Cp932ToUtf8(call.text);
        return text;
    }
    std::string StepAndRead(Scene& scene) {
        headless::ClearDrawLog();
        Step(scene);
        return NoticeDrawn();
    }
};

TEST_F(TitleNoticeTest, ARefusedReplayIsNamedWithWhyForAFewSeconds) {
    std::ifstream in(std::string(ZELM_SOURCE_DIR) + "/tests/fixtures/replays/bot-greedy-12-60turns.rpy",
                     std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(kept.size(), 1000u);
    std::string damaged = kept;
    damaged[kept.size() / 2] = static_cast<char>(damaged[kept.size() / 2] ^ 0x55);
    std::filesystem::create_directories(services.Dir() / "a folder.rpy");
    const std::string longName = std::string(60, 'x') + ".rpy";
    const struct {
        std::string name;
        const char* bytes;  // nullptr: the file is not there (or is the folder)
        size_t size;
        std::string notice;
    } cases[] = {
        {"hello.rpy", "hello", 5, "hello.rpy: リプレイファイルではありません"},
        {"half.rpy", kept.data(), kept.size() / 2, "half.rpy: リプレイファイルが途中で切れています"},
        {"40 bytes.rpy", kept.data(), 40, "40 bytes.rpy: リプレイファイルが途中で切れています"},
        {"damaged.rpy", damaged.data(), damaged.size(), "damaged.rpy: リプレイファイルが壊れています"},
        {"gone.rpy", nullptr, 0, "gone.rpy: リプレイファイルが見つかりません"},
        {"a folder.rpy", nullptr, 0, "a folder.rpy: リプレイファイルを読み込めません"},
        // A long name is cut, so the reason still fits on the line.
        {longName, "hello", 5, std::string(37, 'x') + "...: リプレイファイルではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheRun().ForgetMemories();
        auto title = std::make_unique<TitleScene>(TheRun());
        title->Initialize();
        EXPECT_EQ(StepAndRead(*title), "") << "no notice before anything is dropped";
        if (c.bytes) services.WriteFile(c.name, std::vector<unsigned char>(c.bytes, c.bytes + c.size));
        headless::DropFile(services.PathOf(c.name));
        EXPECT_EQ(StepAndRead(*title), c.notice);
        EXPECT_EQ(title->GetNextScene(), nullptr);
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
