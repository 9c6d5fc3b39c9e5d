#include "PlayServices.h"

#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/PlaySettings.h"

void StartHeadlessServices() {
    SelectBackend(Backend::Headless);
    headless::Reset();
    PlatformInit();
    headless::SetLoggingEnabled(false);
    // Pictures are not needed: nothing the game decides depends on them.
    theSaveData = new SaveData();
    theInput = new InputState();
    theCache = new ResourceCache();
    UseDefaultGaugeColors();
}

void StopHeadlessServices() {
    delete theCache;
    theCache = nullptr;
    delete theInput;  // stops nothing: no recording is left running
    theInput = nullptr;
    delete theSaveData;
    theSaveData = nullptr;
    PlatformEnd();
}

void FeedHeadlessInput(const BotInput& input) {
    headless::SetMouse(input.mouseX, input.mouseY);
    headless::SetButtons(input.buttons);
    headless::AdvanceTime(25);
}
