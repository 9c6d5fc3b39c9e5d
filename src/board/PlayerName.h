// A player's name as the board takes it, and text made safe for the page.
#pragma once

#include <string>

constexpr int kMaxNameCharacters = 16;

// Why a name is refused ("" when it is fine): empty, longer than 16
// characters, invalid UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included), or holding a control character (C0, DEL, C1) or an
// invisible reordering mark that could disguise another name.
std::string PlayerNameProblem(const std::string& name);

// The text with & < > " ' written as character references: safe in an
// element's content and in a quoted attribute.
std::string EscapeHtml(const std::string& text);
