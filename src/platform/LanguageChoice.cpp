// Which language a start speaks when the player has not chosen one: from the
// locale's variables, or the system's list of preferred languages. Plain
// functions of what they are given, so every system's build tests the same.
#include <algorithm>

#include "platform/Language.h"

namespace {

// "en_US.UTF-8@euro" -> "en"; "pt_BR" -> "pt_BR" only when that is installed.
std::string CodeOf(const std::string& locale, const std::function<bool(const std::string&)>& installed) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (installed(name)) return name;
    return name.substr(0, name.find('_'));
}

std::string Variable(const std::function<const char*(const char*)>& getEnv, const char* name) {
    const char* v = getEnv(name);
    return std::string(v ? v : "");
}

// The locale of messages: the first of LC_ALL, LC_MESSAGES and LANG that is set.
std::string MessagesLocale(const std::function<const char*(const char*)>& getEnv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string messages = Variable(getEnv, name);
        if (!messages.empty()) return messages;
    }
    return std::string();
}

// The first entry of LANGUAGE ("fr:en") that is installed; empty when none is.
std::string FromLanguageList(const std::function<const char*(const char*)>& getEnv,
                             const std::function<bool(const std::string& code)>& installed) {
    const std::string list = Variable(getEnv, "LANGUAGE");
    for (size_t start = 0; start < list.size();) {
        size_t end = std::min(list.find(':', start), list.size());
        std::string code = CodeOf(list.substr(start, end - start), installed);
        if (code == kOwnLanguage || (IsLanguageCode(code) && installed(code))) return code;
        start = end + 1;
    }
    return std::string();
}

}  // namespace

bool IsLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    return true;
}

std::string LanguageForLocale(const std::function<const char*(const char*)>& getEnv,
                              const std::function<bool(const std::string& code)>& installed) {
    const std::string messages = MessagesLocale(getEnv);
    if (messages.empty() || messages == "C" || messages == "POSIX" || messages.compare(0, 2, "C.") == 0)
        return kOwnLanguage;
    if (std::string code = FromLanguageList(getEnv, installed); !code.empty()) return code;
    std::string code = CodeOf(messages, installed);
    return IsLanguageCode(code) && installed(code) ? code : kOwnLanguage;
}

std::string LanguageForPreferredList(const std::vector<std::string>& preferred,
                                     const std::function<bool(const std::string& code)>& installed) {
    for (const std::string& name : preferred) {
        // "pt-BR" -> "pt_BR", then "pt"; a script part ("zh-Hant-TW") is left out.
        const std::string language = name.substr(0, name.find('-'));
        std::string region;
        const size_t last = name.rfind('-');
        if (last != std::string::npos && name.size() - last == 3) region = name.substr(last + 1);
        std::vector<std::string> codes;
        if (!region.empty()) codes.push_back(language + "_" + region);
        codes.push_back(language);
        for (const std::string& code : codes)
            if (code == kOwnLanguage || (IsLanguageCode(code) && installed(code))) return code;
    }
    return kOwnLanguage;
}

std::string LanguageForSystem(const std::function<const char*(const char*)>& getEnv,
                              const std::vector<std::string>& preferred,
                              const std::function<bool(const std::string& code)>& installed) {
    if (!MessagesLocale(getEnv).empty() || preferred.empty()) return LanguageForLocale(getEnv, installed);
    // No locale variable: the system's list is the locale, never a C one, so
    // LANGUAGE still comes first, as gettext has it there.
    if (std::string code = FromLanguageList(getEnv, installed); !code.empty()) return code;
    return LanguageForPreferredList(preferred, installed);
}
