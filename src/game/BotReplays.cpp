/*
 * Plays bot games one after another in a new temporary folder and collects the bytes of the
 * replays they leave there. The process's working folder moves there for the games and back before
 * the folder is deleted. One headless platform serves the whole batch, while each game gets its
 * own run state and bot.
 */
#include "game/BotReplays.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/GameScenes.h"
#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/PlaySettings.h"

namespace fs = std::filesystem;

std::vector<BotReplay> RecordBotReplays(int count, int firstSeed, int step, const char* botName, int turns,
                                        const std::function<void(SaveData&)>& startingSave, int replaySeed) {
    std::vector<BotReplay> out;
    std::error_code error;
    const fs::path home = fs::current_path(error);
    std::string pattern = (fs::temp_directory_path(error) / "zelm-bot-replays-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's. On failure the list is empty and the
    // working folder has not moved yet.
    if (mkdtemp(pattern.data()) == nullptr) return out;
    const fs::path dir = pattern;
    fs::create_directory(dir / "Replay", error);
    fs::current_path(dir, error);
    {
        HeadlessPlatform headless;
        Platform& platform = headless.GetPlatform();
        platform.PlatformInit();
        for (int i = 0; i < count; ++i) {
            RunState run(platform);
            RegisterGameScenes(run);
            run.Open(RunStateParts{});
            UseDefaultGaugeColors(run);
            if (startingSave) startingSave(*run.saveData);
            Bot bot(botName, turns);
            BotReplay replay;
            // With firstSeed 100 and step 7 the third game (i = 2) gets bot seed 114.
            replay.game = PlayBotGame(run, headless, firstSeed + i * step, bot, kReplayFrameCap, replaySeed);
            run.Close();
            if (replay.game.replayPath.empty()) continue;
            std::ifstream in(replay.game.replayPath, std::ios::binary);
            replay.bytes.assign(std::istreambuf_iterator<char>(in), {});
            in.close();
            fs::remove(replay.game.replayPath, error);
            out.push_back(std::move(replay));
        }
        platform.PlatformEnd();
    }
    // Step out of the temporary folder before it is removed.
    fs::current_path(home, error);
    fs::remove_all(dir, error);
    return out;
}
