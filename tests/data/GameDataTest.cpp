// Loads every file the game names from the built game folder with SDL2_image and
// SDL2_mixer, and checks what the screens rely on: sizes, transparency, scripts.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGame = ZELM_GAME_DIR;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a picture from grp as 32-bit RGBA, so pixels can be read the same way for every file.
Surface LoadPicture(const std::string& name) {
    SDL_Surface* raw = IMG_Load((kGame + "/grp/" + name).c_str());
    if (!raw) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return Surface(rgba);
}

Uint8 AlphaAt(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return p[3];
}

// Counts the pixels of a rectangle whose alpha lies in [lo, hi].
int CountAlpha(SDL_Surface* s, int x0, int y0, int x1, int y1, int lo, int hi) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int a = AlphaAt(s, x, y);
            n += (a >= lo && a <= hi) ? 1 : 0;
        }
    return n;
}

class GameData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

// Size limits: exact when min == max; otherwise the room the screen leaves the picture.
struct PictureRule {
    std::string name;
    int minW, maxW, minH, maxH;
};

std::vector<PictureRule> PictureRules() {
    std::vector<PictureRule> r;
    auto exact = [&](const std::string& n, int w, int h) { r.push_back({n, w, w, h, h}); };
    auto within = [&](const std::string& n, int minW, int maxW, int minH, int maxH) {
        r.push_back({n, minW, maxW, minH, maxH});
    };
    for (const char* n : {"back00", "back01", "back_pause01", "back_pause02", "back_title"}) exact(n, 640, 480);
    for (int i = 0; i <= 12; ++i) {
        char n[16];
        SDL_snprintf(n, sizeof n, "block%02d", i);
        exact(n, 42, 42);
    }
    exact("field_back", 322, 364);
    exact("field_frame", 322, 364);
    exact("selected", 90, 90);
    exact("font_number", 150, 30);
    exact("font_number2", 500, 60);
    within("pointer", 8, 48, 8, 48);
    // The muted mark at (616, 1): inside the screen, above the title's block icons at y 25.
    within("mute", 12, 24, 12, 24);
    // The title's notice cuts its frame into 3 x 3 cells of 16.
    exact("notice_frame", 48, 48);
    exact("howto", 640, 480);
    // Bars at x 63-97, y 128-401 from a frame at (50, 114).
    within("gauge_frame", 48, 90, 288, 366);
    // From (480, 20) around the level and the 8-digit score at (500, 100), left of the screen edge.
    within("score_frame", 140, 160, 110, 150);
    // Labels: headers at y 155 above rows at 180; the level label at (500, 42) before digits at 570.
    within("rank_score", 30, 100, 12, 25);
    within("rank_rensa", 30, 75, 12, 25);
    within("rank_level", 30, 70, 12, 25);
    // Music pictures from (110, 415): left of the block icons at x 185, at most 65 high.
    for (int i = 0; i <= 4; ++i) within("music0" + std::to_string(i), 20, 75, 20, 65);
    // Menu buttons 80 apart from (55, 165), the exit button at (15, 420) left of the music picture.
    for (const char* n : {"menu_start", "menu_ranking", "menu_story"}) {
        within(n, 100, 205, 30, 80);
        within(std::string(n) + "_on", 100, 205, 30, 80);
    }
    within("menu_exit", 40, 95, 20, 60);
    within("menu_exit_on", 40, 95, 20, 60);
    within("gameover", 200, 540, 40, 280);
    for (const char* n : {"vanish_bl", "vanish_r", "vanish_br", "vanish_w", "vanish_y", "vanish_gr"})
        within(n, 16, 96, 16, 96);
    // Heroines: Nel at (490, 280) in play; Orka at (180, 150); title pictures with their top at y 135.
    for (const char* n : {"play_nel", "play_nel2", "play_nel3"}) within(n, 80, 150, 120, 200);
    for (const char* n : {"play_orka", "play_orka2"}) within(n, 120, 460, 150, 330);
    for (const char* n : {"title_nel", "title_nel2", "title_nel3", "title_orka", "title_death"})
        within(n, 120, 270, 200, 345);
    // Endings, centred on 640 x 480, end above the score written at y 400.
    for (const char* n : {"e0a", "e1a", "e2a", "e2b", "e2c", "e3a", "e3b", "e3c", "e4a", "e4b"})
        within(std::string(n), 320, 640, 240, 320);
    return r;
}

