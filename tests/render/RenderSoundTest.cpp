// The sound of a rendered video is in step with its pictures: where the game
// starts its sound effects (the headless backend's spy tells the frames), the
// video's sound gets louder in that very frame. Shifted sound, or none, fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameScenes.h"
#include "core/RunState.h"
#include "core/GameStart.h"
#include "core/SaveData.h"
#include "core/SceneRunner.h"
#include "play/Scene_Play.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

constexpr int kFrames = 800;  // the first 20 s: the bot turns a group every few seconds
constexpr int kRate = 8000;   // the video's sound, read back as mono at this rate
constexpr int kPerFrame = kRate / 40;
constexpr int kLags = 120;  // three seconds either way

const std::string kFixture = ZELM_SOURCE_DIR "/tests/fixtures/replays/bot-greedy-12-60turns.rpy";

// Sound effects started in each frame, as the game plays the replay headless.
std::vector<int> EffectsPerFrame() {
    TestServices services;
    TheRun().pictures.Load(*TheRun().platform);
    RegisterGameScenes(TheRun());
    VirtualPacer pacer{CurrentPlatform()};
    SceneRunner runner(pacer);
    std::unique_ptr<Scene> play = StartGameScene(TheRun(), kFixture.c_str());
    EXPECT_NE(dynamic_cast<PlayScene*>(play.get()), nullptr);
    std::vector<int> effects;
    if (!play) return effects;
    headless::ClearSoundLog();
    size_t seen = 0;
    runner.afterFrame = [&](Scene&, int) {
        int started = 0;
        for (; seen < headless::SoundLog().size(); ++seen) started += headless::SoundLog()[seen].rfind("play ", 0) == 0;
        effects.push_back(started);
    };
    runner.Continue(std::move(play));
    while (effects.size() < static_cast<size_t>(kFrames) && runner.Step()) {
    }
    return effects;
}

// The video's sound, loudness (RMS) per 25 ms frame.
std::vector<double> LoudnessPerFrame(const std::string& video) {
    const std::string command =
        "ffmpeg -v error -i '" + video + "' -f f32le -ac 1 -ar " + std::to_string(kRate) + " pipe:1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<double> loudness;
    if (!pipe) return loudness;
    std::vector<float> frame(kPerFrame);
    while (std::fread(frame.data(), sizeof(float), frame.size(), pipe) == frame.size()) {
        double sum = 0;
        for (float s : frame) sum += static_cast<double>(s) * s;
        loudness.push_back(std::sqrt(sum / kPerFrame));
    }
    pclose(pipe);
    return loudness;
}

}  // namespace

TEST(RenderSoundTest, EffectsSoundOnTheFramesThatStartThem) {
    const std::vector<int> effects = EffectsPerFrame();
    ASSERT_EQ(effects.size(), static_cast<size_t>(kFrames));
    int effectFrames = 0;
    for (int e : effects) effectFrames += e > 0;
    ASSERT_GE(effectFrames, 10) << "too few sound effects in the stretch to tell";

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelm-render-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string video = (dir / "start.webm").string();
    const std::string render = std::string("'") + ZELM_REPLAY_TOOL + "' render '" + kFixture + "' --out '" + video +
                               "' --to " + std::to_string(kFrames / 40) + " 2>/dev/null";
    ASSERT_EQ(std::system(render.c_str()), 0);
    const std::vector<double> loudness = LoudnessPerFrame(video);
    std::filesystem::remove_all(dir);
    ASSERT_GE(loudness.size(), static_cast<size_t>(kFrames - 1));
    double level = 0;
    for (double l : loudness) level += l / loudness.size();
    EXPECT_GT(level, 0.01) << "the video is silent";

    // How much louder each frame is than the one before, summed over the
    // frames that start an effect, with the sound shifted by each lag.
    std::vector<double> rise(loudness.size(), 0.0);
    for (size_t k = 1; k < loudness.size(); ++k) rise[k] = std::max(0.0, loudness[k] - loudness[k - 1]);
    int best = 0;
    double bestSum = -1;
    for (int lag = -kLags; lag <= kLags; ++lag) {
        double sum = 0;
        for (int k = 0; k < kFrames; ++k)
            if (effects[k] && k + lag >= 0 && k + lag < static_cast<int>(rise.size())) sum += rise[k + lag];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    std::printf("%d frames start effects; the sound rises most with a lag of %d frames\n", effectFrames, best);
    EXPECT_EQ(best, 0) << "the sound is " << best * 25 << " ms off the pictures";
}
