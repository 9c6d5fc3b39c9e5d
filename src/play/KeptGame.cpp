/*
 * Books a finished game: the result goes into the save object in memory, the recording goes to a
 * file, and that file's path then serves both the upload and the removal.
 */
#include "play/KeptGame.h"

#include <cstdint>
#include <vector>

#include "core/FinishedGame.h"
#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "play/PlayRules.h"

SavedResult RecordResult(SaveData& save, const PlayRules& rules) {
    if (rules.specialGame) save.specialGamePlayed = 1;
    save.gamesPlayed += 1;
    RankingRecord entry;
    entry.score = rules.score;
    entry.maxChain = rules.maxChain;
    entry.level = rules.level;
    SavedResult result;
    // Asked before InsertRanking, so the place is judged against the table without this game's own
    // entry.
    result.place = save.RankingPlaceFor(rules.score);
    result.ranked = save.InsertRanking(entry);
    return result;
}

std::string WriteReplay(InputState& input, const PlayRules& rules) {
    input.SaveReplay(rules.score, rules.maxChain, rules.level);
    return input.SavedReplayPath();
}

void QueueUpload(const FinishedGameHook& hook, const std::string& replayPath) {
    if (!hook.take || replayPath.empty()) return;
    std::vector<uint8_t> bytes;
    std::string reason;
    // A file that cannot be read is passed over quietly: neither the fault nor its reason goes
    // further.
    if (ReadReplayFileBytes(NativePath(replayPath.c_str()).c_str(), &bytes, &reason) == ReplayFault::None)
        hook.take(bytes);
}

void DropReplay(const std::string& replayPath) {
    if (!replayPath.empty()) RemoveGameFile(replayPath.c_str());
}