TEST_F(GameData, EveryPictureLoadsWithTheSizeItsScreenLeaves) {
    for (const PictureRule& rule : PictureRules()) {
        SCOPED_TRACE(rule.name);
        Surface s = LoadPicture(rule.name + ".dat");
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_GE(s->w, rule.minW);
        EXPECT_LE(s->w, rule.maxW);
        EXPECT_GE(s->h, rule.minH);
        EXPECT_LE(s->h, rule.maxH);
    }
}

TEST_F(GameData, TransparencyWhereTheScreensNeedIt) {
    Surface empty = LoadPicture("block00.dat");
    ASSERT_TRUE(empty);
    EXPECT_EQ(CountAlpha(empty.get(), 0, 0, 42, 42, 0, 0), 42 * 42) << "block00 must be fully transparent";

    for (int i = 1; i <= 12; ++i) {
        Surface b = LoadPicture("block" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dat");
        ASSERT_TRUE(b);
        EXPECT_EQ(AlphaAt(b.get(), 21, 21), 255) << "block " << i << " must be solid in the middle";
    }
    for (const char* n : {"back00", "back01", "back_pause01", "back_pause02", "back_title"}) {
        Surface b = LoadPicture(std::string(n) + ".dat");
        ASSERT_TRUE(b);
        EXPECT_EQ(CountAlpha(b.get(), 0, 0, 640, 480, 255, 255), 640 * 480) << n << " must be opaque";
    }
    // The frame is drawn over the blocks: the play area inside it stays clear.
    Surface frame = LoadPicture("field_frame.dat");
    ASSERT_TRUE(frame);
    EXPECT_EQ(CountAlpha(frame.get(), 16, 16, 306, 348, 0, 0), 290 * 332);
    // The field back lets the heroine behind it show through.
    Surface back = LoadPicture("field_back.dat");
    ASSERT_TRUE(back);
    EXPECT_GT(AlphaAt(back.get(), 161, 182), 30);
    EXPECT_LT(AlphaAt(back.get(), 161, 182), 230);
    // The selection frame is a ring: its middle is clear.
    Surface sel = LoadPicture("selected.dat");
    ASSERT_TRUE(sel);
    EXPECT_EQ(AlphaAt(sel.get(), 45, 45), 0);
    EXPECT_GT(AlphaAt(sel.get(), 4, 45), 0);
    // The cursor's point is its top-left corner.
    Surface ptr = LoadPicture("pointer.dat");
    ASSERT_TRUE(ptr);
    EXPECT_GT(CountAlpha(ptr.get(), 0, 0, 3, 3, 1, 255), 0);
}

TEST_F(GameData, DigitCellsEachHoldADigitAndNoMore) {
    struct Font {
        const char* name;
        int cellW, cellH;
    };
    for (Font f : {Font{"font_number.dat", 15, 30}, Font{"font_number2.dat", 50, 60}}) {
        Surface s = LoadPicture(f.name);
        ASSERT_TRUE(s);
        for (int d = 0; d < 10; ++d) {
            const int x0 = d * f.cellW, x1 = (d + 1) * f.cellW - 1;
            EXPECT_GT(CountAlpha(s.get(), x0, 0, x1 + 1, f.cellH, 128, 255), f.cellW * f.cellH / 10)
                << f.name << " cell " << d;
            // Nothing but a faint fringe at a cell's sides: ink there is a neighbour's sliver
            // or the digit's own outline cut off.
            for (int x : {x0, x1})
                EXPECT_EQ(CountAlpha(s.get(), x, 0, x + 1, f.cellH, 64, 255), 0)
                    << f.name << " cell " << d << " x " << x;
        }
    }
}

TEST_F(GameData, EverySoundEffectLoadsAndIsShort) {
    for (const char* n : {"se05.wav", "se04.wav", "decide10.wav", "decide1.wav", "quiz1.wav", "waterdrop2.mp3",
                          "swit020.wav", "kya.wav"}) {
        SCOPED_TRACE(n);
        Mix_Chunk* c = Mix_LoadWAV((kGame + "/sound/" + n).c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        const double seconds = c->alen / (44100.0 * 2 * 2);
        EXPECT_GT(seconds, 0.02);
        EXPECT_LE(seconds, 3.0);
        Mix_FreeChunk(c);
    }
}

TEST_F(GameData, EveryTuneLoadsAsMusic) {
    std::vector<std::string> files;
    for (const char* t : {"tam-n11", "tampi01", "tamsp02", "tamhe06", "tam-y19", "tamhe08", "tamsu01"}) {
        files.push_back(std::string(t) + ".mp3");
        files.push_back(std::string(t) + ".mid");
    }
    files.push_back("tamsi04.mp3");
    files.push_back("tamhe01.mid");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        SDL_RWops* rw = SDL_RWFromFile((kGame + "/bgm/" + f).c_str(), "rb");
        ASSERT_NE(rw, nullptr) << SDL_GetError();
        Mix_Music* m = Mix_LoadMUS_RW(rw, 1);
        ASSERT_NE(m, nullptr) << Mix_GetError();
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".mp3") == 0) {
            EXPECT_EQ(Mix_GetMusicType(m), MUS_MP3);
            EXPECT_GE(Mix_MusicDuration(m), 60.0);
        } else {
            EXPECT_EQ(Mix_GetMusicType(m), MUS_MID);
        }
        Mix_FreeMusic(m);
    }
}

