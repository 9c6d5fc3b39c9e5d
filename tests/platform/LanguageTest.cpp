// The language: the compiled catalogue, the translated texts, the language's
// own files, and the start's language from the system (LanguageChoiceTest
// has the choice's rules).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Language.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "platform/posix/PosixServices.h"
#include "support/MoCatalogue.h"
#include "support/TempWorkDir.h"

namespace {

namespace fs = std::filesystem;

// Checks the way from a compiled gettext catalogue to translated texts and file paths. This small
// catalogue has a header, a plain message, one with a context before the \x04 byte, and one left
// untranslated. The reader tests parse it from memory, and the file tests write it to disk and
// switch languages over it. The locale test needs no files: it gets its variables and its list of
// languages from two small functions. The chosen language is shared by the whole process, so the
// file tests set Japanese again when they end.
const std::vector<std::pair<std::string, std::string>> kCatalogue = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"クリックで次へ", "Click to go on"},
    {"story.txt\x04オルカ「わたしはオルカ。", "Orka: \"I am Orka."},
    {"おわり", ""},
};

TEST(MoCatalogueTest, ReadsBothByteOrdersAndLeavesTheHeaderOut) {
    for (bool bigEndian : {false, true}) {
        std::vector<std::pair<std::string, std::string>> pairs;
        ASSERT_TRUE(ReadMoCatalogue(MoBytes(kCatalogue, bigEndian), &pairs)) << bigEndian;
        // Four entries less the header leave three: the untranslated message is still returned,
        // with an empty translation.
        ASSERT_EQ(pairs.size(), 3u);
        EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"クリックで次へ", "Click to go on"}));
        // The context and its \x04 byte stay part of the key, so a lookup by the bare line does
        // not match it.
        EXPECT_EQ(pairs[1].first, "story.txt\x04オルカ「わたしはオルカ。");
    }
}

TEST(MoCatalogueTest, RefusesWhatIsNoCatalogue) {
    const std::string good = MoBytes(kCatalogue);
    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    std::string offsetPastEnd = good;
    // The offset becomes at least 0x7f000000, over two thousand million, far past the end of these
    // few bytes.
    offsetPastEnd[27] = '\x7f';  // the high byte of the first original's offset
    std::vector<std::pair<std::string, std::string>> pairs;
    // A catalogue cut inside its texts: the first pair reads, the last does not.
    const std::string cutInTheTexts = good.substr(0, good.size() - 30);
    // Nineteen bytes are one short of the five 32-bit words a catalogue begins with, so even the
    // table offsets cannot all be read.
    for (const std::string& bytes : {std::string(), good.substr(0, 19), wrongMagic, cutInTheTexts, offsetPastEnd}) {
        // The leftover pair shows that a refused catalogue also clears what the caller had in the
        // list.
        pairs = {{"left", "over"}};
        EXPECT_FALSE(ReadMoCatalogue(bytes, &pairs)) << bytes.size();
        EXPECT_TRUE(pairs.empty()) << "nothing of a broken catalogue, " << bytes.size();
    }
}

TEST(MoCatalogueTest, AnOriginalThatStartsWithAZeroByteIsNoMessage) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The length 7 is needed: it counts the zero byte and six letters, while a plain literal would
    // end at the zero and give an empty text.
    ASSERT_TRUE(ReadMoCatalogue(MoBytes({{std::string("\0hidden", 7), "x"}, {"a", "b"}}), &pairs));
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));
}

class LanguageFilesTest : public ::testing::Test {
protected:
    // The temporary folder is a member, set up before this runs, so these relative paths land
    // inside it.
    void SetUp() override {
        fs::create_directories("dat/en");
        fs::create_directories("grp/en");
        std::ofstream("dat/en/zelm.mo", std::ios::binary) << MoBytes(kCatalogue);
        // Pictures and story exist in a common and an English version, but field.dat has only the
        // common one, to show the fallback.
        for (const char* name :
             {"grp/menu.dat", "grp/en/menu.dat", "grp/field.dat", "dat/story.dat", "dat/en/story.dat"})
            std::ofstream(name) << name;
        fs::create_directories("dat/xx");  // a folder without a catalogue is no language
    }
    // With English left on, later tests would get English paths from NativePath. The folder is
    // still there at this point, as members go after TearDown.
    void TearDown() override { SetLanguage("ja"); }
    TempWorkDir workDir{"zelm-language"};
};

TEST_F(LanguageFilesTest, EnglishTextsAndFilesWhileEnglishIsSpoken) {
    // Japanese is listed first although it has no catalogue of its own; xx has a folder but no
    // catalogue and is left out.
    EXPECT_EQ(InstalledLanguages(), (std::vector<std::string>{"ja", "en"}));
    ASSERT_EQ(SetLanguage("en"), "en");
    EXPECT_EQ(Tr("クリックで次へ"), "Click to go on");
    // Untranslated (empty) and unknown texts stay Japanese; a script's line has its context.
    EXPECT_EQ(Tr("おわり"), Utf8ToCp932("おわり"));
    // The catalogue holds this line only under the context story.txt, and Tr is given none, so the
    // Japanese comes back in code page 932.
    EXPECT_EQ(Tr("オルカ「わたしはオルカ。"), Utf8ToCp932("オルカ「わたしはオルカ。"));
    EXPECT_EQ(NativePath("grp\\menu.dat"), "grp/en/menu.dat");
    EXPECT_EQ(NativePath("dat\\story.dat"), "dat/en/story.dat");
    EXPECT_EQ(NativePath("grp\\field.dat"), "grp/field.dat");  // no words: one picture for all
    EXPECT_EQ(NativePath("Replay\\a.rpy"), "Replay/a.rpy");

    // Going back takes effect at once: the same calls now give Japanese texts and the common
    // files.
    ASSERT_EQ(SetLanguage("ja"), "ja");
    EXPECT_EQ(Tr("クリックで次へ"), Utf8ToCp932("クリックで次へ"));
    EXPECT_EQ(NativePath("grp\\menu.dat"), "grp/menu.dat");
    EXPECT_EQ(NativePath("dat\\story.dat"), "dat/story.dat");
}

