// The title: heroines and block icons by progress, the ranking, the menu and dropped files.
#include <memory>

#include "SceneFixture.h"
#include "objects/ImageButton.h"
#include "objects/MusicSelector.h"
#include "objects/Obj_Ranking.h"
#include "platform/Keys.h"
#include "play/Bot.h"
#include "game/ReplayRunner.h"

namespace {

// Builds title scenes from chosen save data and checks what they show and where they lead. A test
// fills in the run's save data first, because the new title picks its heroines, icons and music
// from it; Step and ClickAt then feed the scene pointer and buttons frame by frame. Results are
// read from the title's objects, the headless logs, the next scene, or Step itself, which returns
// 0 to end the program. Icon counters outlive a scene, so ForgetMemories comes before a title that
// must count afresh.
class TitleTest : public SceneFixture {
protected:
    std::unique_ptr<TitleScene> NewTitle() {
        auto title = std::make_unique<TitleScene>(TheRun());
        EXPECT_EQ(title->Initialize(), 1);
        return title;
    }

    std::vector<std::string> IconPictures(TitleScene& title) {
        std::vector<std::string> pictures;
        for (auto& icon : title.blockIcons) pictures.push_back(headless::PathOfHandle(icon->image));
        return pictures;
    }

    // Skips the nine characters before the number: grp\block08.dat gives "08", read as decimal 8.
    static int BlockNumber(const std::string& path) { return std::stoi(path.substr(9, 2)); }  // grp\blockNN.dat
};

TEST_F(TitleTest, HeroinesFollowProgress) {
    struct Case {
        int games, special, endingOne, best;
        int ax, ay;
        const char* a;
        int bx, by;
        const char* b;
    };
    // The pairs repeat every 13 games: 25 games give 25 % 13 = 12, the same as 12 games, and 13
    // games look like none. A y of 1000 lies below the 480-line screen, so that heroine is out of
    // sight. In the rows with ending 1 seen, heroine A changes to title_nel3.dat at a best score
    // of exactly 200000.
    const Case cases[] = {
        {0, 0, 0, 0, 260, 135, "title_nel.dat", 465, 135, "title_orka.dat"},
        {3, 0, 0, 0, 260, 135, "title_nel.dat", 450, 135, "title_orka.dat"},
        {6, 0, 0, 0, 260, 135, "title_nel2.dat", 430, 135, "title_orka.dat"},
        {9, 0, 0, 0, 300, 135, "title_nel2.dat", 470, 135, "title_orka.dat"},
        {12, 0, 0, 0, 360, 135, "title_nel2.dat", 530, 135, "title_death.dat"},
        {13, 0, 0, 0, 260, 135, "title_nel.dat", 465, 135, "title_orka.dat"},
        {25, 0, 0, 0, 360, 135, "title_nel2.dat", 530, 135, "title_death.dat"},
        {-5, 0, 0, 0, 260, 135, "title_nel.dat", 465, 135, "title_orka.dat"},  // damaged save counts as 0
        {-1000000, 0, 0, 0, 260, 135, "title_nel.dat", 465, 135, "title_orka.dat"},
        {13, 1, 0, 0, 260, 1000, "title_nel.dat", 465, 1000, "title_orka.dat"},
        {14, 0, 1, 199999, 345, 135, "title_nel.dat", 465, 1000, "title_orka.dat"},
        {14, 1, 1, 199999, 345, 135, "title_nel.dat", 465, 1000, "title_orka.dat"},
        {14, 1, 1, 200000, 345, 135, "title_nel3.dat", 465, 1000, "title_orka.dat"},
        {6, 0, 1, 200000, 345, 135, "title_nel3.dat", 465, 1000, "title_orka.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "games " << c.games << " special " << c.special << " ending1 " << c.endingOne
                                        << " best " << c.best);
        TheRun().saveData->gamesPlayed = c.games;
        TheRun().saveData->specialGamePlayed = c.special;
        TheRun().saveData->endingOneSeen = c.endingOne;
        TheRun().saveData->ranking[0].score = c.best;
        auto title = NewTitle();
        EXPECT_EQ(title->heroineA->x, c.ax);
        EXPECT_EQ(title->heroineA->y, c.ay);
        EXPECT_EQ(title->heroineA->imageName, c.a);
        EXPECT_EQ(title->heroineB->x, c.bx);
        EXPECT_EQ(title->heroineB->y, c.by);
        EXPECT_EQ(title->heroineB->imageName, c.b);
    }
}

TEST_F(TitleTest, BlockIconsFollowProgress) {
    // No games: r < 0 never holds, so only ordinary pictures 2..6, in rotation.
    auto title = NewTitle();
    auto pictures = IconPictures(*title);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int n = BlockNumber(pictures[i]);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 6);
        // Each icon is one picture on from the one before, wrapping after 6: 4 leads to 3 % 5 + 2
        // = 5, and 6 leads to 5 % 5 + 2 = 2.
        if (i > 0) {
            EXPECT_EQ(n, (BlockNumber(pictures[i - 1]) - 2 + 1) % 5 + 2);
        }
    }

    // After the special game every icon is special, 8..12 in turn; a second title goes on counting.
    TheRun().saveData->specialGamePlayed = 1;
    // Puts the counter back to its start, which the check below relies on: icon i must show i % 5
    // + 8, so the first one is 8.
    TheRun().ForgetMemories();
    auto special = NewTitle();
    pictures = IconPictures(*special);
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(BlockNumber(pictures[i]), int(i % 5) + 8) << i;
    // The first title used counts 0 to 10 for its eleven icons, so this one begins at 11, which is
    // picture 1 + 8 = 9.
    auto second = NewTitle();
    EXPECT_EQ(BlockNumber(IconPictures(*second)[0]), 11 % 5 + 8) << "the counter outlives the scene";

    // After ending 1: no special icons, rotation over 2..7, continued by the next title.
    TheRun().saveData->endingOneSeen = 1;
    TheRun().ForgetMemories();
    auto seen = NewTitle();
    pictures = IconPictures(*seen);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int n = BlockNumber(pictures[i]);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 7);
        if (i > 0) {
            EXPECT_EQ(n, (BlockNumber(pictures[i - 1]) - 2 + 1) % 6 + 2);
        }
    }
    // No ForgetMemories between these two titles: the new one must carry on from the old one's
    // last picture, with 7 leading back to 2.
    const int last = BlockNumber(pictures.back());
    auto next = NewTitle();
    EXPECT_EQ(BlockNumber(IconPictures(*next)[0]), (last - 2 + 1) % 6 + 2) << "the rotor outlives the scene";
}

