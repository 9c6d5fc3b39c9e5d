// Boards written as text for the board and field tests: one string per row,
// top row first; '.' is an empty cell (colour 0), '1' to '7' a resting block.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "play/Board.h"
#include "play/Field.h"

namespace fieldtest {

// Blockers never make lines, so they fill a board around the lines under test.
inline const std::vector<std::string> kBlockers = {"1111111", "1111111", "1111111", "1111111",
                                                   "1111111", "1111111", "1111111", "......."};

// Seven columns; the last row given is the drop-out row.
inline Board MakeBoard(const std::vector<std::string>& rows) {
    Board board(7, static_cast<int>(rows.size()));
    for (int r = 0; r < board.Rows(); r++) {
        for (int c = 0; c < board.Columns(); c++) {
            FieldCell& cell = board.At(c, r);
            const char ch = rows.at(r).at(c);
            cell.vanish = ch == '.' ? Board::kEmpty : 0;
            cell.SetColor(ch == '.' ? 0 : ch - '0');
        }
    }
    return board;
}

inline void SetBoard(Field& field, const std::vector<std::string>& rows) { field.board = MakeBoard(rows); }

// Rows as text: '.' empty, the colour digit otherwise, '*' fading.
inline std::vector<std::string> Text(const Board& board) {
    std::vector<std::string> out;
    for (int r = 0; r < board.Rows(); r++) {
        std::string line;
        for (int c = 0; c < board.Columns(); c++) {
            const FieldCell& cell = board.At(c, r);
            if (cell.vanish >= Board::kEmpty)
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

inline std::vector<std::string> Text(const Field& field) { return Text(field.board); }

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
