#include "scenes/StatisticsPage.h"

#include <cstdio>

#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/ResourceCache.h"
#include "core/RunState.h"
#include "objects/ImageButton.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kCard = "stats.dat";
constexpr const char* kHeroine = "title_nel.dat";
constexpr unsigned int kPageInk = MakeColor(74, 36, 16);
constexpr unsigned int kPanelEdge = MakeColor(201, 161, 106);
constexpr unsigned int kRule = MakeColor(230, 206, 166);
constexpr unsigned int kLevelBar = MakeColor(70, 150, 90);
constexpr unsigned int kChainBar = MakeColor(122, 58, 122);

// The tabs flank the heading band of the card (196 to 444), the close button
// sits under the panels in the middle.
constexpr int kTabPlaces[2][2] = {{24, 8}, {456, 8}};
constexpr int kCloseX = 250;
constexpr int kCloseY = 434;

constexpr PlotBox kNumbersBox{24, 58, 280, 370};
constexpr PlotBox kCalendarBox{316, 58, 300, 370};
constexpr PlotBox kScoreBox{24, 58, 592, 194};
constexpr PlotBox kLevelBox{24, 260, 290, 168};
constexpr PlotBox kChainBox{326, 260, 290, 168};
constexpr PlotBox kEmptyBox{24, 58, 592, 370};

void PageText(Plot& plot, int x, int y, const std::string& text, int font) {
    plot.texts.push_back({x, y, text, font, kPageInk});
}

void Append(Plot& to, Plot&& from) {
    to.rects.insert(to.rects.end(), from.rects.begin(), from.rects.end());
    to.texts.insert(to.texts.end(), from.texts.begin(), from.texts.end());
}

std::string Formatted(const std::string& cp932Format, const std::string& value) {
    char text[128];
    std::snprintf(text, sizeof text, cp932Format.c_str(), value.c_str());
    return text;
}

// The keys (and pad buttons) the page reads, by the player's bindings.
constexpr Action kStatisticsKeys[kStatisticsPageActions] = {Action::Back, Action::TurnClockwise, Action::PointLeft,
                                                            Action::PointRight};

// Each of an action's inputs on its own: an arrow pressed while A is held is a press too.
bool StatisticsKeyPressed(Platform& platform, Action action, unsigned* held) {
    const unsigned down = platform.IsWindowActive() == 1 ? platform.ActionInputsDown(action) : 0;
    const bool pressed = (down & ~*held) != 0;
    *held = down;
    return pressed;
}

}  // namespace

StatisticsPage::StatisticsPage(RunState& run, int32_t today) : run(&run), today(today) {
    card = run.cache->Hold(kCard, kImage);
    heroine = run.cache->Hold(kHeroine, kImage);
    Platform& platform = *run.platform;
    smallFont = platform.CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0);
    bodyFont = platform.CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0);
    headingFont = platform.CreateFontToHandle(nullptr, 16, 6, -1, -1, -1, 0);
    bigFont = platform.CreateFontToHandle(nullptr, 22, 6, -1, -1, -1, 0);
    // A key held as the page opens (the S that opened it, say) acts only once let go.
    escapeHeld = platform.IsKeyDown(kKeyEscape) == 1;
    for (int i = 0; i < kStatisticsPageActions; ++i) held[i] = platform.ActionInputsDown(kStatisticsKeys[i]);
    for (auto& button : tabButtons) button = std::make_unique<ImageButton>(run);
    closeButton = std::make_unique<ImageButton>(run);
    closeButton->Setup(kCloseX, kCloseY, "stats_close.dat", "stats_close_on.dat", 1.0);
    ShowTab(0);
    // Steering that holds the pointer starts on the page, where left and right go the way the tabs do.
    if (platform.HasVirtualPointer()) {
        ImageButton& first = Empty() ? *closeButton : *tabButtons[0];
        platform.SetVirtualPointer((int)first.homeX + first.GetWidth() / 2, (int)first.homeY + first.GetHeight() / 2);
    }
}

StatisticsPage::~StatisticsPage() {
    if (!run->cache) return;
    run->cache->Unhold(kCard, kImage);
    run->cache->Unhold(kHeroine, kImage);
    for (int font : {smallFont, bodyFont, headingFont, bigFont})
        if (font != -1) run->platform->DeleteFont(font);
}

