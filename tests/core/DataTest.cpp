// Shared images: load order, release, and DrawNumber in the draw log.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace {

// Opens the run with its shared pictures on the headless platform and checks which files are
// loaded, in what order, and that closing lets them all go. Picture sizes are registered before
// the run opens; afterwards the tests collect the handles from the run's pictures and map them
// back to paths to compare with the expected list. The remaining tests cover loading in two parts,
// missing files, and the rectangles DrawNumber puts in the draw log. They share the one run from
// TheRun(), which the fixture closes after each test.
const char* const kSingleImages[] = {
    "grp\\rank_score.dat",  "grp\\rank_rensa.dat", "grp\\rank_level.dat",
    "grp\\field_frame.dat", "grp\\field_back.dat", "grp\\gauge_frame.dat",
};
// The singles that follow the blocks; like the list above, in load order.
const char* const kLaterImages[] = {
    "grp\\score_frame.dat", "grp\\play_nel.dat",  "grp\\play_nel3.dat",
    "grp\\play_orka.dat",   "grp\\play_nel2.dat", "grp\\play_orka2.dat",
};

// The table's order: singles, music, blocks, more singles, the two digit sets.
std::vector<std::string> ExpectedLoadOrder() {
    std::vector<std::string> order(std::begin(kSingleImages), std::end(kSingleImages));
    char path[64];
    for (int i = 0; i < 5; ++i) {
        // Two digits with a leading zero: music00 to music04, and block00 to block12 below.
        std::snprintf(path, sizeof path, "grp\\music%02d.dat", i);
        order.push_back(path);
    }
    for (int i = 0; i < 13; ++i) {
        std::snprintf(path, sizeof path, "grp\\block%02d.dat", i);
        order.push_back(path);
    }
    order.insert(order.end(), std::begin(kLaterImages), std::end(kLaterImages));
    // Each digit set is one file listed ten times, once per digit, which brings the list to 6 + 5
    // + 13 + 6 + 20 = 50.
    for (int i = 0; i < 10; ++i) order.push_back("grp\\font_number.dat");
    for (int i = 0; i < 10; ++i) order.push_back("grp\\font_number2.dat");
    return order;
}

