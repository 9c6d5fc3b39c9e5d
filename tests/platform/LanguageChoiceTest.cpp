// The language a start speaks when the player has not chosen one: the
// locale's variables, and on Windows the system's preferred languages. Built
// natively and into the Windows services' tests, which run under Wine.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Language.h"

namespace {

std::map<std::string, std::string> environment;
const char* FakeEnv(const char* name) {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
}
bool JaAndEn(const std::string& code) { return code == "ja" || code == "en"; }

TEST(LanguageForLocaleTest, EnglishForEnglishLocalesJapaneseForEverythingElse) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "ja"},
        {nullptr, nullptr, nullptr, "C", "ja"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "ja"},
        {nullptr, nullptr, nullptr, "POSIX", "ja"},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "en_GB@euro", "en"},
        {nullptr, nullptr, nullptr, "en", "en"},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "ja"},  // no catalogue yet: the game's own language
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
        {nullptr, "", "ja_JP.UTF-8", "en_US.UTF-8", "ja"},  // empty counts as unset
        {nullptr, "C", nullptr, "en_US.UTF-8", "ja"},
        {"fr:en", nullptr, nullptr, "fr_FR.UTF-8", "en"},  // the first of LANGUAGE with a catalogue
        {"de:ja:en", nullptr, nullptr, "en_US.UTF-8", "ja"},
        {"en_AU", nullptr, nullptr, "ja_JP.UTF-8", "en"},
        {"en", nullptr, nullptr, "C", "ja"},  // gettext ignores LANGUAGE under C
        {"fr", nullptr, nullptr, "en_US.UTF-8", "en"},
        {"../../etc", nullptr, nullptr, "../x", "ja"},
    };
    for (const auto& c : cases) {
        environment.clear();
        if (c.language) environment["LANGUAGE"] = c.language;
        if (c.lcAll) environment["LC_ALL"] = c.lcAll;
        if (c.lcMessages) environment["LC_MESSAGES"] = c.lcMessages;
        if (c.lang) environment["LANG"] = c.lang;
        EXPECT_EQ(LanguageForLocale(FakeEnv, JaAndEn), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

bool SomeInstalled(const std::string& code) { return code == "de" || code == "pt_BR" || code == "en"; }

std::string Listed(const std::vector<std::string>& preferred) {
    std::string list;
    for (const std::string& p : preferred) list += p + " ";
    return list;
}

TEST(LanguageForPreferredListTest, TheFirstInstalledPreferenceWins) {
    struct Case {
        std::vector<std::string> preferred;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "ja"},
        {{"ja-JP", "de-DE"}, "ja"},           // the game's own language needs no catalogue
        {{"fr-FR", "de-AT", "en-US"}, "de"},  // the region falls back to the language
        {{"pt-BR"}, "pt_BR"},                 // a regional catalogue before the plain one
        {{"pt-PT"}, "ja"},                    // neither pt_PT nor pt is there
        {{"zh-Hant-TW", "en-GB"}, "en"},      // a script part is passed over
        {{"sr-Latn"}, "ja"},
        {{"es-419", "de"}, "de"},     // a numeric region is no country
        {{"../en-US", "x/y"}, "ja"},  // no name leads out of dat/
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageForPreferredList(c.preferred, SomeInstalled), c.expected) << Listed(c.preferred);
}

// The locale's variables first when one is set (under Wine they are Unix's),
// else the system's list, with LANGUAGE before it as gettext reads it there.
TEST(LanguageForSystemTest, TheLocaleWhenSetElseTheSystemsList) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> preferred;
        const char* expected;
    };
    const Case cases[] = {
        {{}, {}, "ja"},                                // Linux with no locale: C
        {{}, {"en-US"}, "en"},                         // Windows in English
        {{}, {"fr-FR", "de-AT", "en-US"}, "de"},       // the first one installed
        {{}, {"ko-KR"}, "ja"},                         // none installed
        {{{"LANG", "ja_JP.UTF-8"}}, {"en-US"}, "ja"},  // a set locale comes first
        {{{"LANG", "en_US.UTF-8"}}, {"ja-JP"}, "en"},
        {{{"LC_ALL", "C"}}, {"en-US"}, "ja"},  // and a set C locale too
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", ""}}, {"en-US"}, "de"},
        {{{"LANG", ""}}, {"en-US"}, "en"},              // set but empty: unset
        {{{"LANGUAGE", "en"}}, {"ja-JP"}, "en"},        // LANGUAGE with the system's list
        {{{"LANGUAGE", "fr:ko"}}, {"pt-BR"}, "pt_BR"},  // none of LANGUAGE's installed
        {{{"LANGUAGE", "en"}}, {}, "ja"},               // ... but not under C
    };
    for (const Case& c : cases) {
        environment = c.env;
        std::string described;
        for (const auto& [name, value] : c.env) described += name + "=" + value + " ";
        EXPECT_EQ(LanguageForSystem(FakeEnv, c.preferred, SomeInstalled), c.expected)
            << described << "| " << Listed(c.preferred);
    }
}

}  // namespace