// The shown tab's button keeps its lit picture.
void StatisticsPage::ShowTab(int which) {
    tab = which;
    const char* names[2][2] = {{"stats_tab1.dat", "stats_tab1_on.dat"}, {"stats_tab2.dat", "stats_tab2_on.dat"}};
    for (int i = 0; i < 2; ++i)
        tabButtons[i]->Setup(kTabPlaces[i][0], kTabPlaces[i][1], names[i][i == tab ? 1 : 0], names[i][1], 1.0);
    Layout();
}

// Everything the tab shows, measured in the fonts: the render only draws.
void StatisticsPage::Layout() {
    Platform& platform = *run->platform;
    const Language& spoken = platform.GameLanguage();
    const PlayerStatistics& statistics = run->Memory<StatisticsMemory>().statistics;
    language = spoken.Code();
    gamesLaidOut = statistics.GamesFinished();
    empty = gamesLaidOut == 0;
    PlotFonts fonts;
    fonts.small = smallFont;
    fonts.heading = headingFont;
    fonts.width = [&platform](const std::string& text, int font) { return platform.GetTextWidth(text.c_str(), font); };
    drawn = Plot();
    if (Empty()) {
        panels = {kEmptyBox};
        const int x = kEmptyBox.x + 170;
        // TRANSLATORS: the statistics page of a player who has not finished a game yet: its heading; fits in 400
        // pixels (drawn at 22)
        PageText(drawn, x, 146, spoken.Tr("まだ記録がありません"), bigFont);
        int y = 190;
        for (const std::string& line : {
                 // TRANSLATORS: the statistics page of a new player; one line, fits in 400 pixels (drawn at 16)
                 spoken.Tr("ゲームを最後まで遊ぶと、スコアや連鎖、"),
                 // TRANSLATORS: the statistics page of a new player; fits in 400 pixels (drawn at 16)
                 spoken.Tr("レベルの記録とグラフがここに並びます。"),
                 // TRANSLATORS: the statistics page of a new player: T on the title starts the daily game; fits in
                 // 400 pixels (drawn at 16)
                 spoken.Tr("Tキーのデイリーを毎日遊ぶと、連続記録も残ります。"),
             }) {
            PageText(drawn, x, y, line, bodyFont);
            y += 26;
        }
        return;
    }
    if (tab == 0) {
        panels = {kNumbersBox, kCalendarBox};
        // TRANSLATORS: the statistics page: the heading of the player's numbers; fits in 250 pixels (drawn at 16)
        PageText(drawn, kNumbersBox.x + 10, kNumbersBox.y + 6, spoken.Tr("これまでの記録"), headingFont);
        const int64_t minutes = statistics.SecondsPlayed() / 60;
        char clock[64];
        // TRANSLATORS: the statistics page, the time played: %s hours and %02d minutes; fits in 150 pixels (at 16)
        std::snprintf(clock, sizeof clock, spoken.Tr("%s時間%02d分").c_str(), GroupedNumber(minutes / 60).c_str(),
                      static_cast<int>(minutes % 60));
        const struct {
            std::string label;
            std::string value;
        } rows[] = {
            // TRANSLATORS: the statistics page: the count of games played to the end; fits in 150 pixels (at 16)
            {spoken.Tr("終えたゲーム"), Formatted(spoken.Tr("%s回"), GroupedNumber(statistics.GamesFinished()))},
            // TRANSLATORS: the statistics page: the time spent playing; fits in 150 pixels (drawn at 16)
            {spoken.Tr("プレイ時間"), clock},
            // TRANSLATORS: the statistics page: the best score of all games; fits in 150 pixels (drawn at 16)
            {spoken.Tr("最高スコア"), GroupedNumber(statistics.BestScore())},
            // TRANSLATORS: the statistics page: the longest chain of all games; fits in 150 pixels (drawn at 16)
            {spoken.Tr("最長の連鎖"), GroupedNumber(statistics.LongestChain())},
            // TRANSLATORS: the statistics page: the highest level reached; fits in 150 pixels (drawn at 16)
            {spoken.Tr("最高レベル"), GroupedNumber(statistics.HighestLevel())},
            // TRANSLATORS: the statistics page: the mean score of the last 10 games; fits in 150 pixels (at 16)
            {spoken.Tr("最近10回の平均"), GroupedNumber(statistics.AverageOfLast(10))},
            // TRANSLATORS: the statistics page: the mean score of the last 100 games; fits in 150 pixels (at 16)
            {spoken.Tr("最近100回の平均"), GroupedNumber(statistics.AverageOfLast(100))},
        };
        int y = kNumbersBox.y + 44;
        for (const auto& row : rows) {
            PageText(drawn, kNumbersBox.x + 14, y, row.label, bodyFont);
            const int right = kNumbersBox.x + kNumbersBox.w - 14;
            const int labelEnd = kNumbersBox.x + 14 + platform.GetTextWidth(row.label.c_str(), bodyFont);
            const int width = platform.GetTextWidth(row.value.c_str(), bodyFont);
            // A number too long to stand beside its label goes under it, smaller.
            if (right - width >= labelEnd + 12)
                PageText(drawn, right - width, y, row.value, bodyFont);
            else
                PageText(drawn, right - platform.GetTextWidth(row.value.c_str(), smallFont), y + 16, row.value,
                         smallFont);
            drawn.rects.push_back({kNumbersBox.x + 10, y + 30, kNumbersBox.x + kNumbersBox.w - 10, y + 31, kRule, 1});
            y += 44;
        }
        Append(drawn, DailyCalendar(statistics, today, spoken, fonts, kCalendarBox));
        return;
    }
    panels = {kScoreBox, kLevelBox, kChainBox};
    Append(drawn, ScorePlot(statistics, spoken, fonts, kScoreBox));
    // TRANSLATORS: the statistics page, the histograms: up, how many games; fits in 100 pixels (drawn at 12)
    const std::string games = spoken.Tr("縦：ゲーム数");
    // TRANSLATORS: the statistics page: the heading of the histogram of the levels games ended at; fits in 160
    // pixels (drawn at 16)
    Append(drawn, HistogramPlot(statistics.LevelHistogram(), 1, 10, spoken.Tr("到達レベル"), games, kLevelBar, fonts,
                                kLevelBox));
    // TRANSLATORS: the statistics page: the heading of the histogram of the longest chain of each game; fits in 160
    // pixels (drawn at 16)
    Append(drawn, HistogramPlot(statistics.ChainHistogram(), 0, 10, spoken.Tr("最長の連鎖"), games, kChainBar, fonts,
                                kChainBox));
}