TEST_F(TitleTest, SomeGamesMixSpecialAndOrdinaryIcons) {
    TheRun().saveData->gamesPlayed = 6;  // r in 0..11, so about half the icons are special
    int special = 0;
    for (int round = 0; round < 10; ++round) {
        auto title = NewTitle();
        for (const std::string& p : IconPictures(*title)) special += BlockNumber(p) >= 8;
    }
    // Ten titles of eleven icons make 110, so about 55 should be special. The limits are wide
    // because the mix varies; they rule out nearly none and nearly all.
    EXPECT_GT(special, 20);
    EXPECT_LT(special, 90);
}

TEST_F(TitleTest, InitializeSetsTheScreenUp) {
    TheRun().saveData->musicIndex = 2;
    TheRun().saveData->ranking[0] = {123456, 12, 7, {}};
    // Sampling mode, caption and file drops are first put in a state the title must change, or the
    // checks below could pass without Initialize touching them.
    SetSamplingMode(1);
    SetMainWindowTitle("replay caption");
    SetFileDropEnabled(0);
    auto title = NewTitle();
    EXPECT_EQ(headless::WindowTitle(), "Zelm");
    EXPECT_EQ(headless::FileDropEnabled(), 1);
    EXPECT_TRUE(SoundLogHas("music bgm\\tampi01.mp3"));
    EXPECT_EQ(title->musicSelector->x, 110);
    // The selector, the score header and the rows wait above the screen at a negative y. homeY is
    // where a row comes to rest: the ranking test finds row 5 at 380 once the ranking is shown.
    EXPECT_EQ(title->musicSelector->y, -100);
    EXPECT_EQ(title->scoreHeader->y, -40);
    EXPECT_EQ(title->scoreHeader->homeY, 155);
    EXPECT_EQ(title->rankingEntries[0]->y, -50);
    EXPECT_EQ(title->rankingEntries[5]->homeY, 380);
    EXPECT_EQ(title->rankingEntries[0]->score, 123456);
    EXPECT_EQ(title->rankingState, kRankingHidden);
    EXPECT_EQ(TheRun().input->playingBack, 0);

    headless::ClearDrawLog();
    Step(*title);
    const auto& log = headless::DrawLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].op, "DrawImage");
    EXPECT_EQ(headless::PathOfHandle(log[0].image), "grp\\back_title.dat");
    EXPECT_EQ(log[0].samplingMode, 0);
    // Heroine B under heroine A: B is drawn first.
    int drawnA = -1, drawnB = -1;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].image == title->heroineA->image) drawnA = int(i);
        if (log[i].image == title->heroineB->image) drawnB = int(i);
    }
    EXPECT_LT(drawnB, drawnA);

    // The selector falls in and comes to rest with its top at 415.
    for (int i = 0; i < 200; ++i) Step(*title);
    EXPECT_EQ(title->musicSelector->y, 415);
    EXPECT_EQ(title->musicSelector->seeking, 0);
}

