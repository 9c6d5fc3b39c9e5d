// Writes the code page 932 conversions of this build (iconv) as a table, one
// case a line: "d INPUT OUTPUT" in hex, d being 'u' for cp932 -> UTF-8 and
// 'c' for UTF-8 -> cp932. The Windows conversion is held to it under Wine.
// Cases: every byte and every lead byte with every second byte, a lead byte
// cut off at the end, every UTF-8 character of the BMP and a few beyond,
// malformed UTF-8, and the lines of the game's scripts both ways.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/OsServices.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = bytes.empty() ? "-" : "";
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        s = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
        s = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
        s = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
             static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cp932_cases SCRIPT... > table\n");
        return 2;
    }
    const std::unique_ptr<OsServices> os = MakeOsServices();
    auto toUtf8 = [&](const std::string& in) {
        std::printf("u %s %s\n", Hex(in).c_str(), Hex(os->Cp932ToUtf8(in)).c_str());
    };
    auto toCp932 = [&](const std::string& in) {
        std::printf("c %s %s\n", Hex(in).c_str(), Hex(os->Utf8ToCp932(in)).c_str());
    };
    for (int b = 0; b < 256; b++) toUtf8(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; lead++) {
        if (lead > 0x9F && lead < 0xE0) continue;
        toUtf8(std::string(1, static_cast<char>(lead)) + "A");  // a lead byte and a letter after it
        toUtf8("A" + std::string(1, static_cast<char>(lead)));  // cut off at the end
        for (int trail = 0; trail < 256; trail++) toUtf8({static_cast<char>(lead), static_cast<char>(trail)});
    }
    for (uint32_t cp = 1; cp < 0x10000; cp++)
        if (cp < 0xD800 || cp > 0xDFFF) toCp932(Utf8(cp));
    for (uint32_t cp : {0x10000u, 0x1F600u, 0x20B9Fu, 0x10FFFFu}) toCp932(Utf8(cp));
    // Malformed: stray continuations, overlong forms, surrogates, past U+10FFFF,
    // bytes that start nothing, sequences cut short inside and at the end.
    for (const char* bad : {"\x80",
                            "\xbf",
                            "\xc0\x80",
                            "\xc1\xbf",
                            "\xe0\x80\x80",
                            "\xe0\x9f\xbf",
                            "\xf0\x80\x80\x80",
                            "\xf0\x8f\xbf\xbf",
                            "\xed\xa0\x80",
                            "\xed\xbf\xbf",
                            "\xf4\x90\x80\x80",
                            "\xf5\x80\x80\x80",
                            "\xf8\x88\x80\x80\x80",
                            "\xfe",
                            "\xff",
                            "\xe3\x81",
                            "\xe3\x81\x41",
                            "A\xe3",
                            "\xc3",
                            "\xe3\x81\x82\x80\xe3\x81\x84"})
        toCp932(bad);
    for (int i = 1; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            toCp932(line);
            toUtf8(os->Utf8ToCp932(line));
        }
    }
    return 0;
}
