// Arbitrary bytes as a hand-edited "zelm.ini": the gauge colours, the
// replay rule and the key bindings are read from it. Never a crash; the
// bindings keep their rules whatever the lines say; names compare without case;
// a read gives the same value every time; a value written back reads back
// and leaves the keys beside it as they were.
#include <climits>

#include "FuzzSupport.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "play/PlaySettings.h"

namespace {

std::filesystem::path scratch;

void SetUpOnce() {
    if (!scratch.empty()) return;
    fuzz::StartHeadlessOnce();
    scratch = fuzz::MakeScratch("settings");
}

// No input on two actions of the same screens; F11 on fullscreen alone,
// Escape on nothing; the settings with a key.
bool KeepsTheRules(const Bindings& keys) {
    bool settingsKey = false;
    for (const BoundInput& input : keys.Of(Action::Settings)) settingsKey = settingsKey || !input.pad;
    if (!settingsKey || !keys.Holds(Action::Fullscreen, BoundInput::Key(kKeyF11))) return false;
    for (int a = 0; a < kActionCount; ++a) {
        const Action action = static_cast<Action>(a);
        if (keys.Holds(action, BoundInput::Key(0x01))) return false;
        if (action != Action::Fullscreen && keys.Holds(action, BoundInput::Key(kKeyF11))) return false;
        for (int b = a + 1; b < kActionCount; ++b) {
            if (!ContextsCollide(ContextOf(action), ContextOf(static_cast<Action>(b)))) continue;
            for (const BoundInput& input : keys.Of(action))
                if (keys.Holds(static_cast<Action>(b), input)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("zelm.ini", data, size);

    RunState run{CurrentPlatform()};  // a fresh run reads the colours once
    const unsigned int main = ReadGaugeColors(run).main;
    if (ReadGaugeColors(run).main != main) std::abort();  // kept after the first read
    int rankinOnly =
        ReadSettingInRange(CurrentPlatform().GameFiles(), "REPLAY_SAVE", "rankin_only", 1, INT_MIN, INT_MAX);
    if (ReadSettingInRange(CurrentPlatform().GameFiles(), "replay_save", "RANKIN_ONLY", 1, INT_MIN, INT_MAX) !=
        rankinOnly)
        std::abort();
    int minScore =
        ReadSettingInRange(CurrentPlatform().GameFiles(), "REPLAY_SAVE", "min_score", 10000, INT_MIN, INT_MAX);
    // The rule as the settings give it, for a ranked and an unranked game.
    for (int ranked = 0; ranked <= 1; ++ranked) {
        for (int score : {0, 9999, 10000, 2147483647}) {
            int expected = rankinOnly != 0 ? ranked : score >= minScore;
            if (ShouldSaveReplay(CurrentPlatform().GameFiles(), ranked, score) != expected) std::abort();
        }
    }
    std::vector<std::string> problems;
    const Bindings keys = ReadKeyBindings(CurrentPlatform().GameFiles(), &problems);
    if (!KeepsTheRules(keys) || !(ReadKeyBindings(CurrentPlatform().GameFiles(), nullptr) == keys)) std::abort();
    // Written back: the key reads as set, the keys beside it as before.
    std::string bytesIn(reinterpret_cast<const char*>(data), size);
    if (bytesIn.find('\0') == std::string::npos) {
        int width = ReadSetting("DISPLAY", "width", -7, kSettingsFile);
        int other = ReadSetting("VOLUME", "fullscreen", -7, kSettingsFile);
        std::string out = UpdateSettingText(bytesIn, "DISPLAY", "fullscreen", "4321");
        fuzz::WriteInput("zelm.ini", reinterpret_cast<const uint8_t*>(out.data()), out.size());
        if (ReadSetting("DISPLAY", "fullscreen", -7, kSettingsFile) != 4321) std::abort();
        if (ReadSetting("DISPLAY", "width", -7, kSettingsFile) != width) std::abort();
        if (ReadSetting("VOLUME", "fullscreen", -7, kSettingsFile) != other) std::abort();
    }
    // A section and key named by the input itself (up to its first two zero bytes).
    std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t cut = bytes.find('\0');
    if (cut != std::string::npos) {
        std::string section = bytes.substr(0, cut);
        std::string key = bytes.substr(cut + 1, bytes.find('\0', cut + 1) - cut - 1);
        int value = ReadSetting(section.c_str(), key.c_str(), -7, kSettingsFile);
        if (ReadSetting(section.c_str(), key.c_str(), -7, kSettingsFile) != value) std::abort();
    }
    return 0;
}
