// The window's replay viewer on the headless backend: whatever the speed,
// pause, step or seek, the game it shows is the game a straight run of the
// replay plays, frame for frame; its overlay only adds to the shown picture.
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PlayTestSupport.h"
#include "game/ReplayRunner.h"
#include "app/ReplayViewer.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Keys.h"
#include "scenes/Scene_Title.h"

namespace {

// 3462 records, the game over in the last.
const std::string kReplay = ZELM_SOURCE_DIR "/tests/fixtures/replays/bot-greedy-12-60turns.rpy";

// What decides the rest of the game.
struct Snapshot {
    std::vector<int> cells;  // colour, vanish and fall of every cell
    std::vector<double> slides;
    int state = -1, mainGauge = 0, subGauge = 0, score = 0, chain = 0, maxChain = 0, level = 0;
    int vanishedCount = 0, movesSinceVanish = 0, records = 0;
    std::vector<uint32_t> random;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const PlayScene& play) {
    Snapshot s;
    const Board& board = play.field->board;
    for (int c = 0; c < board.Columns(); ++c)
        for (int r = 0; r < board.Rows(); ++r) {
            const FieldCell& cell = board.At(c, r);
            s.cells.insert(s.cells.end(), {cell.color, cell.vanish, cell.fallOffset});
            s.slides.insert(s.slides.end(), {cell.slideX, cell.slideY, cell.fallSpeed});
        }
    s.state = play.Rules().state;
    s.mainGauge = play.Rules().mainGauge;
    s.subGauge = play.Rules().subGauge;
    s.score = play.Rules().score;
    s.chain = play.Rules().chain;
    s.maxChain = play.Rules().maxChain;
    s.level = play.Rules().level;
    s.vanishedCount = play.Rules().vanishedCount;
    s.movesSinceVanish = play.Rules().movesSinceVanish;
    s.records = TheRun().input->FrameNumber();
    s.random = RandomState();
    return s;
}

class ReplayViewerTest : public PlayTest {
protected:
    void TearDown() override {
        viewer.reset();
        viewerRunner.reset();
        PlayTest::TearDown();
    }

    // In place: a scene of the other run may still hold them.
    static void StartMemoriesAfresh() {
        TheRun().Memory<TitleMemory>() = TitleMemory();
        TheRun().Memory<PlaySceneMemory>() = PlaySceneMemory();
    }

    // The replay started as the title starts a dropped file, under the viewer.
    void Open() {
        viewer.reset();
        viewerRunner = std::make_unique<SceneRunner>(viewerPacer);
        viewerRunner->afterFrame = [this](Scene& s, int) {
            auto* play = dynamic_cast<PlayScene*>(&s);
            if (!play) return;
            // The last frame's state, also of the frame that ends the game.
            last = Take(*play);
            if (play->Rules().state == kStateGameOver && gameOver < 0) gameOver = viewer ? viewer->Played() : -2;
        };
        TheRun().input->CloseReplay();
        // The title that follows the game draws by its memories: both runs start from the same.
        StartMemoriesAfresh();
        std::unique_ptr<Scene> play = StartGameScene(TheRun(), kReplay.c_str());
        ASSERT_NE(play, nullptr);
        viewerRunner->Continue(std::move(play));
        viewer = std::make_unique<ReplayViewer>(TheRun(), *viewerRunner, viewerPacer);
        gameOver = -1;
    }
    PlayScene* Shown() const { return dynamic_cast<PlayScene*>(viewerRunner->Current()); }

    // The state after `frames` frames of the replay played straight through.
    Snapshot Straight(long long frames) {
        viewer.reset();
        viewerRunner.reset();
        runner.reset();
        TheRun().input->CloseReplay();
        StartMemoriesAfresh();
        std::unique_ptr<Scene> game = StartGameScene(TheRun(), kReplay.c_str());
        scene = dynamic_cast<PlayScene*>(game.get());
        EXPECT_NE(scene, nullptr);
        runner = std::make_unique<SceneRunner>(pacer);
        runner->afterFrame = [this](Scene& sc, int) {
            if (&sc == scene) straightLast = Take(*scene);
        };
        runner->Continue(std::move(game));
        for (long long i = 0; i < frames && runner->Current() == scene; ++i) runner->Step();
        // Still playing: as it stands after the next frame's input was read.
        return runner->Current() == scene ? Take(*scene) : straightLast;
    }

