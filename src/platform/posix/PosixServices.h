// The operating-system services of Linux and the other POSIX systems.
#pragma once

#include <memory>
#include <string>

#include "platform/OsServices.h"

// env reads an environment variable: getenv in the game, a table in tests.
std::unique_ptr<OsServices> MakePosixServices(const char* (*env)(const char*));

// The font file for a pattern such as "sans:lang=ja": fontconfig's choice on
// a desktop (FontConfig.cpp), the data package's faces in the browser
// (BrowserFonts.cpp).
std::string FindSystemFontFile(const char* pattern);
