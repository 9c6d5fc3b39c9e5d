/*
 * Moves the player's options and key bindings between the settings file and memory. Reading is
 * forgiving: a missing or unusable value falls back to a default, and a number outside its range
 * is pulled to the nearest bound. Writing compares the state now with the state last known to be
 * in the file and sends just the differences in one call. That known state is the caller's inFile,
 * which moves on only after a successful write, so a failed change is tried again at the next
 * call.
 */
#include "core/Settings.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr int kLargestWindowSide = 16384;

}  // namespace

// Gives def when the key is missing or its text does not start with a number, and the nearest
// bound when the number is too small or too large. With a range of 0 to 100, "250" gives 100, "-5"
// gives 0 and "loud" gives def. The default is returned as it is, without being held to lo and hi.
int ReadSettingInRange(const Files& files, const char* section, const char* key, int def, int lo, int hi) {
    std::string text;
    if (files.ReadSettingText(section, key, &text, kSettingsFile) != 1) return def;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t digits = i;
    long long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Further digits are dropped once n reaches LLONG_MAX / 100. By then n is far beyond any
        // int, so the result is still a bound, and the multiplication cannot overflow however long
        // the text is.
        if (n < LLONG_MAX / 100) n = n * 10 + (text[i] - '0');
        i++;
    }
    // No digit was read: the text is empty, a lone sign or a word.
    if (i == digits) return def;
    // "70%" or "7x" is junk; "70 ; loud" is a number and a comment.
    if (i < text.size() && text[i] != ' ' && text[i] != '\t') return def;
    if (negative) n = -n;
    if (n < lo) return lo;
    if (n > hi) return hi;
    return static_cast<int>(n);
}

PlayerSettings ReadPlayerSettings(const Files& files) {
    PlayerSettings s;
    s.fullscreen = ReadSettingInRange(files, "DISPLAY", "fullscreen", 1, 0, 1);
    PlayerOptions& o = s.options;
    // The size is one value in two keys: unless both sides are sizes the game
    // could have written, it is the automatic one (0 x 0), so a later change
    // of the window writes both or neither.
    const int width = ReadSettingInRange(files, "DISPLAY", "width", -1, INT_MIN, INT_MAX);
    const int height = ReadSettingInRange(files, "DISPLAY", "height", -1, INT_MIN, INT_MAX);
    // Both sides are read over the whole int range so that a bad one is rejected here, not
    // clamped: a width of 20000 gives the automatic size, not 16384. A missing key reads as -1 and
    // fails the same test.
    if (width >= 1 && width <= kLargestWindowSide && height >= 1 && height <= kLargestWindowSide) {
        o.windowWidth = width;
        o.windowHeight = height;
    }
    std::string scaling;
    if (files.ReadSettingText("DISPLAY", "scaling", &scaling, kSettingsFile) == 1) {
        // Cut at the first blank or comment sign and lowered, so "Integer ; crisp" counts as
        // "integer". Any other word turns sharp scaling off, while a missing key leaves the
        // default of PlayerOptions.
        std::string word = scaling.substr(0, scaling.find_first_of(" \t;#"));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        o.sharpFullscreen = word == "integer" ? 1 : 0;
    }
    o.musicVolume = ReadSettingInRange(files, "VOLUME", "music", 100, 0, 100);
    o.effectsVolume = ReadSettingInRange(files, "VOLUME", "effects", 100, 0, 100);
    o.muted = ReadSettingInRange(files, "VOLUME", "mute", 0, 0, 1);
    s.gentleEffects = ReadSettingInRange(files, "OPTION", "gentle_effects", 0, 0, 1);
    // As the play scene reads it: any number but 0 pauses.
    s.pauseOnFocusLoss = ReadSettingInRange(files, "OPTION", "pause_on_focus_loss", 1, INT_MIN, INT_MAX) != 0 ? 1 : 0;
    return s;
}

