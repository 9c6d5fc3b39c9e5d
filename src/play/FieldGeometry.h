// Where the field sits on the 640 x 480 screen: the play scene draws it
// there, reads the mouse against it, and the bot aims at it.
#pragma once

constexpr int kCellSize = 42;
constexpr int kFieldLeft = 150;  // the left edge of column 0
constexpr int kFieldTop = 70;    // the top edge of row 0
