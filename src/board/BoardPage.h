// The board as a plain HTML page made by the server: no script, every
// name escaped, each entry linking its replay file and, where the board
// serves the browser version, a "watch" link that plays it there.
#pragma once

#include <string>

#include "board/BoardStore.h"

std::string BoardPageHtml(const ScorePage& allTime, const ScorePage& daily, const std::string& day,
                          bool watchLinks = false);
