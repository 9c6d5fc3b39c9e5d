// Random boards played by random turns through the same steps the play scene
// makes, checking after every call what must always hold, and that the
// generator moved exactly as the refills say it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "FieldBoard.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "play/Field.h"
#include "support/TestServices.h"

namespace {

enum class State { Falling, Vanishing, WaitInput, Rotating };

class RuleGame {
public:
    RuleGame(int seed, std::mt19937& choices) : seed(seed), choices(choices) {}

    void Start() {
        SeedRandom(seed);
        field.Init(7, 8, 0);
        draws = 1;
        CheckDraws({});
        field.colorCount = 3 + static_cast<int>(choices() % 3);
        if (choices() % 2 == 0) {
            // A random board with holes, as if something had just vanished.
            for (int c = 0; c < 7; c++) {
                for (int r = 0; r <= 6; r++) {
                    FieldCell& cell = field.board.At(c, r);
                    if (choices() % 6 == 0) continue;
                    cell.vanish = 0;
                    cell.SetColor(1 + static_cast<int>(choices() % 7));
                }
            }
        }
        Call([&] { return field.CollapseStep(); }, true);
        state = State::Falling;
    }

    // One frame of the play scene's board handling. Returns false once the
    // game has made enough turns.
    bool Frame() {
        switch (state) {
            case State::Falling:
                if (Call([&] { return field.StepFall(); }, true) == 1) {
                    ExpectNothingFalling();
                    if (Call([&] { return field.CollapseStep(); }, true) == 0) break;
                    CheckSettled();
                    state = FindLines() > 0 ? State::Vanishing : State::WaitInput;
                    if (state == State::WaitInput) CheckAtRest();
                }
                break;
            case State::Vanishing:
                fadeFrames++;
                EXPECT_LE(fadeFrames, 21);
                if (Call([&] { return field.StepVanish(); }, false) == 1) {
                    fadeFrames = 0;
                    ExpectNothingFalling();
                    Call([&] { return field.CollapseStep(); }, true);
                    state = State::Falling;
                }
                break;
            case State::WaitInput: {
                if (turns-- <= 0) return false;
                const int column = static_cast<int>(choices() % 7);  // 6 is off the grid
                const int row = static_cast<int>(choices() % 7);
                const int direction = 1 + static_cast<int>(choices() % 2);
                const auto before = fieldtest::Text(field);
                const int done = Call([&] { return field.Rotate(column, row, direction); }, false);
                EXPECT_EQ(done, column <= 5 ? 1 : 0);
                if (done == 0) {
                    EXPECT_EQ(fieldtest::Text(field), before);
                    break;
                }
                ExpectOnlyTheGroupMoved(before, column, row);
                state = State::Rotating;
                break;
            }
            case State::Rotating:
                if (Call([&] { return field.StepSlides(); }, false) == 1) {
                    for (int c = 0; c < 7; c++) Call([&] { return field.TakeBottomCell(c); }, false);
                    state = FindLines() > 0 ? State::Vanishing : State::Falling;
                }
                break;
        }
        CheckAlways();
        return !::testing::Test::HasFailure();
    }

    int turns = 30;
    int linesFound = 0;
    long draws = 0;        // every draw since seeding, the checks' own included
    long refillDraws = 0;  // the field's draws for refills

private:
    // Runs one field operation and checks the generator afterwards. StepFall
    // moves every block that was falling and CollapseStep runs only when none
    // falls, so a top cell at 512 afterwards is a refill of this call.
    template <typename Op>
    int Call(Op op, bool mayRefill) {
        const int result = op();
        std::vector<int> refilled;
        if (mayRefill) {
            for (int c = 0; c < 7; c++)
                if (field.CellAt(c, 0).fallOffset == 512) refilled.push_back(c);
        }
        CheckDraws(refilled);
        return result;
    }

    void ExpectNothingFalling() {
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 8; r++) EXPECT_EQ(field.CellAt(c, r).fallOffset, 0);
    }

    // Replays the sequence: the refills must have drawn exactly these numbers
    // in column order, and nothing else may have drawn.
    void CheckDraws(const std::vector<int>& refilled) {
        const int live = RandomInt(0x7fffffff);
        SeedRandom(seed);
        for (long i = 0; i < draws; i++) RandomInt(1);
        for (int c : refilled) {
            int expected = 1;
            draws++;
            refillDraws++;
            if (RandomInt(100) > 1) {
                draws++;
                refillDraws++;
                int index = RandomInt(field.colorCount - 1);
                if (index == field.excludedColor) index = 5;
                expected = index + 2;
            }
            EXPECT_EQ(field.CellAt(c, 0).color, expected) << "column " << c;
        }
        EXPECT_EQ(RandomInt(0x7fffffff), live) << "the field drew a different number of times";
        draws++;
    }

