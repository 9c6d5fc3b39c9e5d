// The board's entries as its API writes them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "board/BoardStore.h"

// {"id", "name", "score", "maxChain", "level", "frames", "seed", "daily", "uploadedAt"};
// daily is null for a game that is no daily game.
nlohmann::json EntryJson(const BoardEntry& entry);
// {"entries": [{"rank", "id", "name", "score", "maxChain", "level", "frames", "uploadedAt"}], "total"}
nlohmann::json PageJson(const ScorePage& page, int64_t offset);
// "2024-05-01T12:34:56.789Z"
std::string UtcTimeText(int64_t unixMs);
