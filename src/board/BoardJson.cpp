/*
 * Turns stored board entries into JSON values for the API, with EntryJson and PageJson both
 * passing upload times through UtcTimeText so that they share one format.
 */
#include "board/BoardJson.h"

#include <cstdio>
#include <ctime>

#include "core/DailySeed.h"

std::string UtcTimeText(int64_t unixMs) {
    // Rounds down for times before 1970 too, so the milliseconds left over stay within 0 to 999:
    // -1 gives second -1 and .999, where plain division would give second 0 and -1.
    const int64_t seconds = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
    const int64_t secondOfDay = seconds - UtcDayOf(seconds) * 86400;
    char text[40];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03dZ", FormatUtcDay(UtcDayOf(seconds)).c_str(),
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), static_cast<int>(unixMs - seconds * 1000));
    return text;
}

nlohmann::json EntryJson(const BoardEntry& e) {
    return {{"id", e.id},
            {"name", e.name},
            {"score", e.score},
            {"maxChain", e.maxChain},
            {"level", e.level},
            {"frames", e.frames},
            {"seed", e.seed},
            {"daily", e.daily.empty() ? nlohmann::json() : nlohmann::json(e.daily)},
            {"uploadedAt", UtcTimeText(e.uploadedAt)}};
}

nlohmann::json PageJson(const ScorePage& page, int64_t offset) {
    // Made an array explicitly, so a page without entries gives [] and not null.
    nlohmann::json entries = nlohmann::json::array();
    // Ranks continue from the offset: with offset 100 the first entry gets 101.
    int64_t rank = offset;
    for (const BoardEntry& e : page.entries) {
        entries.push_back({{"rank", ++rank},
                           {"id", e.id},
                           {"name", e.name},
                           {"score", e.score},
                           {"maxChain", e.maxChain},
                           {"level", e.level},
                           {"frames", e.frames},
                           {"uploadedAt", UtcTimeText(e.uploadedAt)}});
    }
    return {{"entries", entries}, {"total", page.total}};
}
