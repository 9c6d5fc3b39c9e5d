// Gentler effects change pictures only: the same game played with them off
// and on draws the same random numbers in every frame and ends the same,
// while the screen shows fewer particles, no rain and no sudden black.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Random.h"

namespace {

struct Seen {
    std::vector<uint64_t> randomStates;  // the generator after each frame
    std::vector<int> blackAlpha;         // of a full-screen black, 0 when none
    int particles = 0;                   // particle pictures drawn
    int rain = 0;                        // rain blocks drawn
    int finalScore = 0;
    int rainCount = 0;
};

uint64_t Fingerprint(const std::vector<uint32_t>& state) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t word : state) h = (h ^ word) * 1099511628211ull;
    return h;
}

class GentleEffectsTest : public PlayTest {
protected:
    // One game with the same clicks every time, its game over and its show.
    Seen Play(bool gentle, bool special) {
        runner.reset();  // the last game goes before the memories it holds
        scene = nullptr;
        TheRun().ForgetMemories();  // the particle ring starts where it started the last time
        TheRun().flags.gentleEffects = gentle;
        TheRun().saveData->gamesPlayed = special ? 12 : 0;
        TheRun().saveData->specialGamePlayed = 0;
        TheRun().saveData->endingOneSeen = 0;
        StartGame(4242);
        Seen seen;
        if (!scene || scene->Rules().specialGame != (special ? 1 : 0)) return seen;
        std::vector<int> rainImages;
        for (int k = 2; k <= 10; ++k) rainImages.push_back(TheRun().pictures.blockImages[k]);
        const int showFrames = special ? 1300 : 400;
        for (int frame = 0; frame < 1500 + showFrames && scene; ++frame) {
            if (frame == 1500) {
                scene->ArrangeRules().mainGauge = 1;
                scene->ArrangeRules().subGauge = 0;
            }
            // A click every sixth frame on groups across the field, both buttons.
            const int n = frame / 6;
            headless::SetMouse(192 + 42 * (n % 6), 112 + 42 * (n * 5 % 6));
            headless::SetButtons(frame >= 1500 || frame % 6 != 0 ? 0 : n % 2 + 1);
            headless::ClearDrawLog();
            Frame();
            seen.randomStates.push_back(Fingerprint(TheRun().random.RandomState()));
            int black = 0;
            for (const DrawCall& call : headless::DrawLog()) {
                if (call.op == "DrawImageStretched" && headless::PathOfHandle(call.image).rfind("grp\\vanish_", 0) == 0)
                    ++seen.particles;
                if (call.op == "DrawImageRotated" &&
                    std::find(rainImages.begin(), rainImages.end(), call.image) != rainImages.end())
                    ++seen.rain;
                if (call.op == "DrawRectangle" && call.x1 == 0 && call.y1 == 0 && call.x2 == 640 && call.y2 == 480 &&
                    call.color == MakeColor(0, 0, 0))
                    black = call.blendMode == 0 ? 255 : call.blendValue;
            }
            seen.blackAlpha.push_back(black);
        }
        if (scene) {
            seen.finalScore = scene->Rules().score;
            seen.rainCount = scene->Show().RainCount();
        }
        return seen;
    }

    static int LargestStep(const std::vector<int>& alphas) {
        int largest = 0;
        for (size_t i = 1; i < alphas.size(); ++i) largest = std::max(largest, std::abs(alphas[i] - alphas[i - 1]));
        return largest;
    }
};

TEST_F(GentleEffectsTest, TheOrdinaryGameDrawsTheSameNumbersAndShowsFewerParticlesAndNoRain) {
    const Seen plain = Play(false, false);
    const Seen gentle = Play(true, false);
    ASSERT_EQ(plain.randomStates.size(), 1900u);
    EXPECT_EQ(gentle.randomStates, plain.randomStates);
    EXPECT_EQ(gentle.finalScore, plain.finalScore);
    EXPECT_GT(plain.finalScore, 0) << "the clicks made lines, so particles flew";
    EXPECT_EQ(gentle.rainCount, plain.rainCount);
    EXPECT_GT(plain.rainCount, 30);

    EXPECT_GT(gentle.particles, 0);
    EXPECT_LE(gentle.particles * 5, plain.particles);
    EXPECT_GT(plain.rain, 0);
    EXPECT_EQ(gentle.rain, 0);
}

TEST_F(GentleEffectsTest, TheSpecialFinaleFadesToBlackInsteadOfCuttingToIt) {
    const Seen plain = Play(false, true);
    const Seen gentle = Play(true, true);
    ASSERT_EQ(plain.randomStates.size(), 2800u);
    EXPECT_EQ(gentle.randomStates, plain.randomStates);
    EXPECT_EQ(gentle.rainCount, plain.rainCount);
    EXPECT_EQ(LargestStep(plain.blackAlpha), 255);
    EXPECT_EQ(*std::max_element(gentle.blackAlpha.begin(), gentle.blackAlpha.end()), 255) << "black all the same";
    EXPECT_LE(LargestStep(gentle.blackAlpha), 255 / 40 + 1);
    EXPECT_EQ(gentle.rain, 0);
}

}  // namespace
