// A player's name as the board takes it, and text made safe for the page.
#pragma once

#include <string>

constexpr int kMaxNameCharacters = 16;

// Why a name is refused ("" when it is fine): empty, longer than 16
// characters, invalid UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included), or holding a control character (C0, DEL, C1) or an
// invisible reordering mark that could disguise another name.
std::string PlayerNameProblem(const std::string& name);

// The form two names are compared in, so that look-alikes are one name:
// NFKC with case folding, Unicode's confusable mappings (UTS #39), no
// default-ignorable or format characters, blanks of any kind (spaces,
// fillers, the blank braille cell) one space and none at the ends. "" when
// nothing visible is left, or for a name PlayerNameProblem refuses.
std::string NameSkeleton(const std::string& name);

// Why a name the board would otherwise take still is not one ("" when it
// is fine): nothing visible in it, or marks stacked on one letter.
std::string NameSkeletonProblem(const std::string& name, const std::string& skeleton);

// The text with & < > " ' written as character references: safe in an
// element's content and in a quoted attribute.
std::string EscapeHtml(const std::string& text);
