// The language the game speaks. Its texts are written in Japanese; another
// language is a catalogue "dat\<code>\zelm.mo" (gettext's compiled form,
// made by the data build from po/<code>.po) with, beside it, the scripts in
// "dat\<code>\" and the pictures with words in "grp\<code>\". While such a
// language is chosen, a game path "grp\NAME" or "dat\NAME" leads to its own
// version when there is one (Files), and Tr gives the translated text.
// Nothing of the language reaches a replay or the save.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Files;
class OsServices;

constexpr char kOwnLanguage[] = "ja";

// The language of a run: the code spoken and its catalogue. The platform
// chooses and switches it (Platform::SetLanguage, SwitchLanguage); a render
// reads it as const.
class Language {
public:
    explicit Language(const OsServices& os) : os(&os) {}

    const std::string& Code() const { return code; }
    // Speaks code with the catalogue in bytes (a .mo file). Japanese, with no
    // catalogue, for "ja", a code that is no code word, or bytes that are no
    // catalogue. Returns the code now spoken.
    std::string Take(const std::string& wanted, const std::string& catalogue);
    // The text in this language, code page 932: the catalogue's translation of
    // the Japanese (UTF-8) text, or the Japanese itself.
    std::string Tr(const char* japanese) const;

    // Told after the player switched the language (the app remembers it).
    void SetHandler(std::function<void()> switched) { handler = std::move(switched); }
    void TellSwitched() const {
        if (handler) handler();
    }

private:
    const OsServices* os;
    std::string code = kOwnLanguage;
    std::map<std::string, std::string> cp932;  // Japanese (UTF-8) -> translation (cp932)
    std::function<void()> handler;
};

// The language code a locale asks for, gettext's way: the first of LANGUAGE
// (a list "fr:en", taken in order), LC_ALL, LC_MESSAGES and LANG that is set,
// LANGUAGE counting only when the locale is not C or POSIX. "en_US.UTF-8"
// asks for "en"; nothing set, C and POSIX ask for "ja". Each entry of
// LANGUAGE is taken when installed(code) says so, else the next one.
std::string LanguageForLocale(const std::function<const char*(const char*)>& getEnv,
                              const std::function<bool(const std::string& code)>& installed);

// The language code the system asks for: the locale's, as above, when
// LC_ALL, LC_MESSAGES or LANG is set or the system keeps no list of preferred
// languages (POSIX). Else (Windows) the first entry of LANGUAGE that is
// installed, then LanguageForPreferredList of the system's list.
std::string LanguageForSystem(const std::function<const char*(const char*)>& getEnv,
                              const std::vector<std::string>& preferred,
                              const std::function<bool(const std::string& code)>& installed);
// The first of a list of preferred languages in Windows' names, first choice
// first ("pt-BR", "zh-Hant-TW"), whose "ll_CC" or else "ll" is Japanese or
// installed; Japanese when none is.
std::string LanguageForPreferredList(const std::vector<std::string>& preferred,
                                     const std::function<bool(const std::string& code)>& installed);
// Letters and '_' only, at most 16: a code cannot lead out of dat/.
bool IsLanguageCode(const std::string& code);

// The game path of a language's catalogue.
std::string CatalogueGamePath(const std::string& code);
// "ja" and the codes with a catalogue in the data, in name order after "ja".
std::vector<std::string> InstalledLanguages(const Files& files);
bool IsLanguageInstalled(const Files& files, const std::string& code);
// The installed language after code, the first again after the last.
std::string NextLanguage(const Files& files, const std::string& code);

// A compiled gettext catalogue (.mo) read into pairs of UTF-8 texts; false,
// and no pairs, when the bytes are not one. The header entry (msgid "") is
// left out.
bool ReadMoCatalogue(const std::string& bytes, std::vector<std::pair<std::string, std::string>>* pairs);