    VirtualPacer clock{CurrentPlatform()};
    ViewerPacer viewerPacer{clock};
    std::unique_ptr<SceneRunner> viewerRunner;
    std::unique_ptr<ReplayViewer> viewer;
    Snapshot last;
    Snapshot straightLast;
    long long gameOver = -1;  // frames played when the game ended
};

TEST_F(ReplayViewerTest, EverySpeedEndsTheGameAsVerifyDoes) {
    headless::SetLoggingEnabled(false);
    const ReplayRun verified = RunReplay(TheRun(), kReplay.c_str());
    ASSERT_EQ(verified.match, 1);
    for (int speed = 0; speed < kViewerSpeeds; ++speed) {
        SCOPED_TRACE(ReplayViewer::SpeedName(speed));
        Open();
        ASSERT_EQ(viewer->Frame(), 1);  // the session starts at x1
        ASSERT_TRUE(viewer->Active());
        EXPECT_EQ(viewer->Length(), verified.frames);
        viewer->SetSpeed(speed);
        headless::ClearSoundLog();
        long long shown = 1;
        while (viewer->Active() && shown < 100000) {
            ASSERT_EQ(viewer->Frame(), 1);
            ++shown;
        }
        EXPECT_FALSE(viewer->Active());
        EXPECT_EQ(last.score, verified.score);
        EXPECT_EQ(last.maxChain, verified.maxChain);
        EXPECT_EQ(last.level, verified.level);
        EXPECT_EQ(gameOver, verified.gameOverFrame);  // 0-based frame of the game over
        // Shown frames for the game's frames at this speed (x1 is index 2).
        const double ratio = speed >= 2 ? 1.0 / (1 << (speed - 2)) : double(1 << (2 - speed));
        EXPECT_NEAR(double(shown), verified.frames * ratio, 4 + 4 * ratio);
        const auto& sounds = headless::SoundLog();
        const long long effects =
            std::count_if(sounds.begin(), sounds.end(), [](const std::string& e) { return e.rfind("play ", 0) == 0; });
        const bool music = std::find(sounds.begin(), sounds.end(), "music bgm\\tamsi04.mp3") != sounds.end();
        if (speed > 3)
            EXPECT_EQ(effects, 0);  // none above x2
        else
            EXPECT_GT(effects, 10);
        EXPECT_TRUE(music);  // the game over's tune still starts
    }
}

// Every way of moving through the replay ends where a straight run to the
// same frame ends: board, gauges, score, the generator, the records read.
TEST_F(ReplayViewerTest, PauseStepAndSeekEndInTheStraightRunState) {
    headless::SetLoggingEnabled(false);
    const long long length = 3462;
    const int barWidth = kViewerBarX2 - kViewerBarX1;
    struct Case {
        const char* name;
        void (*act)(ReplayViewer&);
        long long frame;  // where it must end
    };
    const Case cases[] = {
        {"pause at 500, three steps",
         [](ReplayViewer& v) {
             v.SeekTo(500);
             v.TogglePause();
             for (int i = 0; i < 3; ++i) {
                 v.StepOnce();
                 v.Frame();
             }
             for (int i = 0; i < 120; ++i) v.Frame();  // the overlay hides: a redraw
         },
         503},
        {"forward", [](ReplayViewer& v) { v.SeekTo(2000); }, 2000},
        {"back", [](ReplayViewer& v) { v.SeekTo(2000), v.SeekTo(300); }, 300},
        {"back to where it is", [](ReplayViewer& v) { v.SeekTo(700), v.SeekTo(700); }, 700},
        {"Right, Right, Left (5 s each)",
         [](ReplayViewer& v) {
             v.SeekTo(1000);
             v.TogglePause();
             for (int key : {0xCD, 0xCD, 0xCB}) {
                 headless::SetKey(key, true);
                 v.Frame();
                 headless::SetKey(key, false);
                 v.Frame();
             }
         },
         1200},
        {"Home",
         [](ReplayViewer& v) {
             v.SeekTo(900);
             v.TogglePause();
             headless::SetKey(0xC7, true);
             v.Frame();
         },
         1},
        {"a click in the middle of the bar",
         [](ReplayViewer& v) {
             v.TogglePause();
             headless::SetMouse(kViewerBarX1 + (kViewerBarX2 - kViewerBarX1) / 2, (kViewerBarY1 + kViewerBarY2) / 2);
             v.Frame();
             headless::SetButtons(1);
             v.Frame();
             headless::SetButtons(0);
         },
         1 + (barWidth / 2) * length / barWidth},
        {"to the last frame and back", [](ReplayViewer& v) { v.SeekTo(3461), v.SeekTo(40); }, 40},
        {"past the game over", [](ReplayViewer& v) { v.SeekTo(3000), v.SeekTo(1000000); }, length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_EQ(viewer->Frame(), 1);
        c.act(*viewer);
        for (int key : {0xCD, 0xCB, 0xC7}) headless::SetKey(key, false);
        const long long played = viewer->Played();
        const bool ended = !viewer->Active();
        const Snapshot seen = ended ? last : Take(*Shown());
        EXPECT_EQ(played, c.frame);
        EXPECT_EQ(ended, c.frame == length);
        const Snapshot straight = Straight(c.frame);
        EXPECT_TRUE(seen == straight) << "state differs at frame " << c.frame << ": score " << seen.score << "/"
                                      << straight.score << ", state " << seen.state << "/" << straight.state
                                      << ", records " << seen.records << "/" << straight.records << ", gauge "
                                      << seen.mainGauge << "/" << straight.mainGauge
                                      << (seen.random == straight.random ? "" : ", random")
                                      << (seen.cells == straight.cells ? "" : ", cells");
    }
}

// A key that goes down and up between two looks still counts once, paused
// (overlay hidden, so no frame is drawn) or playing.
TEST_F(ReplayViewerTest, AQuickTapCountsPausedOrNot) {
    headless::SetLoggingEnabled(false);
    struct Case {
        const char* name;
        int key;
        bool paused;
        long long frame;   // where it stands after the tap and two frames
        bool pausedAfter;  // playing: one frame after the tap, the seek, then one more
    };
    const Case cases[] = {
        {"Space resumes", 0x39, true, 1001, false},
        {"Right", 0xCD, true, 1200, true},
        {"Left", 0xCB, true, 800, true},
        {"Home", 0xC7, true, 1, true},
        {"Space pauses", 0x39, false, 1001, true},
        {"Right while playing", 0xCD, false, 1202, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_EQ(viewer->Frame(), 1);
        viewer->SeekTo(1000);
        if (c.paused) {
            viewer->TogglePause();
            for (int i = 0; i < 2 * kViewerOverlayMs / kFramePeriodMs; ++i) viewer->Frame();
            ASSERT_EQ(viewer->Played(), 1000);
        }
        headless::SetKey(c.key, true);
        headless::SetKey(c.key, false);
        viewer->Frame();
        viewer->Frame();
        EXPECT_EQ(viewer->Paused(), c.pausedAfter);
        EXPECT_EQ(viewer->Played(), c.frame);
    }
}

std::vector<DrawCall> ShownFrame() {
    const auto& log = headless::DrawLog();
    return std::vector<DrawCall>(log.begin(), log.end());
}

// Pictures by the file they came from: each start of the game loads its own handle.
bool SameCall(const DrawCall& a, const DrawCall& b) {
    const bool sameImage = a.image == b.image || headless::PathOfHandle(a.image) == headless::PathOfHandle(b.image);
    return a.op == b.op && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && sameImage &&
           a.blendMode == b.blendMode && a.blendValue == b.blendValue && a.color == b.color && a.text == b.text &&
           a.scale == b.scale && a.angle == b.angle;
}

// The overlay goes over the finished picture, right before it is shown, and
// leaves the game's blend state as it was; without it the picture is the
// straight run's, call for call, and so are the sounds.
TEST_F(ReplayViewerTest, OverlayOnlyAddsToTheShownPicture) {
    const long long frame = 1500;
    std::vector<DrawCall> straight;
    std::vector<std::string> straightSounds;
    {
        Straight(frame - 1);
        headless::ClearDrawLog();
        headless::ClearSoundLog();
        runner->Step();
        straight = ShownFrame();
        straightSounds = headless::SoundLog();
    }
    ASSERT_GT(straight.size(), 20u);
    ASSERT_EQ(straight.back().op, "PresentFrame");

    Open();
    ASSERT_EQ(viewer->Frame(), 1);
    viewer->SeekTo(frame - 1);
    viewer->TogglePause();
    headless::ClearDrawLog();
    headless::ClearSoundLog();
    viewer->StepOnce();
    viewer->Frame();
    ASSERT_TRUE(viewer->OverlayShown());
    std::vector<DrawCall> withOverlay = ShownFrame();
    EXPECT_EQ(headless::SoundLog(), straightSounds);
    ASSERT_GT(withOverlay.size(), straight.size());
    for (size_t i = 0; i + 1 < straight.size(); ++i) ASSERT_TRUE(SameCall(withOverlay[i], straight[i])) << i;
    EXPECT_EQ(withOverlay.back().op, "PresentFrame");
    const size_t added = withOverlay.size() - straight.size();
    EXPECT_GE(added, 5u);  // the strip, the words, the bar, the time
    bool saysReplay = false;
    for (size_t i = straight.size() - 1; i + 1 < withOverlay.size(); ++i) {
        EXPECT_GE(withOverlay[i].y1, 440) << withOverlay[i].op;  // only the bottom strip
        saysReplay = saysReplay || withOverlay[i].text == "REPLAY";
    }
    EXPECT_TRUE(saysReplay);

    // Two seconds without viewer input: the paused frame is drawn again
    // without the overlay, and is the straight run's, call for call.
    headless::ClearDrawLog();
    headless::ClearSoundLog();
    for (int i = 0; i < 2 * kViewerOverlayMs / kFramePeriodMs; ++i) viewer->Frame();
    EXPECT_FALSE(viewer->OverlayShown());
    EXPECT_EQ(viewer->Played(), frame);
    const std::vector<DrawCall> hidden = ShownFrame();
    ASSERT_EQ(hidden.size(), straight.size());
    for (size_t i = 0; i < straight.size(); ++i) EXPECT_TRUE(SameCall(hidden[i], straight[i])) << i;
    for (const std::string& entry : headless::SoundLog()) EXPECT_NE(entry.rfind("play ", 0), 0u) << entry;
}

// The overlay is the runner's while the viewer lives, and goes with it: a
// frame the runner steps afterwards shows no bar.
TEST_F(ReplayViewerTest, TheOverlayGoesWithTheViewer) {
    Open();
    ASSERT_EQ(viewer->Frame(), 1);
    ASSERT_TRUE(viewer->OverlayShown());
    EXPECT_EQ(viewerRunner->overlay, viewer.get());
    headless::ClearDrawLog();
    ASSERT_EQ(viewer->Frame(), 1);
    const std::vector<DrawCall> with = ShownFrame();
    EXPECT_TRUE(std::any_of(with.begin(), with.end(), [](const DrawCall& c) { return c.text == "REPLAY"; }));

    viewer.reset();
    EXPECT_EQ(viewerRunner->overlay, nullptr);
    headless::ClearDrawLog();
    ASSERT_EQ(viewerRunner->Step(), 1);
    const std::vector<DrawCall> without = ShownFrame();
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.back().op, "PresentFrame");
    EXPECT_TRUE(std::none_of(without.begin(), without.end(), [](const DrawCall& c) { return c.text == "REPLAY"; }));
}

// Paused, the frame is drawn again once as the overlay goes, and then no
// more: the update decides it from its own state, whatever its frames drew
// (here nothing draws the overlay at all).
TEST_F(ReplayViewerTest, APausedViewerRedrawsOnceAsTheOverlayGoes) {
    headless::SetLoggingEnabled(false);
    Open();
    ASSERT_EQ(viewer->Frame(), 1);
    viewer->SeekTo(700);
    viewerRunner->overlay = nullptr;
    const int presents = headless::PresentCount();
    viewer->TogglePause();
    for (int i = 0; i < 4 * kViewerOverlayMs / kFramePeriodMs; ++i) ASSERT_EQ(viewer->Frame(), 1);
    EXPECT_FALSE(viewer->OverlayShown());
    EXPECT_EQ(viewer->Played(), 700);
    EXPECT_EQ(headless::PresentCount() - presents, 2);  // the pause's redraw, and the one without the overlay
}

// A seek runs hundreds of frames in one shown frame: none of their sounds,
// none of their pictures but the last.
TEST_F(ReplayViewerTest, SeekingPlaysNoSoundEffects) {
    Straight(3000);
    const auto& straightSounds = headless::SoundLog();
    ASSERT_GT(std::count_if(straightSounds.begin(), straightSounds.end(),
                            [](const std::string& e) { return e.rfind("play ", 0) == 0; }),
              50);
    Open();
    ASSERT_EQ(viewer->Frame(), 1);
    headless::ClearSoundLog();
    const int presents = headless::PresentCount();
    viewer->SeekTo(3000);
    viewer->SeekTo(100);
    for (const std::string& entry : headless::SoundLog()) EXPECT_NE(entry.rfind("play ", 0), 0u) << entry;
    EXPECT_EQ(headless::PresentCount() - presents, 2);
}

// A seek skips the effects of frames too far before the one it shows: the
// picture it shows is still the straight run's, call for call, whether it
// runs on from the last seek or starts the game again.
TEST_F(ReplayViewerTest, ASeekShowsTheStraightRunsPicture) {
    std::vector<long long> frames;
    for (long long f = 190; f < 3462; f += 173) frames.push_back(f);  // more than kEffectLifeBound apart
    std::vector<std::vector<DrawCall>> straight;
    Straight(0);
    for (long long f = 1, next = 0; next < (long long)frames.size(); ++f) {
        headless::ClearDrawLog();
        runner->Step();
        if (f == frames[next]) straight.push_back(ShownFrame()), ++next;
    }
    auto expectStraight = [&](size_t i, const char* how) {
        const std::vector<DrawCall> seen = ShownFrame();
        SCOPED_TRACE(std::string(how) + " to frame " + std::to_string(frames[i]));
        // The viewer's overlay follows the game's picture, before PresentFrame.
        ASSERT_GE(seen.size(), straight[i].size());
        for (size_t k = 0; k + 1 < straight[i].size(); ++k)
            ASSERT_TRUE(SameCall(seen[k], straight[i][k])) << seen[k].op << " " << k;
    };
    size_t withParticles = 0;
    for (const auto& picture : straight)
        withParticles += std::count_if(picture.begin(), picture.end(),
                                       [](const DrawCall& c) { return c.op == "DrawImageStretched"; }) > 0;
    ASSERT_GE(withParticles, 3u);  // the case that counts: particles in flight

    Open();
    ASSERT_EQ(viewer->Frame(), 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        headless::ClearDrawLog();
        viewer->SeekTo(frames[i]);
        expectStraight(i, "on");
    }
    for (size_t i = frames.size(); i-- > 0;) {
        headless::ClearDrawLog();
        viewer->SeekTo(frames[i]);
        expectStraight(i, "back");
    }
}

// The README's table of the viewer's keys, a pair of what it says and the
// keys it names per part (the cells are split at ";"), ranges written out.
struct ReadmeKeys {
    std::string action;
    std::vector<std::string> keys;
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(Trim(part));
    return parts;
}

// "**1**–**7**" is 1 to 7; every other bold word is one key.
std::vector<std::string> BoldKeys(const std::string& text) {
    static const std::regex bold(R"(\*\*([^*]+)\*\*(–\*\*([^*]+)\*\*)?)");
    std::vector<std::string> keys;
    for (std::sregex_iterator it(text.begin(), text.end(), bold), end; it != end; ++it) {
        const std::string from = (*it)[1], to = (*it)[3];
        if (to.empty()) {
            keys.push_back(from);
            continue;
        }
        EXPECT_TRUE(from.size() == 1 && to.size() == 1 && from[0] < to[0]) << it->str();
        for (char c = from[0]; c <= to[0]; ++c) keys.emplace_back(1, c);
    }
    return keys;
}

// The speed named by "×¼" and its kin, as the viewer names it.
std::string SpeedWord(const std::string& readme) {
    if (readme == "¼") return "x1/4";
    if (readme == "½") return "x1/2";
    return "x" + readme;
}

TEST_F(ReplayViewerTest, EveryKeyOfTheReadmesTableDoesWhatItSays) {
    headless::SetLoggingEnabled(false);
    std::ifstream in(ZELM_SOURCE_DIR "/README.md");
    std::vector<ReadmeKeys> table;
    std::vector<std::pair<std::string, std::string>> claims;  // "(**3** is ×1)"
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| while a replay plays |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        const std::vector<std::string> cells = Split(line, '|');
        ASSERT_GE(cells.size(), 3u) << line;
        std::string keys = cells[2];
        static const std::regex claim(R"(\(\*\*([^*]+)\*\* is ×([^)]+)\))");
        for (std::sregex_iterator it(keys.begin(), keys.end(), claim), end; it != end; ++it)
            claims.emplace_back((*it)[1], SpeedWord((*it)[2]));
        keys = std::regex_replace(keys, claim, "");
        const std::vector<std::string> actions = Split(cells[1], ';'), keyParts = Split(keys, ';');
        ASSERT_EQ(actions.size(), keyParts.size()) << line;
        for (size_t i = 0; i < actions.size(); ++i) table.push_back({actions[i], BoldKeys(keyParts[i])});
    }
    ASSERT_GE(table.size(), 8u) << "the README's table of the viewer's keys was not found";

    // The scan codes of a key named in the README: the viewer's own, or the game's R and Escape.
    auto codesOf = [](const std::string& name) {
        std::vector<int> codes;
        for (const ViewerKey& key : kViewerKeys)
            if (name == key.name) codes.push_back(key.scanCode);
        if (name == "R") codes.push_back(kKeyR);
        if (name == "Escape") codes.push_back(kKeyEscape);
        return codes;
    };
    constexpr long long kFrom = 400;
    const long long jump = static_cast<long long>(kViewerSecondsPerJump) * 1000 / kFramePeriodMs;
    // Paused at kFrom at x1, the key pressed once.
    auto press = [&](int code) {
        Open();
        viewer->Frame();
        viewer->SeekTo(kFrom);
        viewer->TogglePause();
        headless::SetKey(code, true);
        const int alive = viewer->Frame();
        headless::SetKey(code, false);
        return alive;
    };

    std::vector<std::string> named;
    for (const ReadmeKeys& row : table) {
        SCOPED_TRACE(row.action);
        std::smatch found;
        for (size_t i = 0; i < row.keys.size(); ++i) {
            const std::string& name = row.keys[i];
            named.push_back(name);
            const std::vector<int> codes = codesOf(name);
            EXPECT_FALSE(codes.empty()) << "the README names a key the viewer does not know: " << name;
            for (int code : codes) {
                SCOPED_TRACE(name);
                const int alive = press(code);
                if (row.action.rfind("speed ×", 0) == 0) {
                    const std::vector<std::string> speeds = Split(row.action.substr(std::string("speed ").size()), ',');
                    ASSERT_EQ(speeds.size(), row.keys.size());
                    EXPECT_EQ(ReplayViewer::SpeedName(viewer->Speed()), SpeedWord(speeds[i].substr(2)));
                } else if (row.action == "speed one step up or down") {
                    EXPECT_EQ(viewer->Speed(), kViewerSpeedNormal + (i == 0 ? 1 : -1));
                } else if (row.action == "pause and resume") {
                    EXPECT_FALSE(viewer->Paused());
                } else if (row.action == "one frame while paused") {
                    EXPECT_EQ(viewer->Played(), kFrom + 1);
                } else if (std::regex_match(row.action, found, std::regex(R"((\d+) seconds back or ahead)"))) {
                    EXPECT_EQ(std::stoll(found[1]), kViewerSecondsPerJump);
                    EXPECT_EQ(viewer->Played(), kFrom + (i == 0 ? -jump : jump));
                } else if (row.action == "to the start") {
                    EXPECT_EQ(viewer->Played(), 1);
                } else if (row.action == "back to the title") {
                    for (int frame = 0; frame < 10 && viewer->Active(); ++frame) viewer->Frame();
                    EXPECT_FALSE(viewer->Active());
                    EXPECT_NE(dynamic_cast<TitleScene*>(viewerRunner->Current()), nullptr);
                } else if (row.action == "quit") {
                    EXPECT_EQ(alive, 0);
                } else {
                    ADD_FAILURE() << "a key for something this test does not know";
                }
            }
        }
        if (row.keys.empty()) {
            EXPECT_EQ(row.action, "jump to a place") << "only the bar is no key";
        }
    }
    for (const auto& [key, speed] : claims) {
        SCOPED_TRACE(key);
        ASSERT_EQ(codesOf(key).size(), 1u);
        press(codesOf(key)[0]);
        EXPECT_EQ(ReplayViewer::SpeedName(viewer->Speed()), speed);
    }
    for (const ViewerKey& key : kViewerKeys)
        EXPECT_NE(std::find(named.begin(), named.end(), key.name), named.end())
            << "the README's table lacks the viewer's key " << key.name;
}

}  // namespace
