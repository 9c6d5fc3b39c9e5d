// The generator against the published output of the 1998 MT19937 reference
// (genrand with sgenrand(4357)), not against numbers our code printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"

uint32_t RandomRaw32();

namespace {

const uint32_t kPublished[] = {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u};

TEST(RandomTest, SeededWith4357GivesThePublishedOutput) {
    SeedRandom(4357);
    for (uint32_t expected : kPublished) EXPECT_EQ(RandomRaw32(), expected);
}

// Needs a process in which nothing has drawn yet: the death-test child is a
// fresh run of this program.
TEST(RandomTest, UnseededStartsAsIfSeededWith4357) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool same = true;
            for (uint32_t expected : kPublished) same = same && RandomRaw32() == expected;
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomTest, RandomIntScalesTheWordByTheRange) {
    // (word * (max + 1)) >> 32 over the published words.
    SeedRandom(4357);
    for (uint32_t word : kPublished) {
        int expected = static_cast<int>((static_cast<uint64_t>(word) * 7u) >> 32);
        EXPECT_EQ(RandomInt(6), expected);
    }
    SeedRandom(4357);
    EXPECT_EQ(RandomInt(0), 0);
    SeedRandom(4357);
    EXPECT_EQ(static_cast<uint32_t>(RandomInt(0x7fffffff)), kPublished[0] >> 1);
}

TEST(RandomTest, ReseedingRepeatsTheSequence) {
    SeedRandom(123456789);
    int first[20];
    for (int& v : first) v = RandomInt(999);
    SeedRandom(123456789);
    for (int v : first) EXPECT_EQ(RandomInt(999), v);
    SeedRandom(-1);  // negative seeds are taken as 32-bit words
    int a = RandomInt(1 << 30);
    SeedRandom(static_cast<int>(0xffffffffu));
    EXPECT_EQ(RandomInt(1 << 30), a);
}

}  // namespace