int StatisticsPage::Update() {
    Platform& platform = *run->platform;
    if (language != platform.GameLanguage().Code() ||
        gamesLaidOut != run->Memory<StatisticsMemory>().statistics.GamesFinished())
        Layout();
    const bool escapeDown = platform.IsKeyDown(kKeyEscape) == 1 && platform.IsWindowActive() == 1;
    const bool escape = escapeDown && !escapeHeld;
    escapeHeld = escapeDown;
    bool pressed[kStatisticsPageActions];
    for (int i = 0; i < kStatisticsPageActions; ++i)
        pressed[i] = StatisticsKeyPressed(platform, kStatisticsKeys[i], &held[i]);
    const bool back = pressed[0], b = pressed[1], left = pressed[2], right = pressed[3];
    closeButton->Update();
    if (escape || back || b || run->input->rightPressed || closeButton->pressed) return 0;
    if (Empty()) return 1;
    for (auto& button : tabButtons) button->Update();
    if (left && tab != 0) ShowTab(0);
    if (right && tab != 1) ShowTab(1);
    for (int i = 0; i < 2; ++i)
        if (tabButtons[i]->pressed && tab != i) ShowTab(i);
    return 1;
}

void StatisticsPage::SteeringTargets(std::vector<SteeringTarget>& out) const {
    if (!Empty())
        for (const auto& button : tabButtons)
            out.push_back({(int)button->homeX, (int)button->homeY, button->GetWidth(), button->GetHeight()});
    out.push_back(
        {(int)closeButton->homeX, (int)closeButton->homeY, closeButton->GetWidth(), closeButton->GetHeight()});
}

void StatisticsPage::Render(Canvas& canvas) const {
    canvas.SetBlendMode(0, 255);
    canvas.DrawImage(0, 0, card, 1);
    canvas.SetBlendMode(1, 150);
    for (const PlotBox& box : panels) canvas.DrawRectangle(box.x, box.y, box.x + box.w, box.y + box.h, 0xffffff, 1);
    canvas.SetBlendMode(0, 255);
    for (const PlotBox& box : panels) canvas.DrawRectangle(box.x, box.y, box.x + box.w, box.y + box.h, kPanelEdge, 0);
    if (Empty()) canvas.DrawImageRotated(kEmptyBox.x + 90, kEmptyBox.y + 190, 0.8, 0.0, heroine, 1, 0);
    DrawPlot(canvas, drawn);
    if (!Empty())
        for (const auto& button : tabButtons) button->Render(canvas);
    closeButton->Render(canvas);
}
