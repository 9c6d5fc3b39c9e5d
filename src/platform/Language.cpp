// The language as a value, and where its catalogues lie among the files.
#include "platform/Language.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/OsServices.h"

namespace {

// Finds the languages that have a catalogue under dat, parses a catalogue and answers text lookups
// from it. Language::Take turns the UTF-8 pairs of ReadMoCatalogue into a map whose translations
// are already cp932, so Tr converts only when it falls back to the Japanese. Word has no range
// test of its own; its callers check the size first.
uint32_t Word(const std::string& bytes, size_t at, bool swap) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return swap ? __builtin_bswap32(v) : v;
}

}  // namespace

std::string CatalogueGamePath(const std::string& code) { return "dat\\" + code + "\\zelm.mo"; }

// Japanese counts as installed without a look at the disk. IsLanguageCode comes before the path is
// built, which keeps dots and separators out of it.
bool IsLanguageInstalled(const Files& files, const std::string& code) {
    if (code == kOwnLanguage) return true;
    if (!IsLanguageCode(code)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(files.NativePath(CatalogueGamePath(code).c_str()), ec);
}

std::vector<std::string> InstalledLanguages(const Files& files) {
    std::vector<std::string> codes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(files.NativePath("dat"), ec)) {
        std::string code = entry.path().filename().string();
        if (code != kOwnLanguage && IsLanguageInstalled(files, code)) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    // Put in after the sort so that ja stays first; the list is then never empty, which
    // NextLanguage needs for codes.front().
    codes.insert(codes.begin(), kOwnLanguage);
    return codes;
}

bool ReadMoCatalogue(const std::string& bytes, std::vector<std::pair<std::string, std::string>>* pairs) {
    pairs->clear();
    // magic, revision, count, originals table, translations table: five 32-bit words.
    if (bytes.size() < 20) return false;
    uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), 4);
    // The magic number read back to front means the file has the other byte order, so Word must
    // swap what follows.
    const bool swap = magic == 0xde120495u;
    if (magic != 0x950412deu && !swap) return false;
    // Held in 64 bits so that table + 8 * i and offset + length cannot wrap round before the size
    // tests.
    const uint64_t count = Word(bytes, 8, swap);
    const uint64_t originals = Word(bytes, 12, swap);
    const uint64_t translations = Word(bytes, 16, swap);
    auto text = [&](uint64_t table, uint64_t i, std::string* out) {
        // An entry is a length, then an offset: entry 2 of a table at 28 starts at 44, its offset
        // at 48.
        const uint64_t at = table + 8 * i;
        if (at + 8 > bytes.size()) return false;
        const uint64_t length = Word(bytes, at, swap);
        const uint64_t offset = Word(bytes, at + 4, swap);
        if (offset + length > bytes.size()) return false;
        out->assign(bytes, offset, length);
        return true;
    };
    for (uint64_t i = 0; i < count; ++i) {
        std::string id, str;
        if (!text(originals, i, &id) || !text(translations, i, &str)) {
            pairs->clear();  // nothing of a broken catalogue
            return false;
        }
        // Plural forms hold several texts after a zero byte; the game has none, the first serves.
        id.resize(std::min(id.size(), id.find('\0')));
        if (id.empty()) continue;  // the header
        pairs->emplace_back(id, str.substr(0, str.find('\0')));
    }
    return true;
}

std::string NextLanguage(const Files& files, const std::string& code) {
    const std::vector<std::string> codes = InstalledLanguages(files);
    auto at = std::find(codes.begin(), codes.end(), code);
    // With ja, en and fr installed, en leads to fr, and both fr and an unlisted code lead to ja.
    return at == codes.end() || at + 1 == codes.end() ? codes.front() : *(at + 1);
}

std::string Language::Take(const std::string& wanted, const std::string& catalogue) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::map<std::string, std::string> table;
    if (wanted == kOwnLanguage || !IsLanguageCode(wanted) || !ReadMoCatalogue(catalogue, &pairs)) {
        code = kOwnLanguage;
        cp932.clear();
        return code;
    }
    // An empty translation gets no entry, so Tr finds nothing and gives the Japanese instead of a
    // blank.
    for (const auto& [japanese, translated] : pairs)
        if (!translated.empty()) table[japanese] = os->Utf8ToCp932(translated);
    code = wanted;
    cp932 = std::move(table);
    return code;
}

std::string Language::Tr(const char* japanese) const {
    if (!japanese) return std::string();
    auto it = cp932.find(japanese);
    // Untranslated: the Japanese itself.
    return it != cp932.end() ? it->second : os->Utf8ToCp932(japanese);
}
