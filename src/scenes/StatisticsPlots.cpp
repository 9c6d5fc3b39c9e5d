#include "scenes/StatisticsPlots.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/DailySeed.h"
#include "core/PlayerStatistics.h"
#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

constexpr unsigned int kInk = MakeColor(74, 36, 16);
constexpr unsigned int kAxis = MakeColor(106, 58, 20);
constexpr unsigned int kGrid = MakeColor(222, 196, 150);
constexpr unsigned int kScoreBar = MakeColor(236, 138, 40);
constexpr unsigned int kScoreCap = MakeColor(160, 70, 20);
constexpr unsigned int kDayEmpty = MakeColor(236, 216, 180);
constexpr unsigned int kDayPlayed = MakeColor(240, 160, 60);
constexpr unsigned int kDayStreak = MakeColor(208, 72, 32);
constexpr unsigned int kToday = MakeColor(58, 30, 8);

// Value v of a scale that goes up to top, as pixels of a span of length pixels.
int Scaled(int64_t v, int64_t top, int length) {
    if (top <= 0) return 0;
    // Both below 2^40 here, so the product stays far inside 64 bits.
    return static_cast<int>(std::clamp<int64_t>(v, 0, top) * length / top);
}

void Text(Plot& plot, int x, int y, const std::string& text, int font, unsigned int color = kInk) {
    plot.texts.push_back({x, y, text, font, color});
}

// Right-aligned at x.
void TextRight(Plot& plot, const PlotFonts& fonts, int x, int y, const std::string& text, int font) {
    Text(plot, x - fonts.width(text, font), y, text, font);
}

void Line(Plot& plot, int x1, int y1, int x2, int y2, unsigned int color) {
    plot.rects.push_back({x1, y1, x2, y2, color, 1});
}

struct Area {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The horizontal grid of a value scale, labelled left of the area.
void ValueGrid(Plot& plot, const PlotFonts& fonts, const Area& area, const AxisScale& scale) {
    for (int64_t tick = 0; tick <= scale.ticks; ++tick) {
        const int y = area.bottom - Scaled(tick * scale.step, scale.top, area.Height());
        if (tick > 0) Line(plot, area.left + 1, y, area.right, y + 1, kGrid);
        TextRight(plot, fonts, area.left - 4, y - fonts.smallHeight / 2, ShortNumber(tick * scale.step), fonts.small);
    }
}

void Axes(Plot& plot, const Area& area) {
    Line(plot, area.left, area.top, area.left + 1, area.bottom + 1, kAxis);
    Line(plot, area.left, area.bottom, area.right, area.bottom + 1, kAxis);
}

std::string Format(const std::string& cp932Format, int64_t value) {
    char text[96];
    std::snprintf(text, sizeof text, cp932Format.c_str(), GroupedNumber(value).c_str());
    return text;
}

}  // namespace

AxisScale RoundScale(int64_t max, int mostTicks) {
    AxisScale scale;
    if (max <= 0 || mostTicks <= 0) return scale;
    for (int64_t power = 1;; power *= 10) {
        for (int64_t factor : {1, 2, 5}) {
            const int64_t step = factor * power;
            const int64_t ticks = max / step + (max % step != 0 ? 1 : 0);
            if (ticks <= mostTicks && ticks <= INT64_MAX / step) return {step, ticks, ticks * step};
        }
        if (power > INT64_MAX / 10) return {max, 1, max};  // no round top left below 2^63: one step of max
    }
}

std::string ShortNumber(int64_t value) {
    if (value < 10000) return std::to_string(value);
    const struct {
        int64_t unit;
        char mark;
    } units[] = {{1000000000000LL, 'T'}, {1000000000, 'G'}, {1000000, 'M'}, {1000, 'k'}};
    for (const auto& u : units) {
        if (value < u.unit) continue;
        const int64_t whole = value / u.unit;
        const int64_t tenth = value % u.unit / (u.unit / 10);
        std::string text = std::to_string(whole);
        if (tenth != 0 && whole < 100) text += "." + std::to_string(tenth);
        return text + u.mark;
    }
    return std::to_string(value);
}

