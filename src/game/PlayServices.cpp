#include "game/PlayServices.h"

#include "game/GameScenes.h"
#include "core/RunState.h"
#include "platform/Platform.h"
#include "play/PlaySettings.h"

void StartHeadlessServices(RunState& run) {
    run.platform->PlatformInit();
    RegisterGameScenes(run);
    // Pictures are not needed: nothing the game decides depends on them.
    run.Open(RunStateParts{});
    UseDefaultGaugeColors(run);
}

void StopHeadlessServices(RunState& run) {
    run.Close();
    run.platform->PlatformEnd();
}
