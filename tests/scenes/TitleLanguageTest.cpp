// L on the title: the next language at once, its texts with it, once per press.
#include <filesystem>
#include <fstream>
#include <memory>

#include "SceneFixture.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "support/MoCatalogue.h"

namespace {

// Steps a title scene frame by frame with the L key and checks which language is current and how
// often the language handler ran. The fixture writes a one-entry English catalogue into the test's
// own folder and starts in Japanese. The notice for a dropped text file then shows whether drawn
// texts follow the language. The handler counts in a variable the tests share, so the constructor
// sets it back to 0.
int remembered = 0;

class TitleLanguageTest : public SceneFixture {
protected:
    TitleLanguageTest() {
        std::filesystem::create_directories(services.Dir() / "dat" / "en");
        std::ofstream(services.Dir() / "dat" / "en" / "zelm.mo", std::ios::binary)
            << MoBytes({{"リプレイファイルではありません", "This is not a replay file"}});
        // The handler is set last, so choosing the starting language cannot add to the count.
        SetLanguage("ja");
        remembered = 0;
        SetLanguageHandler([] { ++remembered; });
    }
    ~TitleLanguageTest() override {
        // The handler goes first, so that the change back to Japanese cannot reach it.
        SetLanguageHandler(nullptr);
        SetLanguage("ja");
    }
    std::string NoticeAfterADroppedNonReplay(Scene& title) {
        services.WriteFile("note.txt", {'h', 'i'});
        headless::DropFile(services.PathOf("note.txt"));
        headless::ClearDrawLog();
        Step(title);
        std::string text;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawFormattedText") text += Cp932ToUtf8(call.text);  // the notice's lines
        return text;
    }
};

TEST_F(TitleLanguageTest, EachPressTakesTheNextLanguageOnceAndTheGameRemembersIt) {
    TheRun().ForgetMemories();
    auto title = std::make_unique<TitleScene>(TheRun());
    title->Initialize();
    Step(*title);
    // Starting from ja, the second press has already wrapped round to ja again.
    const char* expected[] = {"en", "ja", "en"};
    for (int press = 0; press < 3; ++press) {
        headless::SetKey(kKeyL, true);
        for (int frame = 0; frame < 5; ++frame) Step(*title);  // held: one switch
        headless::SetKey(kKeyL, false);
        Step(*title);
        EXPECT_EQ(CurrentLanguage(), expected[press]) << press;
        EXPECT_EQ(remembered, press + 1);
    }
    EXPECT_EQ(NoticeAfterADroppedNonReplay(*title), "note.txt: This is not a replay file");
    EXPECT_EQ(title->GetNextScene(), nullptr);
}

TEST_F(TitleLanguageTest, AKeyHeldIntoTheTitleSwitchesNothing) {
    headless::SetKey(kKeyL, true);
    auto title = std::make_unique<TitleScene>(TheRun());
    title->Initialize();
    for (int frame = 0; frame < 5; ++frame) Step(*title);
    headless::SetKey(kKeyL, false);
    Step(*title);
    EXPECT_EQ(CurrentLanguage(), "ja");
    EXPECT_EQ(remembered, 0);
    EXPECT_EQ(NoticeAfterADroppedNonReplay(*title), "note.txt: リプレイファイルではありません");
}

}  // namespace