std::string GroupedNumber(int64_t value) {
    const bool negative = value < 0;
    // Digits of the magnitude, without negating INT64_MIN.
    std::string digits;
    do {
        const int64_t digit = value % 10;
        digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return negative ? "-" + text : text;
}

Plot ScorePlot(const PlayerStatistics& statistics, const Language& spoken, const PlotFonts& fonts, PlotBox box) {
    Plot plot;
    // TRANSLATORS: the statistics page: the heading of the plot of the score of every game over time; fits in 250
    // pixels (drawn at 16)
    Text(plot, box.x + 10, box.y + 6, spoken.Tr("スコアの推移"), fonts.heading);
    // TRANSLATORS: the statistics page, the score plot's axes: across the games in the order played, up the mean
    // score of each bar's games; fits in 300 pixels (drawn at 12)
    TextRight(plot, fonts, box.x + box.w - 10, box.y + 10, spoken.Tr("横：ゲーム（古い順）　縦：スコア"), fonts.small);
    const Area area{box.x + 56, box.y + 34, box.x + box.w - 16, box.y + box.h - 20};

    const std::vector<ScorePoint>& history = statistics.ScoreHistory();
    int64_t games = 0;
    int64_t highest = 0;
    for (const ScorePoint& point : history) {
        if (point.games <= 0) continue;
        games += point.games;
        highest = std::max<int64_t>(highest, (point.scoreSum + point.games / 2) / point.games);
    }
    const AxisScale values = RoundScale(std::max<int64_t>(highest, 1), 4);
    ValueGrid(plot, fonts, area, values);
    // A few games do not fill the width: one game is a bar, not the whole plot.
    const int64_t across = std::max<int64_t>(games, 10);
    const AxisScale counts = RoundScale(across, 5);
    for (int64_t tick = 0; tick * counts.step <= across; ++tick) {
        const int64_t n = tick * counts.step;
        const int x = area.left + Scaled(n, across, area.Width());
        const std::string label = ShortNumber(n);
        Line(plot, x, area.bottom + 1, x + 1, area.bottom + 4, kAxis);
        Text(plot, x - fonts.width(label, fonts.small) / 2, area.bottom + 5, label, fonts.small);
    }
    int64_t before = 0;
    for (const ScorePoint& point : history) {
        if (point.games <= 0) continue;
        const int x1 = area.left + 1 + Scaled(before, across, area.Width() - 1);
        before += point.games;
        const int x2 = std::max(x1 + 1, area.left + 1 + Scaled(before, across, area.Width() - 1));
        const int64_t mean = (point.scoreSum + point.games / 2) / point.games;
        const int y = area.bottom - Scaled(mean, values.top, area.Height());
        if (y < area.bottom) plot.rects.push_back({x1, y, x2, area.bottom, kScoreBar, 1});
        plot.rects.push_back({x1, std::min(y, area.bottom - 2), x2, std::min(y, area.bottom - 2) + 2, kScoreCap, 1});
    }
    Axes(plot, area);
    return plot;
}

Plot HistogramPlot(const std::vector<int32_t>& bins, int firstValue, int leastBins, const std::string& heading,
                   const std::string& note, unsigned int color, const PlotFonts& fonts, PlotBox box) {
    Plot plot;
    Text(plot, box.x + 10, box.y + 6, heading, fonts.heading);
    TextRight(plot, fonts, box.x + box.w - 10, box.y + 10, note, fonts.small);
    const Area area{box.x + 48, box.y + 34, box.x + box.w - 14, box.y + box.h - 20};
    size_t used = 0;
    int64_t most = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
        if (bins[i] > 0) used = i + 1;
        most = std::max<int64_t>(most, bins[i]);
    }
    const int shown = static_cast<int>(std::min(bins.size(), std::max<size_t>(used, static_cast<size_t>(leastBins))));
    const AxisScale values = RoundScale(std::max<int64_t>(most, 1), 4);
    ValueGrid(plot, fonts, area, values);
    if (shown == 0) {
        Axes(plot, area);
        return plot;
    }
    const int width = area.Width() - 1;
    const int gap = width / shown >= 5 ? 1 : 0;
    // Labels every 1, 2, 5, 10, ... values, each where it does not run into the last one.
    int every = 1;
    while (shown / every > 10) every = every == 1 ? 2 : every == 2 ? 5 : every * 2;
    int labelEnd = area.left - 100;
    for (int i = 0; i < shown; ++i) {
        const int x1 = area.left + 1 + static_cast<int>(static_cast<int64_t>(i) * width / shown);
        const int x2 = area.left + 1 + static_cast<int>(static_cast<int64_t>(i + 1) * width / shown);
        const int y = area.bottom - Scaled(bins[static_cast<size_t>(i)], values.top, area.Height());
        if (bins[static_cast<size_t>(i)] > 0)
            plot.rects.push_back(
                {x1 + gap, std::min(y, area.bottom - 1), std::max(x1 + gap + 1, x2 - gap), area.bottom, color, 1});
        const int value = firstValue + i;
        const bool last = static_cast<size_t>(i) + 1 == bins.size();
        if (value % every != 0 && i != 0 && !last) continue;
        const std::string label = std::to_string(value) + (last ? "+" : "");
        const int labelWidth = fonts.width(label, fonts.small);
        const int x = (x1 + x2) / 2 - labelWidth / 2;
        if (x < labelEnd + 4) {
            if (!last) continue;
            plot.texts.pop_back();  // the open bin's label matters more than the one before it
        }
        Text(plot, x, area.bottom + 5, label, fonts.small);
        labelEnd = x + labelWidth;
    }
    Axes(plot, area);
    return plot;
}

