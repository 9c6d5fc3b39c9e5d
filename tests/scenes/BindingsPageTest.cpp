// The bindings page over the title, run by the game's frame step with the
// player's steering: a row chosen with the mouse, the keyboard or a pad takes
// the next key or pad button, a refusal names the action that has it, a right
// click and the defaults button put keys back, every change is in zelm.ini at
// once, and Escape leaves the page, not the game.
#include <fstream>
#include <memory>
#include <sstream>

#include "SceneFixture.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/SceneRunner.h"
#include "core/Settings.h"
#include "platform/Language.h"
#include "scenes/BindingsPage.h"
#include "scenes/SettingsPage.h"
#include "scenes/SettingsWidgets.h"

// Named: the unity build puts the tests of a folder in one unit.
namespace bindingspagetest {

constexpr int kO = 0x18, kEscape = 0x01, kQ = 0x10, kX = 0x2D, kL = 0x26, kDown = 0xD0, kEnter = 0x1C;

std::string ReadIni() {
    std::ifstream in("zelm.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BindingsPageTest : public SceneFixture {
protected:
    BindingsPageTest() {
        headless::SetImageSizeForPath("grp\\menu_exit.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_exit_on.dat", 92, 44);
        DropVirtualPointer();
        PresentFrame();
        TheRun().input->Update();
        runner = std::make_unique<SceneRunner>(pacer);
        runner->steering = &steering;
        auto made = std::make_unique<TitleScene>(TheRun());
        made->Initialize();
        title = made.get();
        runner->Start(std::move(made));
        for (int i = 0; i < 10; ++i) runner->Step();
        // As the game's window keeps them: the settings page is there, its last row opens this one.
        SettingsKeeper& keeper = TheRun().Memory<SettingsKeeper>();
        keeper.current = [] { return PlayerSettings{}; };
        keeper.keep = [](const PlayerSettings&) {};
        Press(kO);
        for (int i = 0; i < 8; ++i) runner->Step();
        Click({kControlCentreX - 20, SettingsPage::RowTop(static_cast<int>(SettingRow::Keys)), 40, 34});
        for (int i = 0; i < 8; ++i) runner->Step();  // the page settles
    }
    ~BindingsPageTest() override { TheRun().Memory<SettingsKeeper>() = {}; }
    int Press(int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
        return runner->Step() && runner->Step();
    }
    int Pad(PadButton button) {
        headless::SetPadButton(1, button, true);
        headless::SetPadButton(1, button, false);
        return runner->Step() && runner->Step();
    }
    void Click(const SteeringTarget& t, int buttons = 1) {
        headless::SetMouse(t.CentreX(), t.CentreY());
        headless::SetButtons(buttons);
        runner->Step();
        headless::SetButtons(0);
        runner->Step();
    }
    const Bindings& Now() const { return TheRun().platform->GetBindings(); }
    std::string Tr(const char* text) const { return TheRun().platform->GameLanguage().Tr(text); }
    bool StatusHas(const std::string& part) const {
        return title->pages.bindings && title->pages.bindings->Status().find(part) != std::string::npos;
    }

    VirtualPacer pacer{CurrentPlatform()};
    PointerSteering steering;
    std::unique_ptr<SceneRunner> runner;
    TitleScene* title = nullptr;
};

TEST_F(BindingsPageTest, AChosenRowTakesTheNextKeyAndZelmIniKeepsIt) {
    ASSERT_NE(title->pages.bindings, nullptr) << "the settings page's keys row opens the page";
    Click(BindingsPage::RowPlace(Action::TurnClockwise));
    EXPECT_EQ(title->pages.bindings->Waiting(), static_cast<int>(Action::TurnClockwise));
    Press(kQ);
    EXPECT_EQ(title->pages.bindings->Waiting(), -1);
    EXPECT_EQ(FormatInputs(Now().Of(Action::TurnClockwise)), "Q,pad:B");
    EXPECT_EQ(ReadIni(), "[KEYS]\nturn_clockwise=Q,pad:B\n");
    EXPECT_TRUE(StatusHas("Q")) << title->pages.bindings->Status();

    // X is free now; R is the way back to the title: refused, and named.
    Click(BindingsPage::RowPlace(Action::Pause));
    Press(0x13);
    EXPECT_TRUE(StatusHas(Tr("タイトルへ戻る"))) << title->pages.bindings->Status();
    EXPECT_TRUE(Now().IsDefault(Action::Pause));
    Click(BindingsPage::RowPlace(Action::Pause));
    Press(kX);
    EXPECT_EQ(FormatInputs(Now().Of(Action::Pause)), "X,pad:Start");

    // A right click puts one row back; the button all of them.
    Click(BindingsPage::RowPlace(Action::TurnClockwise), 2);
    EXPECT_TRUE(Now().IsDefault(Action::TurnClockwise));
    EXPECT_EQ(FormatInputs(Now().Of(Action::Pause)), "X,pad:Start");
    Click(BindingsPage::DefaultsButton());
    EXPECT_EQ(Now(), Bindings());
    EXPECT_EQ(ReadIni(), "[KEYS]\nturn_clockwise=X,K,pad:B\npause=P,pad:Start\n");
}

TEST_F(BindingsPageTest, WhileWaitingKeysDoNothingElseAndEscapeStopsWaitingThenLeaves) {
    const std::string language = TheRun().platform->GameLanguage().Code();
    Click(BindingsPage::RowPlace(Action::Mute));
    Press(kEscape);
    ASSERT_NE(title->pages.bindings, nullptr) << "Escape while waiting only stops the wait";
    EXPECT_EQ(title->pages.bindings->Waiting(), -1);
    EXPECT_EQ(Now(), Bindings());

    // The page takes the keys: L switches no language under it, a mouse click waits no more.
    Click(BindingsPage::RowPlace(Action::Mute));
    Click(BindingsPage::RowPlace(Action::Daily));
    EXPECT_EQ(title->pages.bindings->Waiting(), -1);
    Press(kL);
    EXPECT_EQ(TheRun().platform->GameLanguage().Code(), language);
    EXPECT_EQ(Now(), Bindings());

    headless::SetKey(kEscape, true);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(runner->Step()) << "Escape held leaves the page, not the game";
    headless::SetKey(kEscape, false);
    ASSERT_TRUE(runner->Step());
    EXPECT_EQ(title->pages.bindings, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(runner->Step());
    EXPECT_NE(dynamic_cast<TitleScene*>(runner->Current()), nullptr);
    EXPECT_NE(title->pages.settingsPage, nullptr) << "back on the settings page it was opened from";
}

TEST_F(BindingsPageTest, TheKeyboardAndAPadChooseRowsAndAPadButtonIsBoundLikeAKey) {
    // The first Down lights the first row (the pointer up); Enter chooses it.
    Press(kDown);
    Press(kEnter);
    ASSERT_EQ(title->pages.bindings->Waiting(), static_cast<int>(Action::PointUp));
    Pad(PadButton::X);
    EXPECT_EQ(FormatInputs(Now().Of(Action::PointUp)), "Up,W,pad:X");

    // With the pad alone: down a row, A chooses, Y is the pointer's down now.
    Pad(PadButton::Down);
    Pad(PadButton::A);
    ASSERT_EQ(title->pages.bindings->Waiting(), static_cast<int>(Action::PointDown));
    Pad(PadButton::Y);
    EXPECT_EQ(FormatInputs(Now().Of(Action::PointDown)), "Down,S,pad:Y");
    // ... and it steers: Y leads down from the second row to the third.
    Pad(PadButton::Y);
    Pad(PadButton::A);
    EXPECT_EQ(title->pages.bindings->Waiting(), static_cast<int>(Action::PointLeft));
    // A button another action has is refused, named.
    Pad(PadButton::B);
    EXPECT_TRUE(StatusHas(Tr("右回り"))) << title->pages.bindings->Status();
    EXPECT_EQ(FormatInputs(Now().Of(Action::PointLeft)), "Left,A,pad:Left");
}

// What the page draws: its card, a plate per row at the row's place (lit under
// the pointer, another while it waits), the buttons lit under the pointer, and
// no plain rectangles.
TEST_F(BindingsPageTest, EachRowIsAPlateLitUnderThePointerAndAnotherWhileItWaits) {
    const auto drawn = [this] {
        headless::ClearDrawLog();
        title->pages.bindings->Render(TestCanvas());
        std::vector<std::pair<std::string, SteeringTarget>> images;
        for (const DrawCall& call : headless::DrawLog()) {
            EXPECT_NE(call.op, "DrawRectangle");
            if (call.op == "DrawImage")
                images.push_back({headless::PathOfHandle(call.image), {call.x1, call.y1, 0, 0}});
        }
        return images;
    };
    const auto pictureAt = [](const std::vector<std::pair<std::string, SteeringTarget>>& images,
                              const SteeringTarget& place) {
        for (const auto& [path, at] : images)
            if (at.x == place.x && at.y == place.y) return path;
        return std::string("none");
    };
    ASSERT_NE(title->pages.bindings, nullptr);
    Click(BindingsPage::RowPlace(Action::Pause));  // waiting
    headless::SetMouse(BindingsPage::RowPlace(Action::Daily).CentreX(),
                       BindingsPage::RowPlace(Action::Daily).CentreY());
    runner->Step();
    auto images = drawn();
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().first, "grp\\bindings.dat");
    for (int a = 0; a < kActionCount; ++a) {
        const Action action = static_cast<Action>(a);
        const std::string want = action == Action::Pause   ? "grp\\bindings_row_wait.dat"
                                 : action == Action::Daily ? "grp\\bindings_row_on.dat"
                                                           : "grp\\bindings_row.dat";
        EXPECT_EQ(pictureAt(images, BindingsPage::RowPlace(action)), want) << "row " << a;
    }
    EXPECT_EQ(pictureAt(images, BindingsPage::DefaultsButton()), "grp\\bindings_defaults.dat");
    EXPECT_EQ(pictureAt(images, BindingsPage::CloseButton()), "grp\\bindings_close.dat");

    Press(kEscape);  // no longer waiting: the pointer over the close button lights it alone
    headless::SetMouse(BindingsPage::CloseButton().CentreX(), BindingsPage::CloseButton().CentreY());
    runner->Step();
    images = drawn();
    EXPECT_EQ(pictureAt(images, BindingsPage::RowPlace(Action::Pause)), "grp\\bindings_row.dat");
    EXPECT_EQ(pictureAt(images, BindingsPage::RowPlace(Action::Daily)), "grp\\bindings_row.dat");
    EXPECT_EQ(pictureAt(images, BindingsPage::CloseButton()), "grp\\bindings_close_on.dat");
}

}  // namespace bindingspagetest
