// The player's key to the score board: a name belongs to the key of its
// first upload. Made once, from the system's randomness (never the game's
// generator, which belongs to replays), and kept in a file of its own beside
// the upload queue, readable by the player alone. Never shown, logged or
// written into a replay.
#pragma once

#include <string>

// The key file's game path, beside the queue folder.
constexpr const char* kBoardKeyFile = "Replay\\board.key";

// The key in the file at path (a native path), made and written there
// first when there is none. A file that holds no key is kept aside as
// path + ".damaged" and a new key made. False with the reason when no key
// can be read or kept.
bool LoadOrMakeBoardKey(const std::string& path, std::string* key, std::string* error);

// 64 hexadecimal digits: 256 bits.
bool IsBoardKey(const std::string& text);
