// The bot sees a move as the game plays it: on real boards, for every group
// and both buttons, the line cells the bot expects are the ones the play
// scene finds after the click.
#include "PlayTestSupport.h"
#include "play/Bot.h"
#include "play/Field.h"

TEST_F(PlayTest, BotForeseesTheLineCellsOfEveryMove) {
    int movesWithLines = 0;
    int dropOutMovesWithLines = 0;
    for (int seed : {1234, 77, 2026}) {
        SCOPED_TRACE(seed);
        StartGame(seed);
        ASSERT_TRUE(RunToWaitInput());
        const Board start = scene->field->board;
        for (int direction = 1; direction <= 2; ++direction) {
            for (int row = 0; row <= 6; ++row) {
                for (int column = 0; column <= 5; ++column) {
                    SCOPED_TRACE(::testing::Message() << column << "," << row << " button " << direction);
                    scene->field->board = start;
                    scene->ArrangeRules().mainGauge = kGaugeFull;
                    scene->ArrangeRules().subGauge = kGaugeFull;
                    const int expected = Bot::LineCellsAfter(*scene, BotMove{column, row, direction});
                    const int vanishedBefore = scene->Rules().vanishedCount;
                    ClickGroup(column, row, direction);
                    ASSERT_EQ(scene->Rules().state, kStateRotating);
                    ASSERT_TRUE(RunUntil([&] { return scene->Rules().state != kStateRotating; }, 50));
                    EXPECT_EQ(scene->Rules().vanishedCount - vanishedBefore, expected);
                    movesWithLines += expected > 0 ? 1 : 0;
                    dropOutMovesWithLines += expected > 0 && row == 6 ? 1 : 0;
                    ASSERT_TRUE(RunToWaitInput());
                }
            }
        }
    }
    RecordProperty("movesWithLines", movesWithLines);
    RecordProperty("dropOutMovesWithLines", dropOutMovesWithLines);
    EXPECT_GT(movesWithLines, 10);
    EXPECT_GT(dropOutMovesWithLines, 0);
}