TEST_F(TitleTest, RankingOpensAndCloses) {
    auto title = NewTitle();
    Step(*title);
    ClickAt(*title, 155, 275);  // ranking button at (55, 245)
    EXPECT_EQ(title->rankingState, kRankingDropping);
    EXPECT_EQ(title->startButton->vx, 15.0);

    // Holding the left button while the rows fall does nothing; both buttons at rest does nothing.
    int frames = 0;
    // The limit of 400 frames keeps rows that never land from hanging the test; the ASSERT after
    // the loop then reports it.
    while (title->rankingState == kRankingDropping && frames < 400) {
        Step(*title, 300, 300, 3);
        ++frames;
    }
    ASSERT_EQ(title->rankingState, kRankingShown);
    for (int i = 0; i < 20; ++i) Step(*title, 300, 300, 3);
    EXPECT_EQ(title->rankingState, kRankingShown) << "both buttons held must not close it";
    EXPECT_GT(title->startButton->x, 55) << "the menu has left to the right";
    EXPECT_EQ(title->rankingEntries[5]->y, 380);

    // Only the button state differs from the steps before: 1 is the left button alone, and that
    // closes the ranking.
    Step(*title, 300, 300, 1);
    EXPECT_EQ(title->rankingState, kRankingHidden);
    // The state changes at once, but the menu, the heroines and the rows need many frames to move
    // to their places.
    for (int i = 0; i < 300; ++i) Step(*title);
    EXPECT_EQ(title->startButton->x, 55);
    EXPECT_EQ(title->startButton->IsInteractive(), 1);
    EXPECT_EQ(title->heroineA->x, title->heroineA->homeX);
    EXPECT_GT(title->rankingEntries[0]->y, 480) << "the rows fell off the screen";
    EXPECT_EQ(title->GetNextScene(), nullptr);
}

TEST_F(TitleTest, LeftButtonHeldFromOpeningClosesTheRankingWhenItArrives) {
    auto title = NewTitle();
    Step(*title);
    Step(*title, 155, 275, 1);
    int frames = 0;
    while (title->rankingState == kRankingDropping && frames < 400) {
        Step(*title, 155, 275, 1);
        ++frames;
    }
    // The loop stops at the first state other than kRankingDropping, so kRankingHidden here means
    // that the rows landed and the ranking closed within one step. A held button is enough; no
    // fresh press is needed.
    EXPECT_EQ(title->rankingState, kRankingHidden);
    EXPECT_LT(frames, 400);
}

TEST_F(TitleTest, ExitWorksWhileTheRankingIsShown) {
    auto title = NewTitle();
    Step(*title);
    ClickAt(*title, 155, 275);
    // The exit still answers at its usual place after the ranking button was pressed, though the
    // start button is moving away.
    EXPECT_EQ(Step(*title, 115, 450, 1), 0);  // exit button at (15, 420)
}

TEST_F(TitleTest, EscapeAndQuitEndTheProgram) {
    auto title = NewTitle();
    // Escape stays down across both steps, so only the window becoming active turns the 1 into a
    // 0.
    headless::SetKey(1, true);
    headless::SetWindowActive(false);
    EXPECT_EQ(Step(*title), 1) << "Escape counts only while the window is active";
    headless::SetWindowActive(true);
    EXPECT_EQ(Step(*title), 0);
    // Let go first, so that the next 0 can only come from the quit request.
    headless::SetKey(1, false);
    headless::SetQuitRequested(true);
    EXPECT_EQ(Step(*title), 0);
}

TEST_F(TitleTest, StartBuildsAPlaySceneAndRecords) {
    auto title = NewTitle();
    Step(*title);
    // The press alone is enough: the next scene is there after this one step, without a release.
    Step(*title, 155, 195, 1);
    auto* play = dynamic_cast<PlayScene*>(title->GetNextScene());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(TheRun().input->playingBack, 0);
    EXPECT_NE(play->field, nullptr) << "the play scene was initialised";
}

