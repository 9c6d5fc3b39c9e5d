// The rules of one game: gauges, chains, time bonus, levels, stalls, clicks.
#include <filesystem>

#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "objects/ImageButton.h"
#include "support/HeadlessSpy.h"

namespace {

// A left click on group (0, 5) turns the 2 of (1, 5) down into column 0 and
// makes a vertical line of four; any other group turns blockers only.
const std::vector<std::string> kLineBoard = {
    "#######", "#######", "#######", "2######", "2######", "22#####", "#######",
};

}  // namespace

TEST(PlayDecay, TablesByLevel) {
    const int sub[] = {0, 10, 70, 110, 150, 150, 250, 10, 90, 150, 210, 230, 350};
    for (int level = 1; level <= 12; ++level) EXPECT_EQ(SubDecay(level), sub[level]) << level;
    EXPECT_EQ(SubDecay(13), 10);
    EXPECT_EQ(SubDecay(19), 30);
    EXPECT_EQ(SubDecay(37), 90);
    EXPECT_EQ(SubDecay(36), 450);  // s = 5, g = 5: the largest cap
    const int mainDecay[][2] = {{1, 10}, {5, 10}, {6, 15}, {11, 15}, {12, 20}, {99, 20}};
    for (const auto& m : mainDecay) EXPECT_EQ(MainDecay(m[0]), m[1]) << m[0];
}

TEST_F(PlayTest, GameWithoutClicksEndsOnThe1334thGaugeTick) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().level = 1;
    scene->ArrangeRules().mainGauge = 3333;
    scene->ArrangeRules().subGauge = kGaugeFull;
    headless::SetMouse(0, 0);
    for (int tick = 1; tick <= 1333; ++tick) {
        Frame();
        ASSERT_EQ(scene->Rules().state, kStateWaitInput) << "tick " << tick;
    }
    EXPECT_EQ(scene->Rules().subGauge, 0);
    EXPECT_EQ(scene->Rules().mainGauge, 3);
    headless::ClearSoundLog();
    Frame();
    EXPECT_EQ(scene->Rules().state, kStateGameOver);
    ASSERT_TRUE(scene->Show().Started());
    EXPECT_EQ(TheRun().input->IsRecording(), 0);
    const auto& sounds = headless::SoundLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "music bgm\\tamsi04.mp3"), sounds.end());
}

TEST_F(PlayTest, ChainsRunAcrossTurnsAndResetAfterATurnWithoutALine) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().chain = 1;  // as after a one-step opening cascade
    scene->ArrangeRules().maxChain = 0;
    scene->ArrangeRules().score = 0;
    scene->ArrangeRules().movesSinceVanish = 0;

    SetBoard(kLineBoard);
    ClickGroup(0, 5);
    ASSERT_TRUE(RunToWaitInput());
    EXPECT_EQ(scene->Rules().chain, 2);
    EXPECT_EQ(scene->Rules().score, 20);  // a line of 4 at chain number 2, level 1

    SetBoard(kLineBoard);
    ClickGroup(0, 5);
    ASSERT_TRUE(RunToWaitInput());
    EXPECT_EQ(scene->Rules().chain, 3);
    EXPECT_EQ(scene->Rules().score, 50);
    EXPECT_EQ(scene->Rules().maxChain, 3);

    SetBoard(BlockerBoard());
    ClickGroup(3, 1, 2);
    ASSERT_TRUE(RunToWaitInput());
    EXPECT_EQ(scene->Rules().chain, 0);

    SetBoard(kLineBoard);
    ClickGroup(0, 5);
    ASSERT_TRUE(RunToWaitInput());
    EXPECT_EQ(scene->Rules().chain, 1);
    EXPECT_EQ(scene->Rules().score, 60);
    EXPECT_EQ(scene->Rules().maxChain, 3);
}

TEST_F(PlayTest, TimeBonusOnlyWithoutWastedTurnsButTheSubGaugeAlwaysRefills) {
    const struct {
        int wastedTurns;
        int bonus;
    } cases[] = {{0, 160}, {1, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wastedTurns);
        StartGame();
        ASSERT_TRUE(RunToWaitInput());
        scene->ArrangeRules().chain = 0;
        scene->ArrangeRules().movesSinceVanish = 0;
        for (int i = 0; i < c.wastedTurns; ++i) {
            SetBoard(BlockerBoard());
            ClickGroup(3, 1);
            ASSERT_TRUE(RunToWaitInput());
        }
        scene->ArrangeRules().mainGauge = 5000;
        scene->ArrangeRules().subGauge = 4000;  // above 0: the ticks leave mainGauge alone
        scene->flashFrames = 0;
        SetBoard(kLineBoard);
        headless::ClearSoundLog();
        ClickGroup(0, 5);
        ASSERT_TRUE(RunUntil([&] { return scene->Rules().state == kStateVanishing; }, 20));
        EXPECT_EQ(scene->Rules().chain, 1);
        EXPECT_EQ(scene->Rules().mainGauge, 5000 + c.bonus);
        EXPECT_EQ(scene->Rules().subGauge, kGaugeFull);
        EXPECT_EQ(CountSound("decide10.wav"), c.bonus ? 1 : 0);
        EXPECT_EQ(CountSound("se04.wav"), 1);
        EXPECT_EQ(scene->flashFrames > 0, c.bonus > 0);
        EXPECT_EQ(scene->Rules().movesSinceVanish, 0);
        Frame();  // the bonus picture shows from the next frame on
        EXPECT_EQ(scene->heroineA->image, c.bonus ? TheRun().pictures.playNel3Image : TheRun().pictures.playNelImage);
    }
}

