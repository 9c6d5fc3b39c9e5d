// The resource cache: load once, release when idle, fatal error on a failed load.
#include <gtest/gtest.h>

#include <cstring>

#include "core/RunState.h"
#include "core/ResourceCache.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

// Runs the resource cache against a headless platform layer that counts loads and live handles and
// can be told to fail a path. Get turns a name and a kind into a path, loads it on first use and
// stamps the entry with the clock; ReleaseIdle later compares those stamps with the current time.
// The tests therefore move the clock by hand and read the effect from load counts, live counts and
// the run's shared fatal error.
TEST(ResourceCache, LoadsOnceThenServesFromTheCache) {
    TestServices services;
    headless::SetImageSizeForPath("grp\\pointer.dat", 32, 32);
    const int loadsBefore = headless::LoadCount();
    int handle = TheRun().cache->Get("pointer.dat", kImage);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(headless::PathOfHandle(handle), "grp\\pointer.dat");
    headless::AdvanceTime(500);
    EXPECT_EQ(TheRun().cache->Get("pointer.dat", kImage), handle);
    // One more load after two calls shows that the second was served from the cache. The check
    // must stay ahead of the sound, which causes a load of its own.
    EXPECT_EQ(headless::LoadCount(), loadsBefore + 1);

    // The same name as a sound is another path and another entry.
    int sound = TheRun().cache->Get("pointer.dat", kSound);
    EXPECT_NE(sound, handle);
    EXPECT_EQ(headless::PathOfHandle(sound), "sound\\pointer.dat");
    EXPECT_EQ(TheRun().cache->EntryCount(), 2u);
    EXPECT_EQ(TheRun().fatal.raised, 0);
}

TEST(ResourceCache, ReleaseIdleGoesByLastUse) {
    TestServices services;
    headless::SetImageSizeForPath("grp\\a.dat", 8, 8);
    headless::SetImageSizeForPath("grp\\b.dat", 8, 8);
    headless::SetTime(10000);
    int a = TheRun().cache->Get("a.dat", kImage);
    headless::AdvanceTime(300);
    int b = TheRun().cache->Get("b.dat", kImage);
    headless::AdvanceTime(900);  // a idle 1.2 s, b 0.9 s
    // The stamps are 10000 and 10300 and the clock stands at 11200, so a has been idle for 1200 ms
    // and goes, while b with 900 stays.
    TheRun().cache->ReleaseIdle(1000);
    EXPECT_EQ(headless::LiveImageCount(), 1);
    // The same handle shows b was not reloaded. This call also renews its stamp to 11200, which
    // the release with 0 below depends on.
    EXPECT_EQ(TheRun().cache->Get("b.dat", kImage), b);
    const int loadsBefore = headless::LoadCount();
    int a2 = TheRun().cache->Get("a.dat", kImage);  // loaded again, a new handle
    EXPECT_GT(a2, 0);
    EXPECT_NE(a2, a);
    EXPECT_EQ(headless::LoadCount(), loadsBefore + 1);

    // 0: everything not used in this very millisecond goes.
    TheRun().cache->ReleaseIdle(0);
    // Both were used at 11200 and are idle for 0 ms, so a limit of 0 keeps them: idle time must
    // exceed the limit.
    EXPECT_EQ(headless::LiveImageCount(), 2);
    headless::AdvanceTime(1);
    // At 11201 b is used again and a is not, so a alone is 1 ms idle and goes.
    TheRun().cache->Get("b.dat", kImage);
    TheRun().cache->ReleaseIdle(0);
    EXPECT_EQ(headless::LiveImageCount(), 1);
    EXPECT_EQ(headless::PathOfHandle(TheRun().cache->Get("b.dat", kImage)), "grp\\b.dat");
    EXPECT_EQ(TheRun().cache->EntryCount(), 2u);  // released entries keep their place
}

