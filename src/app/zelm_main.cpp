// Entry point of the game.
#include <cstdio>
#include <string>

#include "core/Game.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "app/GameScenes.h"
#include "app/ReplayViewer.h"
#include "core/SceneFactory.h"

namespace {

Scene* MakeFirstScene() { return MakeScene(SceneId::Title); }

// The arguments as one text, the way the command line reaches the game on
// Windows: "debug" and "midi" count only as the whole text.
std::string CommandLine(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; i++) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace

// Exit status: 0 after a normal end (also when another copy already runs),
// 1 when the platform could not start or a fatal error ended the game.
int main(int argc, char** argv) {
    if (!AcquireSingleInstance("Zelm")) {
        std::fprintf(stderr, "zelm: the game is already running\n");
        return 0;
    }
    ResetGlobals();
    std::string commandLine = CommandLine(argc, argv);
    useMidi = commandLine == "midi";
    debugMode = commandLine == "debug";

    RegisterGameScenes();
    SdlPlatform sdl;
    Game* game = new ViewerGame(MakeFirstScene);
    int started = game->Initialize();
    if (started) game->Run();
    int failed = !started || fatalError;
    delete game;
    PlatformEnd();
    return failed ? 1 : 0;
}
