// The rules' state as a plain value: stepped without a scene, a platform or
// a generator, at the edges the scene's own tests do not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "play/PlayRules.h"

namespace {

// Checks the gauge, bonus and event arithmetic of PlayRules by calling it directly. Each case
// takes a fresh value from this helper, which calls Start and then forces the wait-for-input
// state, overwrites the fields it needs, makes one call and compares what is left. The last test
// steps one value to its game over and checks that a copy taken earlier has not moved.
PlayRules Started() {
    PlayRules rules;
    rules.Start();
    rules.state = kStateWaitInput;
    return rules;
}

TEST(PlayRules, StallsHoldTheGaugeInsideItsRangeAndAreEventsOnlyWhileTheGameRuns) {
    // A stall is subtracted, so a negative one adds time: 3333 - 100 leaves 3233, while -32768
    // near the ceiling stops at kGaugeCeiling. INT_MIN has no positive int counterpart, so plainly
    // negating it would overflow.
    const struct {
        const char* what;
        int gauge, stall, state, level;
        int gaugeAfter;
        bool event;
    } cases[] = {
        {"no stall, no event", 3333, 0, kStateWaitInput, 1, 3333, false},
        {"a stall longer than the time left", 3333, 5000, kStateWaitInput, 1, 0, true},
        {"a wrapped stall near the ceiling", kGaugeCeiling - 10, -32768, kStateWaitInput, 1, kGaugeCeiling, true},
        {"the most negative stall", 3333, INT_MIN, kStateFalling, 1, kGaugeCeiling, true},
        {"after the game over", 3333, 100, kStateGameOver, 1, 3233, false},
        {"level 100: the time is up", kGaugeFull, -5000, kStateWaitInput, 100, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayRules rules = Started();
        rules.mainGauge = c.gauge;
        rules.state = c.state;
        rules.level = c.level;
        rules.TakeStall(c.stall, 42);
        EXPECT_EQ(rules.mainGauge, c.gaugeAfter);
        // An assertion, because events[0] below may only be read when the event exists.
        ASSERT_EQ(rules.events.size(), c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_EQ(rules.events[0].frame, 42);
            EXPECT_EQ(rules.events[0].kind, PlayEvent::kStall);
            EXPECT_EQ(rules.events[0].value, c.stall);
        }
    }
}

TEST(PlayRules, LinesSoonAfterATurnGiveTheBonusEvenWhenTheGaugeCannotTakeIt) {
    const struct {
        const char* what;
        int gauge, chain, moves;
        bool bonus;
        int gaugeAfter;
    } cases[] = {
        {"first chain step", 5000, 1, 1, true, 5160},
        {"the bonus stops growing at 300", 5000, 9, 0, true, 5300},
        {"the gauge stops at full", kGaugeFull - 50, 3, 1, true, kGaugeFull},
        {"an empty gauge takes nothing", 0, 2, 1, true, 0},
        {"two turns since the last line", 5000, 1, 2, false, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayRules rules = Started();
        rules.mainGauge = c.gauge;
        // Starts nearly empty so that the refill shows; it must reach full in each case, bonus or
        // not.
        rules.subGauge = 10;
        rules.chain = c.chain;
        // A chain of 1 must leave this 2 alone, a chain of 9 must raise it.
        rules.maxChain = 2;
        rules.movesSinceVanish = c.moves;
        EXPECT_EQ(rules.CountLines(4), c.bonus);
        EXPECT_EQ(rules.mainGauge, c.gaugeAfter);
        EXPECT_EQ(rules.subGauge, kGaugeFull);
        EXPECT_EQ(rules.maxChain, std::max(2, c.chain));
        EXPECT_EQ(rules.vanishedCount, 4);
        EXPECT_EQ(rules.movesSinceVanish, 0);
    }
}

TEST(PlayRules, ACopyStepsApartFromItsOriginal) {
    PlayRules rules = Started();
    rules.Turn(3, 5, 2, 10);
    const PlayRules before = rules;
    while (!rules.TickGauges()) {
    }
    EXPECT_EQ(rules.state, kStateGameOver);
    EXPECT_EQ(before.state, kStateRotating);
    EXPECT_EQ(before.mainGauge, 3333);
    ASSERT_EQ(before.events.size(), 1u);
    // Column 3, row 5 and last argument 2 pack to 53 * 4 + 2 = 214.
    EXPECT_EQ(before.events[0].value, (3 * 16 + 5) * 4 + 2);
}

}  // namespace
