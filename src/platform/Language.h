// The language the game speaks. Its texts are written in Japanese; another
// language is a catalogue "dat\<code>\zelm.mo" (gettext's compiled form,
// made by the data build from po/<code>.po) with, beside it, the scripts in
// "dat\<code>\" and the pictures with words in "grp\<code>\". While such a
// language is chosen, a game path "grp\NAME" or "dat\NAME" leads to its own
// version when there is one (NativePath), and Tr gives the translated text.
// Nothing of the language reaches a replay or the save.
#pragma once

#include <string>
#include <vector>

// The language code a locale asks for, gettext's way: the first of LANGUAGE
// (a list "fr:en", taken in order), LC_ALL, LC_MESSAGES and LANG that is set,
// LANGUAGE counting only when the locale is not C or POSIX. "en_US.UTF-8"
// asks for "en"; nothing set, C and POSIX ask for "ja". Each entry of
// LANGUAGE is taken when installed(code) says so, else the next one.
std::string LanguageForLocale(const char* (*getEnv)(const char*), bool (*installed)(const std::string& code));

// "ja" and the codes with a catalogue in the data, in name order after "ja".
std::vector<std::string> InstalledLanguages();
bool IsLanguageInstalled(const std::string& code);

// choice: a code ("ja", "en"), or "auto" (or empty) for the locale's. A code
// without a catalogue falls back to Japanese. Returns the code now spoken.
// Pictures loaded already are loaded again in the new language (same handles).
std::string SetLanguage(const std::string& choice);
std::string CurrentLanguage();
// The next installed language after the current one, taken at once; the
// handler (the app's, which remembers it) is told.
std::string SwitchLanguage();
void SetLanguageHandler(void (*handler)());

// The text in the current language, code page 932: the catalogue's
// translation of the Japanese (UTF-8) text, or the Japanese itself.
std::string Tr(const char* japanese);

// A compiled gettext catalogue (.mo) read into pairs of UTF-8 texts; false,
// and no pairs, when the bytes are not one. The header entry (msgid "") is
// left out.
bool ReadMoCatalogue(const std::string& bytes, std::vector<std::pair<std::string, std::string>>* pairs);
