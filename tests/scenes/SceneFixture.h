// Shared set-up of the scene tests: services on the headless backend, the
// shared images the title uses, picture sizes for the menu, and a frame step
// in the order of the scene loop (input sampled, then the scene's frame).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/HeadlessSpy.h"
#include "../support/TestServices.h"
#include "game/GameScenes.h"
#include "core/RunState.h"
#include "core/SceneFactory.h"
#include "core/SceneRunner.h"
#include "core/Scene.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Story.h"
#include "scenes/Scene_Title.h"

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        std::filesystem::create_directory(services.Dir() / "dat");
        // Menu pictures 200 x 60, heroines 100 x 300, the music selector 60 x 60.
        for (const char* name : {"menu_start", "menu_ranking", "menu_story", "menu_exit"}) {
            headless::SetImageSizeForPath(std::string("grp\\") + name + ".dat", 200, 60);
            headless::SetImageSizeForPath(std::string("grp\\") + name + "_on.dat", 200, 60);
        }
        for (const char* name : {"title_nel", "title_nel2", "title_nel3", "title_orka", "title_death"}) {
            headless::SetImageSizeForPath(std::string("grp\\") + name + ".dat", 100, 300);
        }
        char path[32];
        for (int i = 0; i < 13; ++i) {
            std::snprintf(path, sizeof path, "grp\\block%02d.dat", i);
            headless::SetImageSizeForPath(path, 40, 40);
            TheRun().pictures.blockImages[i] = LoadImageFile(path);
        }
        for (int i = 0; i < 5; ++i) {
            std::snprintf(path, sizeof path, "grp\\music%02d.dat", i);
            headless::SetImageSizeForPath(path, 60, 60);
            TheRun().pictures.musicImages[i] = LoadImageFile(path);
        }
        headless::SetImageSizeForPath("grp\\rank_score.dat", 90, 20);
        TheRun().pictures.rankScoreImage = LoadImageFile("grp\\rank_score.dat");
        TheRun().pictures.rankChainImage = LoadImageFile("grp\\rank_rensa.dat");
        TheRun().pictures.rankLevelImage = LoadImageFile("grp\\rank_level.dat");
        RegisterGameScenes(TheRun());
        TheRun().ForgetMemories();
    }

    ~SceneFixture() override {
        for (int& h : TheRun().pictures.blockImages) h = -1;
        for (int& h : TheRun().pictures.musicImages) h = -1;
        TheRun().pictures.rankScoreImage = TheRun().pictures.rankChainImage = TheRun().pictures.rankLevelImage = -1;
    }

    void WriteScript(const std::string& name, const std::string& text) {
        services.WriteFile("dat/" + name, std::vector<unsigned char>(text.begin(), text.end()));
    }

    // One frame as the loop runs it: input sampled for this frame, then the
    // scene's Update, Render and LateUpdate.
    int Step(Scene& scene, int mouseX, int mouseY, int buttons) {
        headless::SetMouse(mouseX, mouseY);
        headless::SetButtons(buttons);
        TheRun().input->Update();
        if (SceneRunner::PumpEvents(*TheRun().platform)) return scene.EndProgram();
        if (!scene.Update()) return 0;
        scene.Render(TestCanvas());
        return scene.LateUpdate();
    }
    int Step(Scene& scene) { return Step(scene, 0, 0, 0); }

    // A click on the centre of a 200 x 60 menu button at its home place: press, then release.
    void ClickAt(Scene& scene, int x, int y) {
        Step(scene, x, y, 1);
        Step(scene, x, y, 0);
    }

    bool SoundLogHas(const std::string& entry) {
        for (const std::string& s : headless::SoundLog()) {
            if (s == entry) return true;
        }
        return false;
    }

    TestServices services;
};