// A script line as the engine reads it: comment cut at '#', spaces and line ends dropped.
std::string CleanLine(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '#') break;
        if (c != ' ' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == ',') {
            if (!cur.empty()) f.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) f.push_back(cur);
    return f;
}

bool DecodesAsCp932(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == (iconv_t)-1) return false;
    std::string in = bytes;
    std::vector<char> out(in.size() * 4 + 16);
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return r != (size_t)-1 && il == 0;
}

TEST_F(GameData, ScriptsReadAsCp932AndNameOnlyPicturesThatExist) {
    const std::map<std::string, size_t> fieldsUsed = {
        {"new", 8}, {"move", 7}, {"delete", 1}, {"text", 5}, {"sleep", 1}};
    std::set<std::string> commandsSeen;
    for (const char* n : {"story", "story_d", "e01", "e02", "e03", "e04", "e05", "e06", "e10"}) {
        SCOPED_TRACE(n);
        std::ifstream in(kGame + "/dat/" + n + ".dat", std::ios::binary);
        ASSERT_TRUE(in) << "missing script";
        std::stringstream all;
        all << in.rdbuf();
        const std::string bytes = all.str();
        EXPECT_TRUE(DecodesAsCp932(bytes));
        EXPECT_EQ(bytes.find("\xef\xbb\xbf"), std::string::npos) << "no UTF-8 mark may remain";

        std::istringstream lines(bytes);
        std::string raw;
        int frames = 0;
        while (std::getline(lines, raw)) {
            ASSERT_LT(raw.size(), 1023u);
            const std::string line = CleanLine(raw);
            if (line.size() <= 1) continue;
            std::vector<std::string> f = SplitFields(line);
            ASSERT_TRUE(fieldsUsed.count(f[0])) << "unknown command in: " << raw;
            EXPECT_EQ(f.size() - 1, fieldsUsed.at(f[0])) << raw;
            commandsSeen.insert(f[0]);
            frames += 1 + (f[0] == "sleep" ? std::max(0, std::atoi(f[1].c_str())) : 0);
            if (f[0] == "new") {
                Surface s = LoadPicture(f[2]);
                EXPECT_TRUE(s) << "script names a picture that does not load: " << f[2];
            }
            if (f[0] == "text") {
                const int x = std::atoi(f[2].c_str()), y = std::atoi(f[3].c_str());
                // The story window runs from (120, 90) to (490, 390).
                EXPECT_GE(x, 120);
                EXPECT_LE(x + static_cast<int>(f[4].size()) / 2 * 16, 490) << "a line of 16-pixel glyphs fits: " << raw;
                EXPECT_GE(y, 90);
                EXPECT_LT(y + 16, 390);
                EXPECT_GT(std::atoi(f[5].c_str()), 0);
                EXPECT_EQ(f[4].size() % 2, 0u) << "texts reveal two bytes a step: " << raw;
            }
        }
        EXPECT_GT(frames, 40 * 10) << "a script should run for some seconds";
    }
    EXPECT_EQ(commandsSeen.size(), fieldsUsed.size()) << "every command of the engine is used";
}

}  // namespace
