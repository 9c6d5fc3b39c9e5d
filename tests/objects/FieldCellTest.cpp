/*
 * Checks how a field cell picks its colour from the random sequence, slides back into place after
 * a move, and counts as empty once its vanish counter is high enough. The colour tests seed a
 * generator, let the cell draw from it, then seed it again and replay the sequence, so they pin
 * the number of draws as well as the result. That replay reseeds the generator, so it has to come
 * last. The slide tests start an offset and step it until the cell reports that it is done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "objects/FieldCell.h"
#include "platform/Random.h"

namespace {

// True when exactly `draws` numbers were taken from random since it was
// seeded with seed: the next number must match a replay of the sequence.
// Leaves the generator one draw further, in the same state either way.
bool DrewExactly(Random& random, int seed, int draws) {
    // Has to be taken before the reseeding, which throws the live position away. The wide range
    // makes a chance match between two different positions very unlikely.
    const int live = random.RandomInt(0x7fffffff);
    random.SeedRandom(seed);
    // The range given here does not matter as long as each call takes one number from the
    // sequence, whatever its limit.
    for (int i = 0; i < draws; i++) random.RandomInt(1);
    return random.RandomInt(0x7fffffff) == live;
}

struct ColorTableCase {
    int excludedColor;
    std::set<int> colors;  // blocker included
};

class FieldCellRandomize : public ::testing::TestWithParam<ColorTableCase> {};

TEST_P(FieldCellRandomize, ColourTableAndDrawCount) {
    const ColorTableCase& c = GetParam();
    const int seed = 1234 + c.excludedColor;
    Random random;
    random.SeedRandom(seed);
    FieldCell cell;
    std::set<int> seen;
    int draws = 0;
    // With 2 blocker values out of 101, about 59 of the 3000 rounds should give the blocker and
    // some 590 each of the other five colours, so a missing colour is no accident.
    for (int i = 0; i < 3000; i++) {
        cell.Randomize(random, 5, c.excludedColor);
        seen.insert(cell.GetColor());
        // Colour 1 is the blocker and costs one draw; the others cost a second one for the colour
        // index.
        draws += cell.GetColor() == 1 ? 1 : 2;
    }
    EXPECT_EQ(seen, c.colors);
    EXPECT_TRUE(DrewExactly(random, seed, draws));
}

// The drawn index 0..4 stands for colours 2..6, and excludedColor is compared with the index, not
// with the colour. Excluding 2 therefore turns colour 4 into 7, while 5, 7 and -1 match no index
// and change nothing.
INSTANTIATE_TEST_SUITE_P(FiveColours, FieldCellRandomize,
                         ::testing::Values(ColorTableCase{0, {1, 7, 3, 4, 5, 6}}, ColorTableCase{1, {1, 2, 7, 4, 5, 6}},
                                           ColorTableCase{2, {1, 2, 3, 7, 5, 6}}, ColorTableCase{3, {1, 2, 3, 4, 7, 6}},
                                           ColorTableCase{4, {1, 2, 3, 4, 5, 7}}, ColorTableCase{5, {1, 2, 3, 4, 5, 6}},
                                           ColorTableCase{7, {1, 2, 3, 4, 5, 6}},
                                           ColorTableCase{-1, {1, 2, 3, 4, 5, 6}}));

// The first draw decides the blocker (0 or 1 of 0..100); only then is the
// colour index drawn, from 0..colorCount-1.
TEST(FieldCellRandomizeOrder, FollowsTheSequence) {
    int blockerSeeds = 0;
    int colourSeeds = 0;
    for (int seed = 1; seed < 400; seed++) {
        Random random;
        random.SeedRandom(seed);
        // Looks at the two numbers ahead of time; the same seed is then set again so that
        // Randomize meets them from the start.
        const int first = random.RandomInt(100);
        const int second = random.RandomInt(2);
        random.SeedRandom(seed);
        FieldCell cell;
        cell.Randomize(random, 3, 1);
        if (first <= 1) {
            blockerSeeds++;
            EXPECT_EQ(cell.GetColor(), 1) << seed;
            EXPECT_TRUE(DrewExactly(random, seed, 1)) << seed;
        } else {
            colourSeeds++;
            // With index 1 excluded, 0 gives colour 2, 1 gives 7 and 2 gives 4.
            EXPECT_EQ(cell.GetColor(), second == 1 ? 7 : second + 2) << seed;
            EXPECT_TRUE(DrewExactly(random, seed, 2)) << seed;
        }
    }
    // Makes sure that the seeds reached both branches, as a branch never entered would check
    // nothing.
    EXPECT_GT(blockerSeeds, 0);
    EXPECT_GT(colourSeeds, 0);
}

struct SlideCase {
    int direction;
    double slideX, slideY;
    std::vector<int> steps;  // StepSlide results from there on
};

class FieldCellSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(FieldCellSlide, StartsAndStepsBack) {
    const SlideCase& c = GetParam();
    FieldCell cell;
    cell.StartSlide(c.direction);
    EXPECT_EQ(cell.GetSlideX(), c.slideX);
    EXPECT_EQ(cell.GetSlideY(), c.slideY);
    std::vector<int> results;
    for (size_t i = 0; i < c.steps.size(); i++) results.push_back(cell.StepSlide());
    EXPECT_EQ(results, c.steps);
    // At rest means within 0.01 of zero, not exactly zero, because the steps leave a rounding
    // error.
    EXPECT_LE(std::fabs(cell.GetSlideX()), 0.01);
    EXPECT_LE(std::fabs(cell.GetSlideY()), 0.01);
}

// Each step takes 0.2 off, so 0.8 needs four steps that return 0, and the fifth returns 1. The
// values 9 and 0 are no directions: they set no offset, and the first step already reports the
// end.
INSTANTIATE_TEST_SUITE_P(Directions, FieldCellSlide,
                         ::testing::Values(SlideCase{1, -0.8, 0, {0, 0, 0, 0, 1}},
                                           SlideCase{2, 0.8, 0, {0, 0, 0, 0, 1}}, SlideCase{3, 0, 0.8, {0, 0, 0, 0, 1}},
                                           SlideCase{4, 0, -0.8, {0, 0, 0, 0, 1}}, SlideCase{9, 0, 0, {1}},
                                           SlideCase{0, 0, 0, {1}}));

TEST(FieldCellSlideDetail, ResidueStaysAndOtherAxisKeepsItsOffset) {
    FieldCell cell;
    cell.StartSlide(2);
    for (int i = 0; i < 4; i++) cell.StepSlide();
    EXPECT_NE(cell.GetSlideX(), 0.0);  // about 1e-16, left in place
    EXPECT_LT(std::fabs(cell.GetSlideX()), 0.01);
    // Direction 1 overwrites the residue in X, and direction 4 then sets Y without touching X, so
    // a single step moves both axes.
    cell.StartSlide(1);
    cell.StartSlide(4);
    EXPECT_EQ(cell.GetSlideX(), -0.8);
    EXPECT_EQ(cell.GetSlideY(), -0.8);
    EXPECT_EQ(cell.StepSlide(), 0);
    EXPECT_DOUBLE_EQ(cell.GetSlideX(), -0.6);
    EXPECT_DOUBLE_EQ(cell.GetSlideY(), -0.6);
}

TEST(FieldCellState, EmptyFrom200AndConstructorValues) {
    FieldCell cell;
    EXPECT_EQ(cell.vanish, 0);
    EXPECT_EQ(cell.fallOffset, 0);
    EXPECT_EQ(cell.fallSpeed, 30.0);
    EXPECT_EQ(cell.GetColor(), 0);
    // A new cell has colour 0 but is not empty; that depends on vanish, and any value from 200 up
    // will do.
    EXPECT_EQ(cell.IsEmpty(), 0);
    cell.vanish = 199;
    EXPECT_EQ(cell.IsEmpty(), 0);
    cell.vanish = 200;
    EXPECT_EQ(cell.IsEmpty(), 1);
    cell.vanish = 210;
    EXPECT_EQ(cell.IsEmpty(), 1);
    cell.SetColor(4);
    EXPECT_EQ(cell.GetColor(), 4);
}

}  // namespace