    int FindLines() {
        int gain = 0, meanColumn = 0, meanRow = 0;
        const int chainBefore = chain;
        std::vector<VanishRecord> list;
        const int found = field.FindLines(gain, chain, 1, meanColumn, meanRow, list);
        CheckDraws({});
        EXPECT_EQ(found, static_cast<int>(list.size()));
        EXPECT_EQ(chain, chainBefore + (found > 0 ? 1 : 0));
        EXPECT_EQ(found > 0, gain > 0);
        for (const VanishRecord& v : list) {
            EXPECT_GE(v.row, 1);
            EXPECT_LE(v.row, 7);  // play rows only
            EXPECT_GE(v.color, 2);
            const FieldCell cell = field.CellAt(v.column, v.row - 1);
            EXPECT_EQ(cell.vanish, 1);
            EXPECT_EQ(cell.color, v.color);
        }
        if (found > 0) {
            EXPECT_GE(meanColumn, 0);
            EXPECT_LE(meanColumn, 6);
            EXPECT_GE(meanRow, 1);
            EXPECT_LE(meanRow, 7);
            linesFound++;
        }
        return found;
    }

    // A turn moves the four blocks of its group among themselves: no block
    // is lost, doubled or moved elsewhere.
    void ExpectOnlyTheGroupMoved(std::vector<std::string> before, int column, int row) {
        std::vector<std::string> after = fieldtest::Text(field);
        std::string groupBefore;
        std::string groupAfter;
        for (int r = row; r <= row + 1; r++) {
            for (int c = column; c <= column + 1; c++) {
                groupBefore += before[r][c];
                groupAfter += after[r][c];
                before[r][c] = after[r][c] = '?';
            }
        }
        std::sort(groupBefore.begin(), groupBefore.end());
        std::sort(groupAfter.begin(), groupAfter.end());
        EXPECT_EQ(groupAfter, groupBefore);
        EXPECT_EQ(after, before);
    }

    void CheckAlways() {
        for (int c = 0; c < 7; c++) {
            for (int r = 0; r < 8; r++) {
                const FieldCell cell = field.CellAt(c, r);
                EXPECT_GE(cell.color, 0);
                EXPECT_LE(cell.color, 7);
                EXPECT_GE(cell.vanish, 0);
                EXPECT_LE(cell.vanish, 200);
                EXPECT_GE(cell.fallOffset, 0);
                if (cell.fallOffset > 0) {
                    EXPECT_EQ(cell.vanish, 0);
                }
                if (r == 7) {
                    EXPECT_EQ(cell.fallOffset, 0);
                    if (state != State::Rotating) {
                        EXPECT_EQ(cell.vanish, 200) << "drop-out row, column " << c;
                    }
                }
            }
        }
    }

    // Falling has stopped: the play rows are full and nothing hangs over a hole.
    void CheckSettled() {
        for (int c = 0; c < 7; c++) {
            for (int r = 0; r <= 6; r++) {
                FieldCell cell = field.CellAt(c, r);
                EXPECT_EQ(cell.fallOffset, 0);
                EXPECT_EQ(cell.IsEmpty(), 0) << c << "," << r;
                if (r < 6 && cell.vanish == 0) {
                    EXPECT_EQ(field.CellAt(c, r + 1).IsEmpty(), 0) << c << "," << r;
                }
            }
        }
    }

    void CheckAtRest() {
        for (int c = 0; c < 7; c++) {
            for (int r = 0; r < 8; r++) {
                const FieldCell cell = field.CellAt(c, r);
                EXPECT_EQ(cell.vanish, r == 7 ? 200 : 0);
                EXPECT_LE(std::fabs(cell.slideX), 0.01);
                EXPECT_LE(std::fabs(cell.slideY), 0.01);
            }
        }
    }

    int seed;
    std::mt19937& choices;
    Field field{TheRun().random};
    State state = State::Falling;
    int chain = 0;
    int fadeFrames = 0;
};

TEST(FieldProperty, RandomBoardsAndTurnsKeepTheRules) {
    TestServices services;
    std::mt19937 choices(20261215);
    int totalLines = 0;
    long totalDraws = 0;
    for (int board = 0; board < 40; board++) {
        const int seed = 1000 + board * 7919;
        TheRun().saveData->endingOneSeen = board % 2;
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        RuleGame game(seed, choices);
        game.Start();
        int frames = 0;
        while (game.Frame() && frames < 20000) frames++;
        ASSERT_FALSE(::testing::Test::HasFailure());
        EXPECT_LT(frames, 20000);
        totalLines += game.linesFound;
        totalDraws += game.refillDraws;
    }
    ::testing::Test::RecordProperty("linesFound", totalLines);
    ::testing::Test::RecordProperty("refillDraws", static_cast<int>(totalDraws));
    // The run must actually have exercised lines and refills.
    EXPECT_GT(totalLines, 40);
    EXPECT_GT(totalDraws, 2000);
}

}  // namespace
