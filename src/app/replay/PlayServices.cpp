#include "PlayServices.h"

#include "app/GameScenes.h"
#include "core/RunState.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "play/PlaySettings.h"

namespace {

RunState runState;

}  // namespace

void StartHeadlessServices() {
    SelectBackend(Backend::Headless);
    headless::Reset();
    PlatformInit();
    headless::SetLoggingEnabled(false);
    RegisterGameScenes();
    RunState::ResetMemories();
    // Pictures are not needed: nothing the game decides depends on them.
    runState.Open(RunStateParts{});
    UseDefaultGaugeColors();
}

void StopHeadlessServices() {
    runState.Close();
    PlatformEnd();
}
