// Fourteen games played by the bot through the real scenes, title to ending and back:
// the special game comes as the 13th, its show and finale run, and the progress
// endings follow.
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/SceneRunner.h"
#include "play/Bot.h"
#include "scenes/Scene_Ending.h"

namespace {

struct GameRecord {
    int special = 0;
    int finale = 0;
    int score = 0;
    int endingKind = -1;
    std::string endingPicture;
    std::string epilogue;  // the picture the epilogue script shows first, "" for none
};

class ProgressTest : public SceneFixture {};

TEST_F(ProgressTest, FourteenGamesThroughTheScenes) {
    // Each epilogue shows a picture named after its script, so the test can tell which one ran.
    for (const char* name : {"e01", "e02", "e03", "e04", "e05", "e06", "e10"}) {
        WriteScript(std::string(name) + ".dat", std::string("new,1,") + name + ".dat,0,0,0,1,0,0\nsleep,3\n");
    }
    headless::SetLoggingEnabled(false);  // a few hundred thousand frames of draw calls
    std::vector<GameRecord> games;
    std::unique_ptr<Bot> bot;
    int sceneFrames = 0;
    Scene* seen = nullptr;
    // The player: the bot in a game, clicks through the show and the ending, start on the title.
    auto feed = [&](Scene& current) {
        const bool swapped = &current != seen;
        seen = &current;
        sceneFrames = swapped ? 1 : sceneFrames + 1;
        BotInput input;
        if (auto* play = dynamic_cast<PlayScene*>(&current)) {
            if (swapped) {
                bot = std::make_unique<Bot>("greedy", 200);
                games.emplace_back();
                games.back().special = play->Rules().specialGame;
            }
            if (play->Rules().state == kStateGameOver) {
                games.back().finale |= play->Show().FinaleDone();
                games.back().score = play->Rules().score;
                input.buttons = sceneFrames % 2;  // click through the show
            } else {
                input = bot->Decide(*play);
            }
        } else if (auto* ending = dynamic_cast<EndingScene*>(&current)) {
            if (swapped) {
                games.back().endingKind = ending->endingKind;
                games.back().endingPicture = headless::PathOfHandle(ending->endingPicture);
            }
            input.buttons = sceneFrames % 2;
        } else if (auto* story = dynamic_cast<StoryScene*>(&current)) {
            if (sceneFrames == 2 && !story->animation->Objects().empty()) {
                games.back().epilogue = headless::PathOfHandle(story->animation->Objects()[0]->image);
            }
        } else if (dynamic_cast<TitleScene*>(&current) && sceneFrames == 2) {
            input = BotInput{155, 195, 1};  // the start button
        }
        headless::SetMouse(input.mouseX, input.mouseY);
        headless::SetButtons(input.buttons);
    };
    VirtualPacer pacer{CurrentPlatform()};
    SceneRunner runner(pacer, feed);
    runner.Start(TheRun().MakeScene(SceneId::Title));
    seen = runner.Current();
    sceneFrames = 1;
    for (long frame = 0; frame < 2000000 && !(games.size() == 14 && dynamic_cast<TitleScene*>(runner.Current()));
         ++frame) {
        ASSERT_EQ(runner.Step(), 1) << "frame " << frame;
    }

    ASSERT_EQ(games.size(), 14u);
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 14);
    for (size_t i = 0; i < games.size(); ++i) {
        const GameRecord& g = games[i];
        SCOPED_TRACE(testing::Message() << "game " << i + 1 << " score " << g.score << " ending " << g.endingKind << " "
                                        << g.endingPicture << " epilogue '" << g.epilogue << "'");
        EXPECT_EQ(g.special, i == 12 ? 1 : 0);
        EXPECT_EQ(g.finale, i == 12 ? 1 : 0);
        EXPECT_GE(g.endingKind, 1);
        // Before the special game the "a" pictures ("grp\eNa.dat"); its own ending already shows a "b" one.
        if (i < 12) {
            EXPECT_EQ(g.endingPicture[6], 'a');
        }
        if (i == 12) {
            EXPECT_EQ(g.endingPicture[6], 'b');
        }
        const char* expectedEpilogue = i + 1 == 2    ? "grp\\e01.dat"
                                       : i + 1 == 4  ? "grp\\e02.dat"
                                       : i + 1 == 5  ? "grp\\e03.dat"
                                       : i + 1 == 7  ? "grp\\e04.dat"
                                       : i + 1 == 9  ? "grp\\e05.dat"
                                       : i + 1 == 11 ? "grp\\e06.dat"
                                                     : "";
        if (i < 13) {
            EXPECT_EQ(g.epilogue, expectedEpilogue);
        }
    }
    EXPECT_EQ(TheRun().saveData->specialGamePlayed, 1);
    const GameRecord& last = games[13];
    // The run is deterministic (seeded from the headless clock); its 14th game scores enough.
    ASSERT_GE(last.score, 50000);
    EXPECT_EQ(last.endingKind, 1);
    EXPECT_EQ(last.endingPicture, "grp\\e1a.dat");
    EXPECT_EQ(last.epilogue, "grp\\e10.dat");
    EXPECT_EQ(TheRun().saveData->endingOneSeen, 1);
    std::printf("scores:");
    for (const GameRecord& g : games) std::printf(" %d", g.score);
    std::printf("\n");
}

}  // namespace