// What a render may ask: the handle of what is loaded now, with nothing
// loaded and no use counted, so the idle release goes on as it would.
TEST(ResourceCache, FindTellsWhatIsLoadedWithoutLoadingOrUsing) {
    TestServices services;
    headless::SetImageSizeForPath("grp\\a.dat", 8, 8);
    headless::SetTime(10000);
    const ResourceCache& cache = *TheRun().cache;
    const int loadsBefore = headless::LoadCount();
    EXPECT_EQ(cache.Find("a.dat", kImage), -1);
    EXPECT_EQ(cache.EntryCount(), 0u) << "no entry is made";
    const int a = TheRun().cache->Get("a.dat", kImage);
    EXPECT_EQ(cache.Find("a.dat", kImage), a);
    EXPECT_EQ(cache.Find("a.dat", kSound), -1) << "the sound of that name is another entry";
    headless::AdvanceTime(1200);
    EXPECT_EQ(cache.Find("a.dat", kImage), a);
    TheRun().cache->ReleaseIdle(1000);
    EXPECT_EQ(cache.Find("a.dat", kImage), -1) << "idle since its Get: Find is no use";
    EXPECT_EQ(headless::LoadCount(), loadsBefore + 1);

    headless::FailLoadsOf("sound\\b.wav");
    EXPECT_EQ(TheRun().cache->Get("b.wav", kSound), -1);
    EXPECT_EQ(cache.Find("b.wav", kSound), -1) << "a failed load is found as not loaded";
}

TEST(ResourceCache, FailedLoadRaisesTheFatalErrorAndIsRetried) {
    TestServices services;
    headless::FailLoadsOf("sound\\missing.wav");
    EXPECT_EQ(TheRun().cache->Get("missing.wav", kSound), -1);
    EXPECT_EQ(TheRun().fatal.raised, 1);
    EXPECT_STREQ(TheRun().fatal.message, Utf8ToCp932("sound\\missing.wavの読み込みに失敗しました。").c_str());

    // The error stays raised until it is replaced, so it is cleared here to show that the second
    // failure raises it anew.
    TheRun().fatal = FatalError();
    ASSERT_EQ(TheRun().fatal.raised, 0);
    EXPECT_EQ(TheRun().cache->Get("missing.wav", kSound), -1);
    EXPECT_EQ(TheRun().fatal.raised, 1);  // raised again
    // Two failed tries share one entry; a retry must not add another.
    EXPECT_EQ(TheRun().cache->EntryCount(), 1u);
}

TEST(ResourceCache, LongPathIsCutToTheMessageBufferOnACharacterBoundary) {
    TestServices services;
    // Double-byte names, long enough that the cut lands on every parity.
    for (int extra = 0; extra < 2; ++extra) {
        // The error is cleared for each round so that the message checked belongs to this round's
        // name.
        TheRun().fatal = FatalError();
        std::string name = std::string(static_cast<size_t>(extra), 'x');
        for (int i = 0; i < 120; ++i) name += Utf8ToCp932("絵");
        headless::FailLoadsOf("grp\\" + name);
        TheRun().cache->Get(name.c_str(), kImage);
        std::string full = "grp\\" + name + Utf8ToCp932("の読み込みに失敗しました。");
        size_t length = std::strlen(TheRun().fatal.message);
        EXPECT_LE(length, 199u);
        // Four bytes of folder plus two per character never reach 199 exactly, so the first round
        // ends at 4 + 194 = 198. With the extra x the second ends at 5 + 194 = 199.
        EXPECT_GE(length, 198u);
        EXPECT_EQ(full.compare(0, length, TheRun().fatal.message), 0);
        // The cut never leaves a lead byte without its trail byte.
        EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(TheRun().fatal.message)), std::string(TheRun().fatal.message));
    }
}

TEST(ResourceCache, DestructorReleasesEveryHandle) {
    TestServices services;
    headless::SetImageSizeForPath("grp\\a.dat", 8, 8);
    TheRun().cache->Get("a.dat", kImage);
    TheRun().cache->Get("s.wav", kSound);
    ASSERT_EQ(headless::LiveImageCount(), 1);
    ASSERT_EQ(headless::LiveSoundCount(), 1);
    TheRun().cache = nullptr;
    EXPECT_EQ(headless::LiveImageCount(), 0);
    EXPECT_EQ(headless::LiveSoundCount(), 0);
}

}  // namespace
