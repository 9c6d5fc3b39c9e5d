// Boards written as text for the field tests: one string per row, top row
// first; '.' is an empty cell (colour 0), '1' to '7' a resting block.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "play/Field.h"

namespace fieldtest {

inline void SetBoard(Field& field, const std::vector<std::string>& rows) {
    for (int r = 0; r < field.rows; r++) {
        for (int c = 0; c < field.columns; c++) {
            FieldCell& cell = *field.cells[c][r];
            const char ch = rows.at(r).at(c);
            cell.fallOffset = 0;
            cell.fallSpeed = 30.0;
            cell.slideX = 0;
            cell.slideY = 0;
            if (ch == '.') {
                cell.vanish = 200;
                cell.SetColor(0);
            } else {
                cell.vanish = 0;
                cell.SetColor(ch - '0');
            }
        }
    }
}

// Rows as text: '.' empty, the colour digit otherwise, '*' fading.
inline std::vector<std::string> Board(Field& field) {
    std::vector<std::string> out;
    for (int r = 0; r < field.rows; r++) {
        std::string line;
        for (int c = 0; c < field.columns; c++) {
            const FieldCell cell = field.CellAt(c, r);
            if (cell.vanish >= 200)
                line += '.';
            else if (cell.vanish > 0)
                line += '*';
            else
                line += static_cast<char>('0' + cell.color);
        }
        out.push_back(line);
    }
    return out;
}

// True when exactly `draws` numbers were taken since SeedRandom(seed): the
// next number must match a replay of the sequence. Leaves the generator one
// draw further, in the same state either way.
inline bool DrewExactly(int seed, long draws) {
    const int live = RandomInt(0x7fffffff);
    SeedRandom(seed);
    for (long i = 0; i < draws; i++) RandomInt(1);
    return RandomInt(0x7fffffff) == live;
}

}  // namespace fieldtest