class SharedImages : public ::testing::Test {
protected:
    static TestServicesOptions Options() {
        TestServicesOptions options;
        return options;
    }
    void SetUp() override {
        for (const std::string& path : ExpectedLoadOrder()) headless::SetImageSizeForPath(path, 64, 64);
        // Must come after the loop, which gives these two files 64 by 64 as well. Ten digits side
        // by side make cells of 15 by 30 and 50 by 60, the sizes behind the numbers in the
        // DrawNumber test.
        headless::SetImageSizeForPath("grp\\font_number.dat", 150, 30);
        headless::SetImageSizeForPath("grp\\font_number2.dat", 500, 60);
    }
    // Some tests close the run themselves, so Close has to bear being called twice.
    void TearDown() override { TheRun().Close(); }
    // The window's set: the save read, the shared pictures loaded.
    static void OpenWindowSet() {
        RunStateParts parts;
        parts.sharedImages = true;
        TheRun().Open(parts);
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the run is closed
    // while its services still exist.
    TestServices services{Options()};
};

// Grouped by the fields that hold them, not by load order, so callers sort before comparing. A
// picture that is not loaded shows up as -1.
std::vector<int> AllSharedHandles() {
    std::vector<int> h = {
        TheRun().pictures.rankScoreImage,  TheRun().pictures.rankChainImage, TheRun().pictures.rankLevelImage,
        TheRun().pictures.fieldFrameImage, TheRun().pictures.fieldBackImage, TheRun().pictures.gaugeFrameImage,
        TheRun().pictures.scoreFrameImage, TheRun().pictures.playNelImage,   TheRun().pictures.playNel3Image,
        TheRun().pictures.playOrkaImage,   TheRun().pictures.playNel2Image,  TheRun().pictures.playOrka2Image};
    h.insert(h.end(), std::begin(TheRun().pictures.musicImages), std::end(TheRun().pictures.musicImages));
    h.insert(h.end(), std::begin(TheRun().pictures.blockImages), std::end(TheRun().pictures.blockImages));
    h.insert(h.end(), std::begin(TheRun().pictures.digitImagesSmall), std::end(TheRun().pictures.digitImagesSmall));
    h.insert(h.end(), std::begin(TheRun().pictures.digitImagesLarge), std::end(TheRun().pictures.digitImagesLarge));
    return h;
}

TEST_F(SharedImages, LoadInTableOrderAndReleaseAll) {
    // All zeros, so a music index of 0 proves the file was read.
    services.WriteFile("savedata.dat", std::vector<unsigned char>(256, 0));
    OpenWindowSet();
    ASSERT_NE(TheRun().saveData, nullptr);
    EXPECT_EQ(TheRun().saveData->musicIndex, 0);  // read from the file, not the default 1

    std::vector<int> handles = AllSharedHandles();
    ASSERT_EQ(handles.size(), 50u);
    std::sort(handles.begin(), handles.end());  // handed out in increasing order
    std::vector<std::string> paths;
    // With the handles sorted by age, their paths give the order in which the files were loaded.
    for (int h : handles) paths.push_back(headless::PathOfHandle(h));
    EXPECT_EQ(paths, ExpectedLoadOrder());
    EXPECT_EQ(TheRun().fatal.raised, 0);

    // Set before Close, which writes the save and then drops it. The value fits in one byte, so a
    // look at offset 244 is enough to find it in the file.
    TheRun().saveData->gamesPlayed = 7;
    TheRun().Close();
    EXPECT_EQ(TheRun().saveData, nullptr);
    EXPECT_EQ(headless::LiveImageCount(), 0);
    EXPECT_EQ(services.ReadFile("savedata.dat").at(244), 7);  // written on the way out
    for (int h : AllSharedHandles()) EXPECT_EQ(h, -1);
}

// The browser's start: the title's part first, the play scene's after the
// title's first frame; together the same pictures as one load, each once.
TEST_F(SharedImages, PlayPartLaterLoadsTheRestOnce) {
    RunStateParts parts;
    parts.sharedImages = true;
    parts.playPicturesLater = true;
    TheRun().Open(parts);
    const SharedPictures& p = TheRun().pictures;
    EXPECT_GT(p.rankLevelImage, 0);
    EXPECT_GT(p.musicImages[4], 0);
    EXPECT_GT(p.blockImages[12], 0);
    // -1 marks the pictures of the play part, which are still to come.
    EXPECT_EQ(p.fieldFrameImage, -1);
    EXPECT_EQ(p.playOrka2Image, -1);
    EXPECT_EQ(p.digitImagesLarge[9], -1);
    const int titleCount = headless::LiveImageCount();
    // Three rank pictures, five music, thirteen blocks: 21 handles.
    EXPECT_EQ(titleCount, 3 + 5 + 13);

    // Called twice on purpose: the second call must load nothing, or the count below would exceed
    // 21 + 9 + 20 = 50. The nine are the three field and gauge pictures and the six later singles.
    TheRun().pictures.LoadPlayPart(*TheRun().platform);
    TheRun().pictures.LoadPlayPart(*TheRun().platform);
    EXPECT_EQ(headless::LiveImageCount(), titleCount + 9 + 2 * 10);  // a handle for each digit
    std::vector<std::string> paths;
    for (int h : AllSharedHandles()) paths.push_back(headless::PathOfHandle(h));
    std::vector<std::string> expected = ExpectedLoadOrder();
    // Loading in two parts changes the order, so both lists are sorted by path. Repeated paths
    // survive the sort, so each digit file must still appear ten times.
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);

    TheRun().Close();
    EXPECT_EQ(headless::LiveImageCount(), 0);
}

