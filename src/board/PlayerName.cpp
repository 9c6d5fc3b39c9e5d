/*
 * Decides which player names are acceptable, reduces a name to a form in which look-alikes compare
 * equal, and escapes text for HTML. PlayerNameProblem decodes the bytes itself and stops at the
 * first fault; NameSkeleton runs it before handing the name to ICU. The skeleton then goes to
 * NameSkeletonProblem with the name it was made from, and an empty one is refused there. The ICU
 * objects are built on first use and shared by later calls.
 */
#include "board/PlayerName.h"

#include <unicode/normalizer2.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>

namespace {

// The next code point of valid UTF-8 at text[i], advancing i; -1 when invalid.
long NextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int more = 0;
    long cp = 0;
    long least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // Each length has a least value, so a longer spelling of a smaller code point is refused:
        // C0 80 decodes to 0, below 0x80. A proper pair such as C3 A9 gives 0x03 << 6 | 0x29 =
        // 0xE9.
        more = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    if (i + more >= text.size()) return -1;  // cut short
    for (int k = 1; k <= more; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // Moves on only after success, so a caller that gets -1 must stop: the index still points at
    // the bad sequence.
    i += static_cast<size_t>(more) + 1;
    return cp;
}

bool IsControl(long cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Marks that reorder or hide text: a name could pass for another with them.
bool IsInvisibleMark(long cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
           cp == 0xFEFF || cp == 0x061C;
}

// More combining marks on one letter than any script writes: a pile above or
// below a letter hides what it is.
constexpr int kMaxMarksOnALetter = 3;

// ICU's objects, made once: each is safe to use from many threads after that.
struct Unicode {
    Unicode() {
        // ICU calls do nothing once status holds a failure, so one check at the end covers them
        // all.
        UErrorCode status = U_ZERO_ERROR;
        fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
        nfd = icu::Normalizer2::getNFDInstance(status);
        spoof.reset(uspoof_open(&status));
        // Gone entirely; the NFKC fold drops most of these already.
        hidden = std::make_unique<icu::UnicodeSet>(u"[[:Default_Ignorable_Code_Point:][:Cf:][:Cc:]]", status);
        // Show as nothing but take room: each becomes a space.
        blank = std::make_unique<icu::UnicodeSet>(u"[[:White_Space:][:Zs:][:Zl:][:Zp:]\u2800\u115F\u1160\u3164\uFFA0]",
                                                  status);
        marks = std::make_unique<icu::UnicodeSet>(u"[:M:]", status);
        ok = U_SUCCESS(status) && spoof;
        if (ok) {
            hidden->freeze();
            blank->freeze();
            marks->freeze();
        }
    }
    struct CloseSpoof {
        void operator()(USpoofChecker* s) const { uspoof_close(s); }
    };
    // Both normalizers belong to ICU and must not be deleted, unlike the checker and the sets
    // below.
    const icu::Normalizer2* fold = nullptr;
    const icu::Normalizer2* nfd = nullptr;
    std::unique_ptr<USpoofChecker, CloseSpoof> spoof;
    std::unique_ptr<icu::UnicodeSet> hidden, blank, marks;
    bool ok = false;
};

const Unicode& TheUnicode() {
    static const Unicode unicode;
    return unicode;
}

// Hidden characters out, blanks one space, none at the ends.
icu::UnicodeString Tidied(const Unicode& u, const icu::UnicodeString& text) {
    // A blank is only remembered, and written once a visible character follows, so runs shrink to
    // one space and trailing blanks vanish. Two spaces, a, space, U+2800, b, space comes out as a,
    // space, b.
    icu::UnicodeString out;
    bool pendingBlank = false;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u.hidden->contains(c)) continue;
        if (u.blank->contains(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) out.append(UChar32{' '});
        pendingBlank = false;
        out.append(c);
    }
    return out;
}

}  // namespace

std::string NameSkeleton(const std::string& name) {
    const Unicode& u = TheUnicode();
    // An ICU failure also yields an empty skeleton, so NameSkeletonProblem turns the name down
    // instead of letting it pass uncompared.
    if (!u.ok || !PlayerNameProblem(name).empty()) return "";
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString folded = Tidied(u, u.fold->normalize(icu::UnicodeString::fromUTF8(name), status));
    icu::UnicodeString skeleton;
    // For example b0b folds to itself, its zero maps to a capital O, and the second fold makes it
    // bob, the same skeleton as Bob.
    uspoof_getSkeletonUnicodeString(u.spoof.get(), 0, folded, skeleton, &status);
    // The confusable mappings may bring back capitals or blanks: fold and tidy again.
    const icu::UnicodeString again = Tidied(u, u.fold->normalize(skeleton, status));
    if (U_FAILURE(status)) return "";
    std::string out;
    again.toUTF8String(out);
    return out;
}

std::string NameSkeletonProblem(const std::string& name, const std::string& skeleton) {
    if (skeleton.empty()) return "the name has nothing visible in it";
    const Unicode& u = TheUnicode();
    UErrorCode status = U_ZERO_ERROR;
    // Decomposed first, so marks built into a letter count too: U+1EBF splits into e and two
    // marks, leaving room for one more.
    const icu::UnicodeString split = u.nfd->normalize(icu::UnicodeString::fromUTF8(name), status);
    int run = 0;
    for (int32_t i = 0; i < split.length();) {
        const UChar32 c = split.char32At(i);
        i += U16_LENGTH(c);
        run = u.marks->contains(c) ? run + 1 : 0;
        if (run > kMaxMarksOnALetter) return "the name piles too many marks on one letter";
    }
    return "";
}

std::string PlayerNameProblem(const std::string& name) {
    if (name.empty()) return "the name is empty";
    int characters = 0;
    for (size_t i = 0; i < name.size();) {
        const long cp = NextCodePoint(name, i);
        if (cp < 0) return "the name is not valid UTF-8";
        if (IsControl(cp)) return "the name holds a control character";
        if (IsInvisibleMark(cp)) return "the name holds an invisible formatting character";
        // Counts code points, not bytes or letters: an e followed by a combining accent uses two
        // of the sixteen.
        if (++characters > kMaxNameCharacters) return "the name is longer than 16 characters";
    }
    return "";
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte can't split a character, as the bytes of multi-byte UTF-8 are all 0x80 or
    // above. Text already escaped would get its ampersands escaped again, so escape once, on
    // output.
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
