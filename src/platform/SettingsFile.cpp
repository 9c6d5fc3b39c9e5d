// Writing settings back: one key's value changed in place, every other byte
// of the player's file kept. SimpleIni (the reader) would rewrite the whole
// file in its own layout (spaces, blank lines, line ends), so this is a small
// line-based editor that finds sections and keys the way SimpleIni does.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace {

struct Line {
    size_t begin;  // first byte
    size_t end;    // one past the last byte before the line end
    size_t next;   // first byte of the next line
};

// Byte order marks are no part of the first line: ReadSetting skips one,
// SimpleIni another.
size_t BomLength(const std::string& text) {
    size_t n = 0;
    while (n < 6 && text.compare(n, 3, "\xEF\xBB\xBF") == 0) n += 3;
    return n;
}

// SimpleIni ends a line at "\r\n", "\n" or a lone "\r".
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t i = BomLength(text);
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) {
            lines.push_back({i, text.size(), text.size()});
            break;
        }
        size_t next = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        lines.push_back({i, end, next});
        i = next;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) a++;
    while (b > a && IsBlank(s[b - 1])) b--;
    return s.substr(a, b - a);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

// The line end the file uses already, so an added line matches its neighbours.
std::string LineEnd(const std::string& text) {
    size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) return "\n";
    if (text[at] == '\n') return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

}  // namespace

// The value after "key=" in the first such line of the first section of that
// name is replaced; a comment after it (" ; ...") stays. A missing key is
// added after the section's last key, a missing section at the end.
std::string UpdateSettingText(const std::string& text, const std::string& section, const std::string& key,
                              const std::string& value) {
    std::vector<Line> lines = SplitLines(text);
    bool inSection = false;     // the line is in a section of the wanted name
    bool inFirstBlock = false;  // ... in the first of them
    bool sectionSeen = false;
    size_t insertAt = std::string::npos;  // after the header or last key of that first block
    for (size_t index = 0; index < lines.size(); index++) {
        const Line& line = lines[index];
        std::string content = text.substr(line.begin, line.end - line.begin);
        size_t first = content.find_first_not_of(" \t");
        if (first == std::string::npos || content[first] == ';' || content[first] == '#') continue;
        if (content[first] == '[') {
            // As SimpleIni reads it: blanks and line ends may come before the
            // name, which runs to "]" on its line; the rest of that line is
            // ignored. Without the "]" the keys that follow belong to no
            // section a name can reach.
            size_t name = text.find_first_not_of(" \t\r\n", line.begin + first + 1);
            if (name == std::string::npos) break;
            size_t close = text.find_first_of("]\r\n", name);
            while (index + 1 < lines.size() && lines[index].next <= name) index++;
            bool closed = close != std::string::npos && text[close] == ']';
            inSection = closed && SameName(Trim(text.substr(name, close - name)), section);
            inFirstBlock = inSection && !sectionSeen;
            if (inFirstBlock) {
                sectionSeen = true;
                insertAt = lines[index].next;
            }
            continue;
        }
        size_t equals = content.find('=');
        if (equals == std::string::npos) continue;
        if (inFirstBlock) insertAt = line.next;
        if (!inSection || !SameName(Trim(content.substr(0, equals)), key)) continue;
        // The value's first word (up to a blank before a comment, or the line's end).
        size_t start = content.find_first_not_of(" \t", equals + 1);
        if (start == std::string::npos) start = content.size();
        size_t stop = content.size();
        for (size_t i = start; i < content.size(); i++) {
            if (IsBlank(content[i])) {
                size_t after = content.find_first_not_of(" \t", i);
                if (after == std::string::npos || content[after] == ';' || content[after] == '#') {
                    stop = i;
                    break;
                }
            }
        }
        std::string out = text;
        out.replace(line.begin + start, stop - start, value);
        return out;
    }
    const std::string eol = LineEnd(text);
    if (sectionSeen) {
        std::string out = text;
        std::string added = key + "=" + value + eol;
        // The section's last line may be the file's last, without a line end.
        if (insertAt == text.size() && !text.empty() && text.back() != '\n' && text.back() != '\r') added = eol + added;
        out.insert(insertAt, added);
        return out;
    }
    // A "[" left open at the end (SimpleIni looks past line ends for the
    // name) would swallow a section after it: the new one goes before it.
    const size_t bom = BomLength(text);
    size_t at = text.size();
    for (;;) {
        size_t last = at > bom ? text.find_last_not_of(" \t\r\n", at - 1) : std::string::npos;
        if (last == std::string::npos || last < bom || text[last] != '[') break;
        size_t lineEnd = text.find_last_of("\r\n", last);
        size_t lineStart = lineEnd == std::string::npos || lineEnd < bom ? bom : lineEnd + 1;
        if (text.find_first_not_of(" \t", lineStart) != last) break;
        at = lineStart;
    }
    std::string added = "[" + section + "]" + eol + key + "=" + value + eol;
    if (at < text.size()) return text.substr(0, at) + added + text.substr(at);
    std::string out = text;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    if (!out.empty()) out += eol;
    return out + added;
}

// Written whole and renamed over the old file (WriteGameFileAtomically).
int Files::WriteSettings(const std::vector<SettingChange>& changes, const char* gamePath) const {
    if (!gamePath) return -1;
    std::string text;
    ReadWholeFile(gamePath, &text);  // a missing file starts empty
    std::string updated = text;
    for (const SettingChange& c : changes) updated = UpdateSettingText(updated, c.section, c.key, c.value);
    if (updated == text) return 0;
    return WriteGameFileAtomically(gamePath, updated.data(), updated.size());
}