TEST_F(SharedImages, MissingPictureIsSilent) {
    // The failures have to be set up before the run opens, since that is when the files are
    // loaded.
    headless::FailLoadsOf("grp\\block05.dat");
    headless::FailLoadsOf("grp\\font_number2.dat");
    OpenWindowSet();
    // The gap stays at its own index and the next block is loaded all the same; a missing file
    // neither stops the rest nor raises a fatal error.
    EXPECT_EQ(TheRun().pictures.blockImages[5], -1);
    EXPECT_GT(TheRun().pictures.blockImages[6], 0);
    EXPECT_EQ(TheRun().pictures.digitImagesLarge[0], -1);
    EXPECT_EQ(TheRun().fatal.raised, 0);
}

// One DrawNumber call and the cells it should draw, with corners x1, y1, x2, y2 and the digit
// shown; a blank has no cell.
struct NumberCase {
    int x, y, size;
    double scale;
    std::vector<std::array<int, 5>> cells;  // x1, y1, x2, y2, digit
};

TEST_F(SharedImages, DrawNumberLeavesBlanksInPlace) {
    OpenWindowSet();
    // The text is "12 5". In the first case the cells are 15 wide: 1 at 100, 2 at 115, the blank
    // takes 130 to 145 undrawn, and 5 starts at 145. At scale 1.5 a cell is 22.5 wide, so the edge
    // at 32.5 becomes 32. At 0.25 the large cell is 12.5 wide and the edge at -17.5 becomes -17,
    // where rounding down would give -18.
    const NumberCase cases[] = {
        {100, 50, 0, 1.0, {{100, 50, 115, 80, 1}, {115, 50, 130, 80, 2}, {145, 50, 160, 80, 5}}},
        {100, 50, 1, 1.0, {{100, 50, 150, 110, 1}, {150, 50, 200, 110, 2}, {250, 50, 300, 110, 5}}},
        // Fractions truncate toward zero at every corner.
        {10, 5, 0, 1.5, {{10, 5, 32, 50, 1}, {32, 5, 55, 50, 2}, {77, 5, 100, 50, 5}}},
        {-30, -3, 1, 0.25, {{-30, -3, -17, 12, 1}, {-17, -3, -5, 12, 2}, {7, -3, 20, 12, 5}}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " scale " << c.scale);
        // Empties the log so that the count and indexes below cover this case's calls alone.
        headless::ClearDrawLog();
        TheRun().pictures.DrawNumber(TestCanvas(), c.x, c.y, "12 5", c.size, c.scale);
        const auto& log = headless::DrawLog();
        ASSERT_EQ(log.size(), c.cells.size());
        // Size 1 selects the large digits and 0 the small ones; comparing handles shows that the
        // right digit of the right set was drawn.
        const int* digits = c.size == 1 ? TheRun().pictures.digitImagesLarge : TheRun().pictures.digitImagesSmall;
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].op, "DrawImageStretched");
            EXPECT_EQ(log[i].x1, c.cells[i][0]) << i;
            EXPECT_EQ(log[i].y1, c.cells[i][1]) << i;
            EXPECT_EQ(log[i].x2, c.cells[i][2]) << i;
            EXPECT_EQ(log[i].y2, c.cells[i][3]) << i;
            EXPECT_EQ(log[i].image, digits[c.cells[i][4]]) << i;
            EXPECT_EQ(log[i].transparent, 1);
        }
    }
    headless::ClearDrawLog();
    // Characters that are not digits draw nothing, and neither does an empty text, so the log
    // stays empty after both calls.
    TheRun().pictures.DrawNumber(TestCanvas(), 0, 0, "-x.", 0, 1.0);
    TheRun().pictures.DrawNumber(TestCanvas(), 0, 0, "", 1, 1.0);
    EXPECT_TRUE(headless::DrawLog().empty());
}

}  // namespace
