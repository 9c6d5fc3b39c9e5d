// Code page 932 <-> UTF-8 through iconv. "CP932" rather than "SHIFT_JIS":
// the latter stops at NEC and IBM extensions such as the circled digits.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/Platform.h"

namespace {

// Converts; bytes that cannot be converted become '?' and conversion goes on.
std::string Convert(const char* to, const char* from, const std::string& in) {
    if (in.empty()) return in;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof buffer - dstLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or a cut-off character at the end: skip one byte.
            out.push_back('?');
            src++;
            srcLeft--;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& cp932) { return Convert("UTF-8", "CP932", cp932); }

static bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void CutCp932(std::string* text, size_t maxBytes) {
    size_t end = 0;
    while (end < text->size()) {
        size_t step = IsCp932LeadByte(static_cast<unsigned char>((*text)[end])) ? 2 : 1;
        if (end + step > maxBytes || end + step > text->size()) break;
        end += step;
    }
    text->resize(end);
}
std::string Utf8ToCp932(const std::string& utf8) { return Convert("CP932", "UTF-8", utf8); }
