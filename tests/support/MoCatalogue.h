// A gettext catalogue compiled as msgfmt lays it out (.mo): the header, the
// tables of (length, offset) of the originals and the translations, the texts.
// For tests that give the game a language without running the data build.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& pairs, bool bigEndian = false) {
    auto word = [bigEndian](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
    };
    const uint32_t n = static_cast<uint32_t>(pairs.size());
    std::string head, originals, translations, texts;
    uint32_t at = 20 + 16 * n;
    for (const auto& [id, str] : pairs) {
        word(originals, static_cast<uint32_t>(id.size()));
        word(originals, at);
        texts += id + '\0';
        at += static_cast<uint32_t>(id.size()) + 1;
    }
    for (const auto& [id, str] : pairs) {
        word(translations, static_cast<uint32_t>(str.size()));
        word(translations, at);
        texts += str + '\0';
        at += static_cast<uint32_t>(str.size()) + 1;
    }
    word(head, 0x950412de);
    word(head, 0);
    word(head, n);
    word(head, 20);
    word(head, 20 + 8 * n);
    return head + originals + translations + texts;
}
