// What `zelm-board serve` runs with: its settings file (zelm-board.ini, the
// [serve] section), then its flags over it. A key of the file is its flag's
// name without the dashes, so the two never drift apart:
//
//   [serve]
//   listen = 127.0.0.1:8080
//   database = sqlite:/var/lib/zelm-board/zelm-board.db
//   workers = 4
//   daily-secret = /var/lib/zelm-board/daily.secret
#pragma once

#include <string>

#include "board/BoardServer.h"

constexpr const char* kServeSettingsFile = "zelm-board.ini";

struct ServeSettings {
    BoardOptions options;
    std::string database;      // a URL; may hold a password, never printed whole
    std::string dailySecret;   // the secret's file
    std::string settingsFile;  // the file read, "" for none
};

// The defaults: $ZELM_BOARD_DATABASE or sqlite:zelm-board.db, and the secret
// in systemd's state folder ($STATE_DIRECTORY) or the current one.
ServeSettings DefaultServeSettings();

// One setting by its flag's name ("listen", "trust-forwarded-for"); "" when
// taken, else why not.
std::string ApplyServeSetting(const std::string& key, const std::string& value, ServeSettings* settings);

// serve's arguments: --config FILE (or ./zelm-board.ini when there is one)
// read first, then every flag. "" when all were taken, else why not.
std::string ParseServeArguments(int argc, const char* const* argv, ServeSettings* settings);