TEST_F(PlayTest, LevelRisesByLineCellsAndMayJump) {
    const struct {
        int levelBefore, vanishedCount, gaugeBefore;
        int level, quizSounds, gauge;
    } cases[] = {
        {1, 24, 3000, 1, 0, 3000},    {1, 25, 3000, 2, 1, 3000},
        {2, 76, 3000, 4, 1, 3000},     // 48 -> 76 in one vanish: one level-up sound
        {6, 150, 9000, 7, 1, 7000},    // pulled halfway down to 5000
        {6, 150, 4000, 7, 1, 4000},    // below 5000: left alone
        {12, 300, 6001, 13, 1, 5501},  // (5000 - 6001) / 2 truncates toward zero
        {8, 200, 9000, 9, 1, 9000},    // not a level of the form 6k + 1
    };
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vanishedCount);
        scene->ArrangeRules().level = c.levelBefore;
        scene->ArrangeRules().vanishedCount = c.vanishedCount;
        scene->ArrangeRules().mainGauge = c.gaugeBefore;
        scene->ArrangeRules().state = kStateVanishing;  // nothing is fading: the step ends at once
        headless::ClearSoundLog();
        scene->StateVanishing();
        EXPECT_EQ(scene->Rules().state, kStateFalling);
        EXPECT_EQ(scene->Rules().level, c.level);
        EXPECT_EQ(CountSound("quiz1.wav"), c.quizSounds);
        EXPECT_EQ(scene->Rules().mainGauge, c.gauge);
        if (c.quizSounds) {
            EXPECT_EQ(scene->Rules().mainDecay, MainDecay(c.level));
            EXPECT_EQ(scene->Rules().subDecay, SubDecay(c.level));
            EXPECT_EQ(scene->field->colorCount, 5);
        }
    }
}

TEST_F(PlayTest, Level100EndsTheGameAtTheNextTick) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().level = 100;
    scene->ArrangeRules().mainGauge = kGaugeFull;
    scene->ArrangeRules().subGauge = kGaugeFull;
    Frame();
    EXPECT_EQ(scene->Rules().state, kStateGameOver);
}

TEST_F(PlayTest, StallTakesItsLengthFromTheMainGauge) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().mainGauge = 5000;
    scene->ArrangeRules().subGauge = kGaugeFull;
    headless::AdvanceTime(1500 - kFramePeriodMs);
    Frame();  // with the frame's own period, a gap of 1.5 s before the sample: stallMs 3500
    ASSERT_EQ(TheRun().input->stallMs, 3500);
    EXPECT_EQ(scene->Rules().mainGauge, 5000);
    Frame();
    EXPECT_EQ(scene->Rules().mainGauge, 1500);
    Frame();  // the stall counts once
    EXPECT_EQ(scene->Rules().mainGauge, 1500);
    EXPECT_EQ(scene->Rules().state, kStateWaitInput);

    // A negative stall (a wrapped value, as a replay from before the live
    // clamp may hold) is taken as it stands, so such a replay plays as recorded.
    TheRun().input->stallMs = -30000;
    const int before = scene->Rules().mainGauge;
    scene->RunFrame();
    EXPECT_GT(scene->Rules().mainGauge, before + 29000);
    EXPECT_EQ(scene->Rules().state, kStateWaitInput);
}

TEST_F(PlayTest, HoverGroupByTruncatingDivision) {
    StartGame();
    const struct {
        int x, y, valid, column, row;
    } cases[] = {
        {150, 112, 0, -1, 0}, {171, 112, 1, 0, 0}, {212, 112, 1, 0, 0}, {213, 112, 1, 1, 0},
        {128, 112, 0, -1, 0}, {87, 112, 0, -2, 0}, {422, 112, 1, 5, 0}, {423, 112, 0, 6, 0},
        {192, 364, 1, 0, 6},  {192, 384, 1, 0, 6}, {192, 385, 0, 0, 7}, {192, 90, 0, 0, -1},
    };
    for (const auto& c : cases) {
        TheRun().input->mouseX = c.x;
        TheRun().input->mouseY = c.y;
        int column = 99, row = 99;
        EXPECT_EQ(scene->GetHoverGroup(column, row), c.valid) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
}

TEST_F(PlayTest, ClicksOutsideTheFieldOrAtTheGameOverTurnNothing) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    SetBoard(kLineBoard);
    scene->ArrangeRules().movesSinceVanish = 0;
    Press(150, 322, 1);  // column -1
    Frame();
    EXPECT_EQ(scene->Rules().state, kStateWaitInput);
    EXPECT_EQ(scene->Rules().movesSinceVanish, 0);
    Press(192, 90, 2);  // above the field
    EXPECT_EQ(scene->Rules().state, kStateWaitInput);

    // The tick that ends the game comes before the click in the same frame.
    scene->ArrangeRules().mainGauge = 1;
    scene->ArrangeRules().subGauge = 0;
    ClickGroup(0, 5);
    EXPECT_EQ(scene->Rules().state, kStateGameOver);
    EXPECT_EQ(scene->Rules().movesSinceVanish, 0);
    EXPECT_EQ(scene->field->CellAt(0, 6).color, 1);
}
