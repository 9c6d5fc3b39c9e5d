// The system's half of the board's key: its randomness and its file, which
// only the player may read. One file per system (posix/, win/).
#pragma once

#include <string>

enum class KeyFileRead { Read, Missing, Unreadable };

// The file's first line, at most a few hundred bytes of it, without its end
// of line.
KeyFileRead ReadKeyFile(const std::string& path, std::string* text);
// bytes random bytes from the system; false with the reason when there are none.
bool SystemRandomBytes(unsigned char* bytes, size_t count, std::string* error);
// Written aside and moved into place, so the file is whole or absent, and a
// second game starting at the same moment keeps the first one's key (then
// true too). False with the reason when it cannot be written.
bool WriteNewKeyFile(const std::string& path, const std::string& line, std::string* error);