TEST_F(TitleTest, StoryButtonPicksTheScriptByProgress) {
    WriteScript("story.dat", "new,1,plain.dat,0,0,0,1,0,0\n");
    WriteScript("story_d.dat", "new,1,after.dat,0,0,0,1,0,0\n");
    struct Case {
        int special, endingOne;
        const char* picture;
    };
    // Only a special game played with ending 1 not yet seen picks story_d.dat; the other three
    // pairs get story.dat. The picture's name tells which script was loaded.
    for (const Case c : {Case{0, 0, "grp\\plain.dat"}, Case{1, 0, "grp\\after.dat"}, Case{1, 1, "grp\\plain.dat"},
                         Case{0, 1, "grp\\plain.dat"}}) {
        SCOPED_TRACE(c.picture);
        TheRun().saveData->specialGamePlayed = c.special;
        TheRun().saveData->endingOneSeen = c.endingOne;
        auto title = NewTitle();
        Step(*title);
        Step(*title, 155, 355, 1);  // story button at (55, 325)
        auto* story = dynamic_cast<StoryScene*>(title->GetNextScene());
        ASSERT_NE(story, nullptr);
        story->animation->Frame(CurrentPlatform());
        ASSERT_EQ(story->animation->Objects().size(), 1u);
        EXPECT_EQ(headless::PathOfHandle(story->animation->Objects()[0]->image), c.picture);
    }
}

TEST_F(TitleTest, ADroppedFileThatIsNoReplayLeavesTheTitle) {
    auto title = NewTitle();
    services.WriteFile("notareplay.txt", {'h', 'e', 'l', 'l', 'o'});
    headless::DropFile(services.PathOf("notareplay.txt"));
    EXPECT_EQ(Step(*title), 1);
    EXPECT_EQ(title->GetNextScene(), nullptr);
    EXPECT_EQ(TheRun().input->playingBack, 0);
    // Asking again must give nothing, or the same file could be tried again in a later frame.
    std::string left;
    EXPECT_EQ(GetDroppedFilePath(&left), 0) << "the dropped path is cleared";
}

TEST_F(TitleTest, AReplayDroppedFromALongPathIsPlayedBack) {
    headless::SetLoggingEnabled(false);
    Bot bot("idle");
    const BotGame recorded = PlayBotGame(TheRun(), CurrentHeadless(), 77, bot);
    ASSERT_FALSE(recorded.replayPath.empty());
    // Deeper than the 260 bytes a fixed buffer would hold.
    const std::filesystem::path deep = services.Dir() / std::string(200, 'd') / std::string(120, 'e');
    std::filesystem::create_directories(deep);
    const std::filesystem::path dropped = deep / "dropped replay.rpy";
    std::filesystem::copy_file(recorded.replayPath, dropped);
    ASSERT_GT(dropped.string().size(), 260u);

    auto title = NewTitle();
    headless::DropFile(dropped.string());
    Step(*title);
    auto* play = dynamic_cast<PlayScene*>(title->GetNextScene());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(TheRun().input->playingBack, 1);
    EXPECT_NE(headless::WindowTitle(), "Zelm") << "the caption shows the replay's description";
    std::string left;
    EXPECT_EQ(GetDroppedFilePath(&left), 0);
}

// A file handed over by a second start while a game runs (drops are off then)
// waits for the title, which plays it.
TEST_F(TitleTest, AFileHandedOverDuringAGameIsPlayedOnceBackOnTheTitle) {
    headless::SetLoggingEnabled(false);
    Bot bot("idle");
    const BotGame recorded = PlayBotGame(TheRun(), CurrentHeadless(), 78, bot);
    ASSERT_FALSE(recorded.replayPath.empty());

    auto title = NewTitle();
    Step(*title);
    ClickAt(*title, 155, 195);  // the start button at (55, 165)
    std::unique_ptr<Scene> play(title->TakeNextScene());
    ASSERT_NE(dynamic_cast<PlayScene*>(play.get()), nullptr);
    ASSERT_EQ(TheRun().input->playingBack, 0);
    // With this title gone before the file is handed over, it is left for the title that follows
    // the game.
    title.reset();
    AddDroppedFile(recorded.replayPath.c_str());
    for (int frame = 0; frame < 40; ++frame) Step(*play);
    EXPECT_EQ(play->GetNextScene(), nullptr) << "the game goes on";

    headless::SetKey(kKeyR, true);
    Step(*play);
    headless::SetKey(kKeyR, false);
    Step(*play);  // R counts when it is let go
    std::unique_ptr<Scene> back(play->TakeNextScene());
    ASSERT_NE(dynamic_cast<TitleScene*>(back.get()), nullptr);
    play.reset();
    Step(*back);
    std::unique_ptr<Scene> replay(back->TakeNextScene());
    EXPECT_NE(dynamic_cast<PlayScene*>(replay.get()), nullptr);
    EXPECT_EQ(TheRun().input->playingBack, 1);
    // The path is checked too, since playing back any other replay would also set playingBack.
    EXPECT_EQ(TheRun().input->PlaybackPath(), recorded.replayPath);
}

}  // namespace
