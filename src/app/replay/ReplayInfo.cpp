// zelm-replay info FILE [--json]: what a replay's header holds, and how many
// frames follow it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "app/start/Places.h"
#include "core/ReplayFormat.h"
#include "core/SceneRunner.h"  // kFramePeriodMs
#include "platform/Language.h"
#include "platform/Platform.h"

namespace {

// Filled by ReadInfo and then only read: PrintText and PrintJson both take their values from here,
// so the two forms of output cannot disagree.
struct ReplayInfo {
    ReplayHeaderFields header;
    // Worked out anew from the header's bytes, while header.checksum is the stored value. The
    // printers compare the two.
    int32_t checksumComputed = 0;
    std::string description;  // UTF-8
    int64_t frames = 0;
    int64_t strayBytes = 0;  // bytes after the last whole record
    bool compressed = true;
};

// The description reads as the game's caption would here: in the locale's
// language, from the catalogues of the game's data when it is found.
void SpeakTheLocalesLanguage(SystemServices& system) {
    const Places places = FindPlaces(system.os->ProgramDir(), "", *system.os);
    // Without a data folder the language stays as it was. The command goes on, since only the
    // wording of the description depends on it.
    if (places.dataDir.empty()) return;
    system.files.SetPathRoots({{"dat", places.dataDir.string()}}, "");
    system.SetLanguage("auto");
}

// Reads the whole replay, as the game reads it before it plays.
bool ReadInfo(const SystemServices& system, const char* path, ReplayInfo* info, std::string* reason) {
    ReplayData replay;
    // On a fault info is left untouched and the loader's reason goes back to the caller, which
    // prints it.
    if (LoadReplayFile(path, &replay, reason) != ReplayFault::None) return false;
    info->header = DecodeReplayHeader(replay.header);
    info->checksumComputed = ReplayHeaderChecksum(replay.header);
    // Uses the language set at this moment, so SpeakTheLocalesLanguage has to run before this
    // function. The text is converted here once; the printers must not convert it again.
    info->description = system.os->Cp932ToUtf8(ReplayDescription(system.language, replay.header));
    info->compressed = replay.compressed;
    const auto bytes = static_cast<int64_t>(replay.records.size());
    // Whole division drops an unfinished last record, and the remainder below keeps its size:
    // three records and one odd byte give 3 frames and 1 stray byte.
    info->frames = bytes / kFrameRecordSize;
    info->strayBytes = bytes % kFrameRecordSize;
    return true;
}

// A replay plays one record per 25 ms frame.
int64_t LengthMs(const ReplayInfo& info) { return info.frames * kFramePeriodMs; }

// "m:ss.cc", minutes not wrapped into hours: a game is short.
std::string MinutesSeconds(int64_t ms) {
    char text[48];
    // Each part is cut, not rounded. 2501 frames last 62525 ms: 62525 / 60000 is 1, 62 % 60 is 2
    // and 525 / 10 is 52, giving "1:02.52".
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000 / 10));
    return text;
}

// The time stamp and version are still CP932 in the decoded header, so they are converted on the
// way out, unlike the description.
void PrintText(const OsServices& os, const char* path, const ReplayInfo& info) {
    const ReplayHeaderFields& h = info.header;
    bool checksumOk = h.checksum == info.checksumComputed;
    std::printf("file:            %s\n", path);
    std::printf("description:     %s\n", info.description.c_str());
    std::printf("seed:            %d\n", h.seed);
    std::printf("time stamp:      %s\n", os.Cp932ToUtf8(h.timeStamp).c_str());
    std::printf("slowdown rate:   %.2f%%\n", h.slowdownRate);
    std::printf("version:         %s\n", os.Cp932ToUtf8(h.version).c_str());
    std::printf("score:           %d\n", h.score);
    std::printf("max chain:       %d\n", h.maxChain);
    std::printf("level:           %d\n", h.level);
    std::printf("frames:          %lld", static_cast<long long>(info.frames));
    if (info.strayBytes) std::printf(" (and %lld stray bytes)", static_cast<long long>(info.strayBytes));
    std::printf("\n");
    std::printf("length:          %lld frames, %s (m:ss)\n", static_cast<long long>(info.frames),
                MinutesSeconds(LengthMs(info)).c_str());
    // Both sums are printed so that a mismatch can be looked into. It is only reported: the
    // command still ends with 0.
    std::printf("checksum:        %s (stored %d, computed %d)\n", checksumOk ? "adds up" : "does not add up",
                h.checksum, info.checksumComputed);
    std::printf("ending one seen: %s\n", h.endingOneSeen ? "yes" : "no");
    std::printf("compressed:      %s\n", info.compressed ? "yes (gzip)" : "no");
}

// ordered_json keeps the keys in the order they are assigned, so moving a line below moves its key
// in the output. Everything goes out as a single line.
void PrintJson(const OsServices& os, const char* path, const ReplayInfo& info) {
    const ReplayHeaderFields& h = info.header;
    nlohmann::ordered_json j;
    j["file"] = path;
    j["description"] = info.description;
    j["seed"] = h.seed;
    j["timeStamp"] = os.Cp932ToUtf8(h.timeStamp);
    j["slowdownRate"] = h.slowdownRate;  // null when the stored value is not a number
    j["version"] = os.Cp932ToUtf8(h.version);
    j["score"] = h.score;
    j["maxChain"] = h.maxChain;
    j["level"] = h.level;
    j["frames"] = info.frames;
    j["strayBytes"] = info.strayBytes;
    j["lengthFrames"] = info.frames;
    // Dividing by 1000.0 keeps the milliseconds that the "length" text cuts off: 62525 ms gives
    // 62.525 here and "1:02.52" there.
    j["lengthSeconds"] = static_cast<double>(LengthMs(info)) / 1000.0;
    j["length"] = MinutesSeconds(LengthMs(info));
    j["checksumStored"] = h.checksum;
    j["checksumComputed"] = info.checksumComputed;
    j["checksumOk"] = h.checksum == info.checksumComputed;
    // Written as the number 1 or 0, while checksumOk and compressed are true or false; a reader of
    // the output must expect both kinds.
    j["endingOneSeen"] = h.endingOneSeen ? 1 : 0;
    j["compressed"] = info.compressed;
    // A path that is not UTF-8 must not make the output invalid JSON.
    std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace

// Returns 0 when the info was printed, 1 for a wrong command line and 2 when the file cannot be
// loaded as a replay. The loop starts at 1 because argv[0] is no argument.
int RunInfoCommand(int argc, char** argv) {
    const char* path = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            std::fprintf(stderr, "zelm-replay info: one file at a time (see zelm-replay info --help)\n");
            return 1;
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "zelm-replay info: no file given (see zelm-replay info --help)\n");
        return 1;
    }
    SystemServices system;
    // Has to come before ReadInfo, which builds the description in the language chosen here.
    SpeakTheLocalesLanguage(system);
    ReplayInfo info;
    std::string reason;
    if (!ReadInfo(system, path, &info, &reason)) {
        // Errors go to standard error and nothing to standard output, so a program reading the
        // JSON gets either a whole object or no text.
        std::fprintf(stderr, "zelm-replay info: %s: not a replay: %s\n", path, reason.c_str());
        return 2;
    }
    if (json)
        PrintJson(*system.os, path, info);
    else
        PrintText(*system.os, path, info);
    return 0;
}
