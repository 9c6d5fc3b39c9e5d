// Entry point of the game.
#include <cstdio>
#include <string>

#include "core/Game.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlPlatform.h"
#include "scenes/Scene_Title.h"

namespace {

Scene* MakeFirstScene() { return new TitleScene(); }

// The player's choices, kept in "zelm.ini" for the next start.
PlayerSettings remembered;
int shownWindowed = 0;  // IsWindowMode as the player last saw it

// F11, Alt+Enter and M are remembered at once. Only a switch of the window
// counts as a choice: debug's window does not, until the player switches.
void RememberPlayerChange() {
    if (IsWindowMode() != shownWindowed) {
        shownWindowed = IsWindowMode();
        remembered.fullscreen = shownWindowed ? 0 : 1;
    }
    remembered.options = GetPlayerOptions();
    WritePlayerSettings(remembered);
}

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

    SdlPlatform sdl;
    remembered = ReadPlayerSettings();
    SetPlayerOptions(remembered.options);
    SetYesNoDefault(remembered.fullscreen);
    SetPlayerOptionsHandler(RememberPlayerChange);
    Game* game = new Game(MakeFirstScene);
    int started = game->Initialize();
    if (started) {
        // The answer to the start question is the player's choice; debug's window is not.
        shownWindowed = IsWindowMode();
        if (!debugMode) remembered.fullscreen = shownWindowed ? 0 : 1;
        WritePlayerSettings(remembered);
        game->Run();
        // The window's size as the player left it: not written while it is dragged.
        remembered.options = GetPlayerOptions();
        WritePlayerSettings(remembered);
    }
    int failed = !started || fatalError;
    delete game;
    PlatformEnd();
    return failed ? 1 : 0;
}
