// A play scene on the headless backend, run frame by frame as the scene loop
// runs it, with helpers to set the board and to click.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../support/TestServices.h"
#include "core/Data.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestServicesOptions options;
        options.createSaveData = false;  // LoadSharedImages makes it (no file here: defaults)
        services = std::make_unique<TestServices>(options);
        LoadSharedImages();
        ResetPlaySceneMemory();
        ForgetGaugeColors();
    }

    void TearDown() override {
        delete scene;
        scene = nullptr;
        services.reset();
    }

    // As the title starts a new game.
    void StartGame(int seed = 1234) {
        SeedRandom(seed);
        theInput->Reset();
        theInput->StartRecording();
        scene = new PlayScene();
        scene->Initialize();
    }

    // One period of the scene loop: the frame, then the input for the next one.
    int Frame() {
        int result = scene->RunFrame();
        theInput->Update();
        return result;
    }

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
        return RunUntil([&] { return scene->state == kStateWaitInput; });
    }

    // Mouse to (x, y) and one press of a button (1 left, 2 right) seen by the next frame.
    void Press(int x, int y, int buttons) {
        headless::SetMouse(x, y);
        headless::SetButtons(buttons);
        theInput->Update();
        Frame();  // sees the press
        headless::SetButtons(0);
        theInput->Update();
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
    PlayScene* scene = nullptr;
};

// Every cell a blocker: no turn can make a line.
inline std::vector<std::string> BlockerBoard() { return std::vector<std::string>(7, "#######"); }
