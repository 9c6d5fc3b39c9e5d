// A play scene on the headless backend, started as the title starts a game
// and run frame by frame through core's scene runner, with helpers to set
// the board and to click.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../support/HeadlessSpy.h"
#include "../support/TestServices.h"
#include "game/GameScenes.h"
#include "core/RunState.h"
#include "core/GameStart.h"
#include "core/SceneRunner.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = std::make_unique<TestServices>();
        TheRun().pictures.Load(*TheRun().platform);
        RegisterGameScenes(TheRun());
        TheRun().ForgetMemories();
    }

    void TearDown() override {
        runner.reset();
        scene = nullptr;
        services.reset();
    }

    // A new game as a click on the title's start button starts it (a game
    // still running is ended first).
    void StartGame(int seed = 1234) {
        runner.reset();
        SeedRandom(seed);
        std::unique_ptr<Scene> game = StartGameScene(TheRun(), nullptr);
        scene = dynamic_cast<PlayScene*>(game.get());
        ASSERT_NE(scene, nullptr);
        runner = std::make_unique<SceneRunner>(pacer);
        runner->afterFrame = [this](Scene& s, int) {
            if (&s == scene && s.GetNextScene()) successor = s.GetNextScene();
        };
        runner->Continue(std::move(game));
    }

    // One frame step: the frame, the hand-over, the input for the next frame.
    // When the play scene hands over, scene turns null and Successor() tells to whom.
    int Frame() {
        successor = nullptr;
        int result = runner->Step();
        if (successor) scene = nullptr;
        return result;
    }
    Scene* Successor() const { return successor; }

    // Frames until the predicate holds (checked after each frame); false on the cap.
    template <typename F>
    bool RunUntil(F done, int cap = 5000) {
        for (int i = 0; i < cap; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }

    bool RunToWaitInput() {
        return RunUntil([&] { return scene->Rules().state == kStateWaitInput; });
    }

    // The main gauge down to its last unit and the small one empty: the next
    // frame, run here, ends the game.
    void EndTheGame() {
        scene->ArrangeRules().mainGauge = 1;
        scene->ArrangeRules().subGauge = 0;
        Frame();
    }

    // A special game (more than eleven games finished, neither flag set)
    // started and ended; false if it did not come to its game over.
    bool EndASpecialGame() {
        TheRun().saveData->gamesPlayed = 12;
        StartGame();
        if (!scene || scene->Rules().specialGame != 1 || !RunToWaitInput()) return false;
        EndTheGame();
        return scene->Rules().state == kStateGameOver;
    }

    // Mouse to (x, y) and one press of a button (1 left, 2 right), sampled
    // after the next frame; the frame after that sees it, and the button is
    // up again for the one after.
    void Press(int x, int y, int buttons) {
        headless::SetMouse(x, y);
        headless::SetButtons(buttons);
        Frame();
        headless::SetButtons(0);
        Frame();  // sees the press
    }
    void ClickGroup(int column, int row, int buttons = 1) { Press(192 + 42 * column, 112 + 42 * row, buttons); }

    // Rows 0..6 top down, one character per column: '#' blocker, '2'..'7'
    // colours, '.' empty. The drop-out row is left empty.
    void SetBoard(const std::vector<std::string>& rows) {
        Field& f = *scene->field;
        for (int c = 0; c < f.board.Columns(); ++c)
            for (int r = 0; r < f.board.Rows(); ++r) {
                FieldCell& cell = f.board.At(c, r);
                char ch = r < (int)rows.size() ? rows[r][c] : '.';
                cell.color = ch == '#' ? 1 : (ch >= '2' && ch <= '7' ? ch - '0' : 0);
                cell.vanish = ch == '.' ? 200 : 0;
                cell.fallOffset = 0;
                cell.slideX = cell.slideY = 0;
            }
    }

    static int CountSound(const std::string& name) {
        const auto& log = headless::SoundLog();
        return (int)std::count(log.begin(), log.end(), "play sound\\" + name);
    }

    std::unique_ptr<TestServices> services;
    VirtualPacer pacer{CurrentPlatform()};
    std::unique_ptr<SceneRunner> runner;
    PlayScene* scene = nullptr;  // owned by the runner
    Scene* successor = nullptr;
};

// Every cell a blocker: no turn can make a line.
inline std::vector<std::string> BlockerBoard() { return std::vector<std::string>(7, "#######"); }
