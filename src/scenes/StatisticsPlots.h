// The statistics page's plots and calendar, laid out from the statistics as
// rectangles and placed texts: the page lays them out in its update (where
// texts can be measured) and its render only draws them.
#pragma once

class Canvas;
class Language;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlayerStatistics;

struct PlotBox {
    int x = 0, y = 0, w = 0, h = 0;
};

struct PlotRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 exclusive
    unsigned int color = 0;
    int filled = 1;
};

struct PlotText {
    int x = 0, y = 0;
    std::string text;  // cp932
    int font = -1;
    unsigned int color = 0;
};

struct Plot {
    std::vector<PlotRect> rects;
    std::vector<PlotText> texts;
};

// What the layout needs of the fonts: the handles and how wide a text is in them.
struct PlotFonts {
    int small = -1;    // axis labels
    int heading = -1;  // the plot's name
    std::function<int(const std::string& cp932, int font)> width;
    int smallHeight = 12;
};

// A scale from 0 in round steps (1, 2 or 5 times a power of ten) that
// reaches max with at most mostTicks steps; top = ticks * step.
struct AxisScale {
    int64_t step = 1;
    int64_t ticks = 1;
    int64_t top = 1;
};
AxisScale RoundScale(int64_t max, int mostTicks);

// An axis label in a few characters: "950", "9500", "25k", "1.5M", "2.1G".
std::string ShortNumber(int64_t value);
// Every digit, in groups of three: "2,147,483,647".
std::string GroupedNumber(int64_t value);

// The score of every game over time: one bar a point of the history (a run
// of games, its mean score), over the games played.
Plot ScorePlot(const PlayerStatistics& statistics, const Language& spoken, const PlotFonts& fonts, PlotBox box);
// A histogram of bins (the first for firstValue, the last for that and
// more), up to the highest bin used but at least leastBins of them.
// heading and note (what the bars count) in cp932.
Plot HistogramPlot(const std::vector<int32_t>& bins, int firstValue, int leastBins, const std::string& heading,
                   const std::string& note, unsigned int color, const PlotFonts& fonts, PlotBox box);
// The daily games of the last weeks: a column a week up to today's (Sunday
// on top), played days marked, the current streak's brighter.
constexpr int kCalendarWeeks = 16;
Plot DailyCalendar(const PlayerStatistics& statistics, int32_t today, const Language& spoken, const PlotFonts& fonts,
                   PlotBox box);

void DrawPlot(Canvas& canvas, const Plot& plot);
