// Whole games without a mouse, through the real Game loop on the headless
// backend: the title's start pressed with Enter (or the pad's A), groups
// turned both ways, a pause, the game-over show and the ending clicked
// through, back to the title. The real mouse never moves; the kept replay
// verifies with zelm-replay, since steering only ever made mouse input.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "ToolSupport.h"
#include "game/GameScenes.h"
#include "core/Game.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/SceneFactory.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Title.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGameFrameCap = 100000;

// What a player presses, on one device. Everything pressed is let go in the next frame.
class Device {
public:
    virtual ~Device() = default;
    virtual void Press(NavAction action, int variant) = 0;
    virtual void Pause() = 0;
    virtual void LetGo() = 0;
};

class Keyboard : public Device {
public:
    // Both keys of each action take turns: arrows and W A S D, Z and J, X and K, Enter and Space.
    void Press(NavAction action, int variant) override {
        static const int kKeys[7][2] = {{0xC8, 0x11}, {0xD0, 0x1F}, {0xCB, 0x1E}, {0xCD, 0x20},
                                        {0x2C, 0x24}, {0x2D, 0x25}, {0x1C, 0x39}};
        Down(kKeys[static_cast<int>(action)][variant & 1]);
    }
    void Pause() override { Down(0x19); }
    void LetGo() override {
        for (int key : held) headless::SetKey(key, false);
        held.clear();
    }

protected:
    void Down(int key) {
        headless::SetKey(key, true);
        held.insert(key);
    }

private:
    std::set<int> held;
};

// The player's own keys for every steering action and the pause: none of today's.
class ReboundKeyboard : public Device {
public:
    static constexpr int kKeys[7] = {0x16, 0x31, 0x30, 0x22, 0x10, 0x2E, 0x2F};  // U N B G, Q C, V
    static constexpr int kPause = 0x21;                                          // F
    static Bindings Bound() {
        Bindings bindings;
        for (int a = 0; a < 7; ++a)
            EXPECT_TRUE(bindings.Bind(static_cast<Action>(a), BoundInput::Key(kKeys[a])).Done());
        EXPECT_TRUE(bindings.Bind(Action::Pause, BoundInput::Key(kPause)).Done());
        return bindings;
    }
    void Press(NavAction action, int) override { keyboard.Down(kKeys[static_cast<int>(action)]); }
    void Pause() override { keyboard.Down(kPause); }
    void LetGo() override { keyboard.LetGo(); }

private:
    struct : Keyboard {
        using Keyboard::Down;
    } keyboard;
};

class Pad : public Device {
public:
    // Directions on the d-pad and the stick in turn; A turns left and confirms, B turns right.
    void Press(NavAction action, int variant) override {
        switch (action) {
            case NavAction::Up:
            case NavAction::Down:
            case NavAction::Left:
            case NavAction::Right:
                if (variant & 1) {
                    static const int kStick[4][2] = {{0, -30000}, {0, 30000}, {-30000, 0}, {30000, 0}};
                    const int* at = kStick[static_cast<int>(action)];
                    headless::SetPadStick(kPad, at[0], at[1]);
                    stickOut = true;
                } else {
                    Down(static_cast<PadButton>(static_cast<int>(PadButton::Up) + static_cast<int>(action)));
                }
                break;
            case NavAction::TurnRight:
                Down(PadButton::B);
                break;
            default:
                Down(PadButton::A);
                break;
        }
    }
    void Pause() override { Down(PadButton::Start); }
    void LetGo() override {
        for (PadButton button : held) headless::SetPadButton(kPad, button, false);
        held.clear();
        if (stickOut) headless::SetPadStick(kPad, 0, 0);
        stickOut = false;
    }

private:
    static constexpr int kPad = 3;
    void Down(PadButton button) {
        headless::SetPadButton(kPad, button, true);
        held.insert(button);
    }
    std::set<PadButton> held;
    bool stickOut = false;
};

struct Played {
    int titlesSeen = 0;  // title scenes the run went through
    bool paused = false, resumed = false;
    int leftTurns = 0, rightTurns = 0;
    std::set<std::pair<int, int>> turnedAt;  // pointer positions of the turns
    bool endingSeen = false;
    int score = -1, maxChain = -1, level = -1, gameOverFrame = -1;
    std::string replay;
    int frames = 0;
};

class KeyboardPadPlayTest : public ::testing::Test {
protected:
    KeyboardPadPlayTest() : services(WithoutInstances()) {
        RegisterGameScenes(TheRun());
        TheRun().flags.debugMode = 1;  // a window, no question
        // No game data here: the menu gets sizes to point at.
        for (const char* name : {"menu_start", "menu_ranking", "menu_story"}) {
            headless::SetImageSizeForPath(std::string("grp\\") + name + ".dat", 200, 60);
            headless::SetImageSizeForPath(std::string("grp\\") + name + "_on.dat", 200, 60);
        }
    }

