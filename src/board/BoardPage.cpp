/*
 * Builds the page as one string: a fixed head, the day's table, the all-time table, then a closing
 * note that ends the document. Both tables come from one routine, which turns a page of entries,
 * already in rank order, into rows. Nothing here queries the store or keeps state, so the result
 * depends on the arguments alone.
 */
#include "board/BoardPage.h"

#include <cstdio>

#include "board/PlayerName.h"

namespace {

// Leaves body and html open; BoardPageHtml's last append closes them.
const char* const kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zelm score board</title>
<style>
body { font-family: sans-serif; margin: 2em auto; max-width: 52em; padding: 0 1em; color: #2b2118; background: #fbf6ee; }
h1 { font-size: 1.6em; } h2 { font-size: 1.2em; margin-top: 2em; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 0.3em 0.6em; text-align: right; border-bottom: 1px solid #e3d6c3; }
th.name, td.name { text-align: left; }
tr:nth-child(even) td { background: #f4ecdf; }
p.note { color: #6b5b48; font-size: 0.9em; }
</style>
</head>
<body>
<h1>Zelm score board</h1>
<p class="note">Every entry was played back by this server before it was ranked.</p>
)";

// Counts 40 frames to a second and drops the remainder: 5000 frames give 125 seconds, shown as
// "2:05".
std::string PlayTime(int frames) {
    const int seconds = frames / 40;
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string Table(const char* id, const std::string& title, const ScorePage& page, bool watchLinks) {
    std::string out = "<section id=\"" + std::string(id) + "\">\n<h2>" + EscapeHtml(title) + "</h2>\n";
    if (page.entries.empty()) return out + "<p class=\"note\">No entries yet.</p>\n</section>\n";
    out +=
        "<table>\n<thead><tr><th>#</th><th class=\"name\">Name</th><th>Score</th><th>Chain</th><th>Level</th>"
        "<th>Time</th><th>Replay</th></tr></thead>\n<tbody>\n";
    // Ranks are row positions from 1 and page.ahead is not read, so the page must start at offset
    // 0.
    int rank = 0;
    for (const BoardEntry& e : page.entries) {
        // Hides the section's id parameter, which is already written out by now.
        const std::string id = std::to_string(e.id);
        out += "<tr><td class=\"rank\">" + std::to_string(++rank) + "</td><td class=\"name\">" + EscapeHtml(e.name) +
               "</td><td class=\"score\">" + std::to_string(e.score) + "</td><td>" + std::to_string(e.maxChain) +
               "</td><td>" + std::to_string(e.level) + "</td><td>" + PlayTime(e.frames) +
               "</td><td><a href=\"/replays/" + id + ".rpy\" download>replay " + id + "</a>";
        if (watchLinks) out += " <a href=\"/play/?replay=/replays/" + id + ".rpy\">watch</a>";
        out += "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

std::string BoardPageHtml(const ScorePage& allTime, const ScorePage& daily, const std::string& day, bool watchLinks) {
    std::string page = kHead;
    if (watchLinks) page += "<p><a href=\"/play/\">Play Zelm in the browser</a></p>\n";
    page += Table("daily", "Today's daily game (" + day + ", UTC)", daily, watchLinks);
    // The 100 is only heading text: Table writes every entry it is given, so the caller's limit
    // has to match.
    page += Table("all-time", "All-time top 100", allTime, watchLinks);
    page += "<p class=\"note\">" + std::to_string(allTime.total) + (allTime.total == 1 ? " player" : " players") +
            " in all, each with their best game. The API: <code>/api/v1/scores</code>.</p>\n</body>\n</html>\n";
    return page;
}
