// SDL backend: game pads through SDL's game-controller interface, which knows
// most pads from the mapping database built into SDL (and reads more from the
// file named by SDL_GAMECONTROLLERCONFIG_FILE). Pads come and go while the
// game runs; their buttons and stick go through the mapping of Navigation.h.
#include <SDL.h>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

bool ToPadButton(Uint8 sdl, PadButton* button) {
    switch (sdl) {
        case SDL_CONTROLLER_BUTTON_A:
            *button = PadButton::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            *button = PadButton::B;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            *button = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            *button = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            *button = PadButton::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            *button = PadButton::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            *button = PadButton::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            *button = PadButton::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            *button = PadButton::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            *button = PadButton::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            *button = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            *button = PadButton::RightShoulder;
            return true;
        default:
            return false;
    }
}

}  // namespace

// A pad is no requirement: without the subsystem the game plays on without pads.
// The pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events.
void SdlBackend::OpenPads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_Log("no game pads: %s", SDL_GetError());
        return;
    }
    padsUp = true;
}

void SdlBackend::ClosePads() {
    openPads.clear();
    pads.Clear();
    if (padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsUp = false;
}

void SdlBackend::HandlePadEvent(const SDL_Event& e) {
    const uint32_t now = static_cast<uint32_t>(GetTickMs());
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                SDL_Log("cannot open game pad %d: %s", e.cdevice.which, SDL_GetError());
                break;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            SDL_Log("game pad: %s", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "(no name)");
            openPads[id].reset(pad);  // opened twice (added at start and by the event), kept once
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            openPads.erase(e.cdevice.which);
            pads.Remove(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Any pad button also dismisses a screen that waits for a key.
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (down) keyPresses++;
            PadButton button;
            if (!ToPadButton(e.cbutton.button, &button)) break;
            if (down && !pads.HoldsButton(button) && Captured(BoundInput::Pad(button))) break;
            // A button bound to the window's own actions works there only.
            const BoundInput input = BoundInput::Pad(button);
            if (down && bindings.Holds(Action::Fullscreen, input) && HandleOption(Action::Fullscreen)) break;
            if (down && bindings.Holds(Action::Mute, input) && HandleOption(Action::Mute)) break;
            pads.Button(e.cbutton.which, button, down, now, bindings, navQueue, padKeyLatch, padButtonLatch);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pads.StickAxis(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, e.caxis.value, now, bindings,
                               navQueue);
            break;
        default:
            break;
    }
}

}  // namespace platform