Plot DailyCalendar(const PlayerStatistics& statistics, int32_t today, const Language& spoken, const PlotFonts& fonts,
                   PlotBox box) {
    Plot plot;
    // TRANSLATORS: the statistics page: the heading of the calendar of the daily games; fits in 250 pixels (drawn
    // at 16)
    Text(plot, box.x + 10, box.y + 6, spoken.Tr("デイリーのカレンダー"), fonts.heading);
    constexpr int kCell = 14;
    constexpr int kPitch = 16;
    const int gridWidth = kCalendarWeeks * kPitch - (kPitch - kCell);
    const int left = box.x + (box.w - gridWidth) / 2;
    const int top = box.y + 54;
    // 1970-01-01 was a Thursday: day 0 sits in row 4 with Sunday on top.
    const int32_t todayRow = (today % 7 + 4) % 7;
    const int32_t firstDay = today - todayRow - (kCalendarWeeks - 1) * 7;
    const int32_t streak = statistics.CurrentStreak(today);
    const int32_t streakEnd = statistics.DailyOn(today) ? today : today - 1;
    // TRANSLATORS: the statistics page's calendar: the months' short names over their first weeks; each fits in 32
    // pixels (drawn at 12)
    const std::string months[12] = {spoken.Tr("1月"), spoken.Tr("2月"),  spoken.Tr("3月"),  spoken.Tr("4月"),
                                    spoken.Tr("5月"), spoken.Tr("6月"),  spoken.Tr("7月"),  spoken.Tr("8月"),
                                    spoken.Tr("9月"), spoken.Tr("10月"), spoken.Tr("11月"), spoken.Tr("12月")};
    int monthEnd = left - 100;
    for (int week = 0; week < kCalendarWeeks; ++week) {
        const int x = left + week * kPitch;
        for (int row = 0; row < 7; ++row) {
            const int32_t day = firstDay + week * 7 + row;
            if (day > today || day < 0) continue;
            const std::string date = FormatUtcDay(day);  // "YYYY-MM-DD"
            if ((date.compare(8, 2, "01") == 0 || (week == 0 && row == 0)) && x >= monthEnd + 4) {
                const int month = (date[5] - '0') * 10 + (date[6] - '0');
                const std::string& name = months[(month + 11) % 12];
                Text(plot, x, top - 16, name, fonts.small);
                monthEnd = x + fonts.width(name, fonts.small);
            }
            const int y = top + row * kPitch;
            const bool played = statistics.DailyOn(day) != nullptr;
            const bool inStreak = played && streak > 0 && day <= streakEnd && day > streakEnd - streak;
            plot.rects.push_back({x, y, x + kCell, y + kCell,
                                  inStreak ? kDayStreak
                                  : played ? kDayPlayed
                                           : kDayEmpty,
                                  1});
            if (day == today) plot.rects.push_back({x - 2, y - 2, x + kCell + 2, y + kCell + 2, kToday, 0});
        }
    }
    // The key under the grid, then the streaks and the count in words.
    int y = top + 7 * kPitch + 8;
    int x = left;
    const struct {
        unsigned int color;
        std::string words;
    } keys[] = {
        // TRANSLATORS: the statistics page's calendar: the key of a day with a daily game; fits in 100 pixels (at 12)
        {kDayPlayed, spoken.Tr("プレイした日")},
        // TRANSLATORS: the statistics page's calendar: the key of the days of the streak that still stands; fits in
        // 100 pixels (drawn at 12)
        {kDayStreak, spoken.Tr("いまの連続")},
    };
    for (const auto& key : keys) {
        plot.rects.push_back({x, y + 1, x + 10, y + 11, key.color, 1});
        Text(plot, x + 14, y, key.words, fonts.small);
        x += 14 + fonts.width(key.words, fonts.small) + 18;
    }
    y += 28;
    // TRANSLATORS: the statistics page: the days in a row with a daily game up to today; %s is the count; fits in 280
    // pixels (drawn at 16)
    Text(plot, left, y, Format(spoken.Tr("いまの連続：%s日"), streak), fonts.heading);
    // TRANSLATORS: the statistics page: the longest run of days in a row with a daily game; %s is the count; fits in
    // 280 pixels (drawn at 16)
    Text(plot, left, y + 26, Format(spoken.Tr("最長の連続：%s日"), statistics.LongestStreak()), fonts.heading);
    // TRANSLATORS: the statistics page: how many daily games were played in all; %s is the count; fits in 280
    // pixels (drawn at 16)
    Text(plot, left, y + 52, Format(spoken.Tr("デイリーのゲーム：%s回"), statistics.DailyGames()), fonts.heading);
    return plot;
}

void DrawPlot(Canvas& canvas, const Plot& plot) {
    canvas.SetBlendMode(0, 255);
    for (const PlotRect& r : plot.rects) canvas.DrawRectangle(r.x1, r.y1, r.x2, r.y2, r.color, r.filled);
    for (const PlotText& t : plot.texts) canvas.DrawTextWithFont(t.x, t.y, t.text.c_str(), t.color, t.font, 0);
}
