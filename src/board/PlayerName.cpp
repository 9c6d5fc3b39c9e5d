/*
 * Checks a player's name one code point at a time and escapes text for HTML. PlayerNameProblem
 * decodes with NextCodePoint, then tests each code point and stops at the first problem.
 */
#include "board/PlayerName.h"

namespace {

// The next code point of valid UTF-8 at text[i], advancing i; -1 when invalid.
long NextCodePoint(const std::string& text, size_t& i) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative.
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int more = 0;
    long cp = 0;
    long least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    // i + more is the index of the last byte needed. For E2 82 AC, more is 2, cp grows 0x02, 0x82,
    // 0x20AC, and i moves on by 3.
    if (i + more >= text.size()) return -1;  // cut short
    for (int k = 1; k <= more; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    // least refuses overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += static_cast<size_t>(more) + 1;
    return cp;
}

bool IsControl(long cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks that reorder or hide text: a name could pass for another with them.
bool IsInvisibleMark(long cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
           cp == 0xFEFF || cp == 0x061C;
}

}  // namespace

std::string PlayerNameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    int characters = 0;
    for (size_t i = 0; i < name.size();) {
        const long cp = NextCodePoint(name, i);
        if (cp < 0) return "the name is not valid UTF-8";
        if (IsControl(cp)) return "the name holds a control character";
        if (IsInvisibleMark(cp)) return "the name holds an invisible formatting character";
        // Counts code points, not bytes, so the seventeenth is refused. The text repeats
        // kMaxNameCharacters.
        if (++characters > kMaxNameCharacters) return "the name is longer than 16 characters";
    }
    return "";
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // A single pass, so the & of a reference just written is not escaped again. Bytes of
    // multi-byte characters pass through unchanged.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