// Only what the player changes in the game (keys, the window, options): the rest is the player's to edit.
bool WritePlayerSettings(const Files& files, PlayerSettings& inFile, const PlayerSettings& now) {
    // The comparison is with the values as read, not with the file's text: a music volume of 250
    // was read as 100, so it stays 250 in the file until the player picks something other than
    // 100.
    std::vector<SettingChange> changes;
    auto note = [&](const char* section, const char* key, int was, int is) {
        if (was != is) changes.push_back({section, key, std::to_string(is)});
    };
    note("DISPLAY", "fullscreen", inFile.fullscreen, now.fullscreen);
    note("DISPLAY", "width", inFile.options.windowWidth, now.options.windowWidth);
    note("DISPLAY", "height", inFile.options.windowHeight, now.options.windowHeight);
    if (inFile.options.sharpFullscreen != now.options.sharpFullscreen)
        changes.push_back({"DISPLAY", "scaling", now.options.sharpFullscreen ? "integer" : "smooth"});
    note("VOLUME", "music", inFile.options.musicVolume, now.options.musicVolume);
    note("VOLUME", "effects", inFile.options.effectsVolume, now.options.effectsVolume);
    note("VOLUME", "mute", inFile.options.muted, now.options.muted);
    note("OPTION", "gentle_effects", inFile.gentleEffects, now.gentleEffects);
    note("OPTION", "pause_on_focus_loss", inFile.pauseOnFocusLoss, now.pauseOnFocusLoss);
    if (changes.empty()) return true;
    if (files.WriteSettings(changes, kSettingsFile) != 0) return false;
    inFile = now;
    return true;
}

namespace {

constexpr const char* kKeysSection = "KEYS";

// Words for a refused Assign; the caller handles Done before it gets here.
std::string Refusal(const Bindings::Outcome& outcome) {
    switch (outcome.verdict) {
        case Bindings::Verdict::Taken:
            return std::string("its key is ") + ActionName(outcome.holder) + "'s";
        case Bindings::Verdict::Reserved:
            return "F11 and Escape keep their own jobs";
        case Bindings::Verdict::SettingsNeedKey:
            return "the settings need a key";
        case Bindings::Verdict::Unknown:
        case Bindings::Verdict::Done:
            break;
    }
    return "an unknown key";
}

}  // namespace

Bindings ReadKeyBindings(const Files& files, std::vector<std::string>* problems) {
    Bindings bindings;
    for (int a = 0; a < kActionCount; ++a) {
        const Action action = static_cast<Action>(a);
        std::string text;
        if (files.ReadSettingText(kKeysSection, ActionName(action), &text, kSettingsFile) != 1) continue;
        // The list is one word: a comment may follow after a blank.
        const std::string value = text.substr(0, text.find_first_of(" \t;#"));
        std::vector<BoundInput> list;
        std::string why;
        if (!ParseInputs(value, &list)) {
            why = "a name it does not know";
        } else if (const Bindings::Outcome outcome = bindings.Assign(action, list); !outcome.Done()) {
            // A refused list does not stop the loop: the remaining actions are still read. Each
            // Assign works on the bindings built so far, so whether a key is taken depends on what
            // the other actions hold at that moment.
            why = Refusal(outcome);
        }
        if (!why.empty() && problems)
            problems->push_back(std::string("zelm.ini [KEYS] ") + ActionName(action) + "=" + text + ": " + why +
                                "; its default keys are kept");
    }
    return bindings;
}

bool WriteKeyBindings(const Files& files, Bindings& inFile, const Bindings& now) {
    std::vector<SettingChange> changes;
    for (int a = 0; a < kActionCount; ++a) {
        const Action action = static_cast<Action>(a);
        // An action's inputs are compared and written as a whole list, so changing one key
        // rewrites that action's entry and leaves the other actions' lines alone.
        if (inFile.Of(action) != now.Of(action))
            changes.push_back({kKeysSection, ActionName(action), FormatInputs(now.Of(action))});
    }
    if (changes.empty()) return true;
    if (files.WriteSettings(changes, kSettingsFile) != 0) return false;
    inFile = now;
    return true;
}

// Asks only whether the key is there, not whether its value is usable: "fullscreen=abc" counts as
// an answer, though ReadPlayerSettings then takes the default of 1.
bool HasRememberedAnswer(const Files& files) {
    std::string value;
    return files.ReadSettingText("DISPLAY", "fullscreen", &value, kSettingsFile) == 1;
}

bool HowToPlayShown(const Files& files) { return ReadSettingInRange(files, "OPTION", "how_to_play", 0, 0, 1) == 1; }

bool RememberHowToPlayShown(const Files& files) {
    return files.WriteSettings({{"OPTION", "how_to_play", "1"}}, kSettingsFile) == 0;
}