TEST_F(LanguageFilesTest, ACodeWithoutACatalogueIsJapanese) {
    for (const char* code : {"xx", "fr", "../dat/en", "EN/../en"}) {
        // English is set first, so the "ja" below is a real change and not what was left from the
        // pass before. As a path, "../dat/en" would lead to the real catalogue, so the code itself
        // has to be refused.
        SetLanguage("en");
        EXPECT_EQ(SetLanguage(code), "ja") << code;
    }
    // English worked a moment ago; the broken file must be read afresh and refused, not covered by
    // texts loaded earlier.
    std::ofstream("dat/en/zelm.mo", std::ios::binary) << "not a catalogue";
    EXPECT_EQ(SetLanguage("en"), "ja");
}

// Each set of services holds its own language and path overlay: a run that
// switches does not switch another, nor the process's default set.
TEST_F(LanguageFilesTest, EachSetOfServicesSpeaksItsOwnLanguage) {
    SystemServices english, japanese;
    ASSERT_EQ(english.SetLanguage("en"), "en");
    EXPECT_EQ(japanese.SetLanguage("ja"), "ja");
    const Language& spoken = english.language;  // Tr is read as const, as a render reads it
    EXPECT_EQ(spoken.Tr("クリックで次へ"), "Click to go on");
    EXPECT_EQ(japanese.language.Tr("クリックで次へ"), japanese.os->Utf8ToCp932("クリックで次へ"));
    EXPECT_EQ(english.files.NativePath("grp\\menu.dat"), "grp/en/menu.dat");
    EXPECT_EQ(japanese.files.NativePath("grp\\menu.dat"), "grp/menu.dat");
    EXPECT_EQ(CurrentLanguage(), "ja");
    EXPECT_EQ(NativePath("grp\\menu.dat"), "grp/menu.dat");

    // A platform given a set of its own switches that set only.
    {
        HeadlessPlatform headless;
        Platform& platform = headless.GetPlatform();
        SystemServices own;
        platform.UseServices(own);
        EXPECT_EQ(platform.SwitchLanguage(), "en");
        EXPECT_EQ(own.language.Code(), "en");
        EXPECT_EQ(platform.GameFiles().NativePath("dat\\story.dat"), "dat/en/story.dat");
    }
    EXPECT_EQ(CurrentLanguage(), "ja");
    EXPECT_EQ(NativePath("dat\\story.dat"), "dat/story.dat");
}

// The system's services of a player whose system prefers French, then
// British English, with only LANG of the locale's variables, as lang says.
const char* lang = nullptr;
const char* OnlyLang(const char* name) { return std::string(name) == "LANG" ? lang : nullptr; }
class PrefersEnglish final : public PosixServices {
public:
    PrefersEnglish() : PosixServices(OnlyLang) {}
    std::vector<std::string> PreferredLanguages() const override { return {"fr-FR", "en-GB"}; }
};

// What the start's "auto" asks the system for; a code chosen in zelm.ini is
// spoken whatever the system prefers.
TEST_F(LanguageFilesTest, AutoSpeaksTheSystemsPreferenceUnlessTheLocaleIsSet) {
    SystemServices system(std::make_unique<PrefersEnglish>());
    for (const char* locale : {static_cast<const char*>(nullptr), "ja_JP.UTF-8", "C"}) {
        lang = locale;
        const std::string expected = locale ? "ja" : "en";
        EXPECT_EQ(system.SetLanguage("auto"), expected) << (locale ? locale : "no LANG");
        EXPECT_EQ(system.SetLanguage(""), expected) << (locale ? locale : "no LANG");
        EXPECT_EQ(system.SetLanguage("ja"), "ja");
        lang = "ja_JP.UTF-8";
        EXPECT_EQ(system.SetLanguage("en"), "en");
    }
    lang = nullptr;
}

TEST(LanguageValueTest, BytesThatAreNoCatalogueLeaveItJapanese) {
    SystemServices system;
    Language& language = system.language;
    EXPECT_EQ(language.Take("en", MoBytes(kCatalogue)), "en");
    EXPECT_EQ(language.Tr("クリックで次へ"), "Click to go on");
    for (const std::string& bytes : {std::string(), std::string("not a catalogue")}) {
        EXPECT_EQ(language.Take("en", bytes), "ja") << bytes;
        EXPECT_EQ(language.Tr("クリックで次へ"), system.os->Utf8ToCp932("クリックで次へ")) << "no translation left";
    }
    EXPECT_EQ(language.Take("../en", MoBytes(kCatalogue)), "ja") << "no code word";
    EXPECT_EQ(language.Tr(nullptr), "");
}

// It stands outside the test so that a handler without captures can count in it.
int handlerCalls = 0;
TEST_F(LanguageFilesTest, TheKeyGoesRoundTheInstalledLanguagesAndTellsTheHandler) {
    handlerCalls = 0;
    SetLanguageHandler([] { ++handlerCalls; });
    SetLanguage("ja");
    // With ja and en installed, the step after en wraps round to ja. The two calls counted below
    // belong to these two switches.
    EXPECT_EQ(SwitchLanguage(), "en");
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(SwitchLanguage(), "ja");
    EXPECT_EQ(handlerCalls, 2);
    // The handler is taken off before TearDown changes the language again and before other tests
    // run.
    SetLanguageHandler(nullptr);
}

}  // namespace
