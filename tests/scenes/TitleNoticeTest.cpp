// The notice at the top of the title: a refused replay says why, a notice
// lasts its frames, also into the next title scene, a long one takes two
// lines, and it stays clear of the menu, the music, the faces and the ranking.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "objects/Obj_Notice.h"

namespace {

class TitleNoticeTest : public SceneFixture {
protected:
    // The notice text drawn in the last frame, its lines joined, or "" when none.
    static std::string NoticeDrawn() {
        std::string text;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawFormattedText") text += Cp932ToUtf8(call.text);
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

// Where the title draws, from the draw log: a picture's box by the file it came from.
struct Box {
    std::string what;
    int x1, y1, x2, y2;
};

bool Overlap(const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

std::vector<Box> DrawnBoxes() {
    std::vector<Box> out;
    for (const DrawCall& call : headless::DrawLog()) {
        const std::string path = headless::PathOfHandle(call.image);
        if (call.op == "DrawImage") {
            int w = 0;
            int h = 0;
            GetImageSize(call.image, &w, &h);
            out.push_back({path, call.x1, call.y1, call.x1 + w, call.y1 + h});
        } else if (call.op == "DrawImageStretched") {
            out.push_back({path, call.x1, call.y1, call.x2, call.y2});
        } else if (call.op == "DrawFormattedText") {
            out.push_back({"text", call.x1, call.y1, call.x1 + static_cast<int>(call.text.size()) * 8, call.y1 + 16});
        }
    }
    return out;
}

TEST_F(TitleNoticeTest, AShortAndALongNoticeStayClearOfMenuMusicHeroinesAndRanking) {
    headless::SetImageSizeForPath("grp\\notice_frame.dat", 48, 48);
    headless::SetImageSizeForPath("grp\\font_number.dat", 150, 30);
    LoadImageDivided("grp\\font_number.dat", 10, 10, 1, 15, 30, TheRun().pictures.digitImagesSmall);
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"gone.rpy: リプレイファイルが見つかりません", {"gone.rpy: リプレイファイルが見つかりません"}},
        // 37 letters of a name and the longest reason: wider than the screen leaves one line.
        {std::string(37, 'x') + "...: リプレイファイルが途中で切れています",
         {std::string(37, 'x') + "...:", "リプレイファイルが途中で切れています"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TheRun().ForgetMemories();
        ShowTitleNotice(TheRun(), Utf8ToCp932(c.text), 1000);
        auto title = std::make_unique<TitleScene>(TheRun());
        title->Initialize();
        for (int frame = 0; frame < 60; ++frame) Step(*title);  // the menu home, the music landed
        ASSERT_TRUE(title->notice && title->notice->Shown());
        std::vector<std::string> lines;
        for (const std::string& line : title->notice->lines) lines.push_back(Cp932ToUtf8(line));
        EXPECT_EQ(lines, c.lines);
        const Box frame{"notice", title->notice->left, title->notice->top, title->notice->right, title->notice->bottom};
        EXPECT_GE(frame.x1, 0);
        EXPECT_LE(frame.x2, 640);

        const auto check = [&](const char* when, size_t atLeast) {
            headless::ClearDrawLog();
            Step(*title);
            EXPECT_EQ(NoticeDrawn(), c.lines[0] + (c.lines.size() > 1 ? c.lines[1] : "")) << when;
            size_t others = 0;
            for (const Box& b : DrawnBoxes()) {
                SCOPED_TRACE(std::string(when) + ": " + b.what);
                if (b.what == "grp\\notice_frame.dat" || b.what == "text") {
                    // The frame and its words inside the box the notice says it takes.
                    EXPECT_TRUE(b.x1 >= frame.x1 && b.x2 <= frame.x2 && b.y1 >= frame.y1 && b.y2 <= frame.y2);
                    continue;
                }
                if (b.what.rfind("grp\\menu_", 0) == 0 || b.what.rfind("grp\\music", 0) == 0 ||
                    b.what.rfind("grp\\title_", 0) == 0 || b.what.rfind("grp\\rank_", 0) == 0 ||
                    b.what.rfind("grp\\font_number", 0) == 0) {
                    ++others;
                    EXPECT_FALSE(Overlap(frame, b)) << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2;
                }
            }
            EXPECT_GE(others, atLeast) << when << ": too few of the title's pieces drawn to tell";
        };
        // Four menu buttons, the music, two heroines.
        check("the menu", 7);
        ClickAt(*title, 155, 275);  // the ranking
        for (int frame = 0; frame < 150 && title->rankingState != kRankingShown; ++frame) Step(*title);
        ASSERT_EQ(title->rankingState, kRankingShown);
        // Three headers and six rows of 8 + 3 + 2 digits.
        check("the ranking", 3 + 6 * 13);
    }
    for (int& d : TheRun().pictures.digitImagesSmall) d = -1;
}

}  // namespace