    // A whole game with the device alone, from the title back to the title.
    Played Play(Device& device) {
        Played run;
        Game game(TheRun(), SceneId::Title);
        if (game.Initialize() != 1) return run;
        headless::SetLoggingEnabled(false);
        Scene* last = nullptr;
        int sceneFrames = 0, playFrames = 0;
        unsigned pattern = 12345;
        game.inputFeed = [&](Scene& scene) {
            device.LetGo();
            sceneFrames = &scene == last ? sceneFrames + 1 : 0;
            last = &scene;
            if (++run.frames > kGameFrameCap) {
                headless::SetQuitRequested(true);
            } else if (dynamic_cast<TitleScene*>(&scene)) {
                if (sceneFrames == 0) ++run.titlesSeen;
                if (run.titlesSeen > 1) headless::SetQuitRequested(true);  // back at the title: done
                if (sceneFrames == 10) device.Press(NavAction::Confirm, 0);
            } else if (auto* play = dynamic_cast<PlayScene*>(&scene)) {
                ++playFrames;
                if (play->paused) run.paused = true;
                if (run.paused && !play->paused) run.resumed = true;
                if (playFrames == 200 || playFrames == 260) {
                    device.Pause();
                } else if (play->paused) {
                    // A player waits: a tap here would press one of the pause's buttons.
                } else if (play->Rules().state == kStateGameOver) {
                    if (sceneFrames % 10 == 0) device.Press(NavAction::Confirm, sceneFrames / 10);
                } else if (playFrames % 3 == 0) {
                    // Moves most of the time, a turn either way now and then.
                    pattern = pattern * 1103515245u + 12345u;
                    const unsigned pick = (pattern >> 16) % 8;
                    const NavAction action = pick < 4   ? static_cast<NavAction>(pick)
                                             : pick < 6 ? NavAction::TurnLeft
                                                        : NavAction::TurnRight;
                    device.Press(action, static_cast<int>(pattern >> 24));
                }
            } else if (dynamic_cast<EndingScene*>(&scene)) {
                run.endingSeen = true;
                if (sceneFrames % 10 == 9) device.Press(NavAction::Confirm, sceneFrames / 10);
            }
        };
        int before = -1;
        int playFrame = 0;  // as the replay counts them: frames run while paused have no record
        bool pausedBefore = false;
        game.afterFrame = [&](Scene& scene, int) {
            auto* play = dynamic_cast<PlayScene*>(&scene);
            if (!play) {
                before = -1;
                return;
            }
            const bool recorded = !pausedBefore;
            pausedBefore = play->paused != 0;
            if (before == kStateWaitInput && play->Rules().state == kStateRotating) {
                run.leftTurns += TheRun().input->leftPressed;
                run.rightTurns += TheRun().input->rightPressed;
                run.turnedAt.insert({TheRun().input->mouseX, TheRun().input->mouseY});
            }
            if (recorded && play->Rules().state == kStateGameOver && run.gameOverFrame < 0) {
                run.score = play->Rules().score;
                run.maxChain = play->Rules().maxChain;
                run.level = play->Rules().level;
                run.gameOverFrame = playFrame;
            }
            before = play->Rules().state;
            if (recorded) ++playFrame;
        };
        game.Run();
        device.LetGo();
        headless::SetQuitRequested(false);
        EXPECT_EQ(HasVirtualPointer(), 1) << "the pointer was the device's to the end";
        for (const auto& entry : fs::directory_iterator(services.Dir() / "Replay"))
            if (entry.path().extension() == ".rpy") run.replay = entry.path().string();
        return run;
    }

    void ExpectAWholeGame(const Played& run) {
        ASSERT_LE(run.frames, kGameFrameCap) << "the run did not end";
        EXPECT_EQ(run.titlesSeen, 2) << "the title, and the title again after the ending";
        EXPECT_TRUE(run.paused && run.resumed);
        EXPECT_GT(run.leftTurns, 5);
        EXPECT_GT(run.rightTurns, 5);
        EXPECT_GT(run.turnedAt.size(), 5u) << "groups all over the field";
        EXPECT_GE(run.gameOverFrame, 0);
        EXPECT_TRUE(run.endingSeen);
        std::printf("%d turns left, %d right on %zu groups; game over in play frame %d: score %d chain %d level %d\n",
                    run.leftTurns, run.rightTurns, run.turnedAt.size(), run.gameOverFrame, run.score, run.maxChain,
                    run.level);

        // Kept by the show's click (Enter or A), and it plays back the same.
        ASSERT_FALSE(run.replay.empty()) << "no replay kept";
        std::string out;
        EXPECT_EQ(RunCommand("'" + kTool + "' verify '" + run.replay + "'", &out), 0) << out;
        EXPECT_EQ(JsonNumber(out, "score"), run.score);
        EXPECT_EQ(JsonNumber(out, "maxChain"), run.maxChain);
        EXPECT_EQ(JsonNumber(out, "level"), run.level);
        EXPECT_EQ(JsonNumber(out, "gameOverFrame"), run.gameOverFrame);
    }

    TestServices services;
};

TEST_F(KeyboardPadPlayTest, AWholeGameWithTheKeyboardOnlyKeepsAReplayThatVerifies) {
    Keyboard keyboard;
    ExpectAWholeGame(Play(keyboard));
}

// Replays hold the pointer and the presses, never keys: a game steered with other keys
// verifies as any other.
TEST_F(KeyboardPadPlayTest, AWholeGameWithReboundKeysKeepsAReplayThatVerifies) {
    SetBindings(ReboundKeyboard::Bound());
    ReboundKeyboard keyboard;
    ExpectAWholeGame(Play(keyboard));
}

TEST_F(KeyboardPadPlayTest, AWholeGameWithAPadOnlyKeepsAReplayThatVerifies) {
    Pad pad;
    ExpectAWholeGame(Play(pad));
}

}  // namespace
