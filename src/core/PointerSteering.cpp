/*
 * Turns queued keyboard and gamepad actions into a virtual mouse pointer and button taps, one call
 * per input sample. Steer drains the platform's actions into a pending queue, refreshes the
 * scene's targets, puts the pointer on the first one when a screen begins, then hands actions to
 * Apply until one taps. Apply taps, tells the scene to change a setting, or moves the pointer with
 * TargetToward and PlaceOn. The queue, the target list and the tapped flag carry the state between
 * these steps, so the targets must be refreshed before any action is applied.
 */
#include "core/PointerSteering.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/InputState.h"
#include "core/RunState.h"
#include "core/Scene.h"

namespace {

constexpr size_t kMostPending = 16;  // a held key on a busy frame must not build a backlog

bool IsDirection(NavAction action) {
    return action == NavAction::Up || action == NavAction::Down || action == NavAction::Left ||
           action == NavAction::Right;
}

}  // namespace

// The lowest cost wins: distance ahead plus twice the distance aside. Going Right from (100, 100),
// a centre at (200, 100) costs 100 and one at (150, 140) costs 50 + 80 = 130, so the farther but
// straight one is chosen. On a tie the earlier target stays.
int PointerSteering::TargetToward(const std::vector<SteeringTarget>& targets, int x, int y, NavAction direction) {
    int best = -1;
    long long bestCost = LLONG_MAX;
    for (size_t i = 0; i < targets.size(); ++i) {
        const int dx = targets[i].CentreX() - x, dy = targets[i].CentreY() - y;
        int ahead = 0, aside = 0;
        switch (direction) {
            case NavAction::Up:
                ahead = -dy, aside = dx;
                break;
            case NavAction::Down:
                ahead = dy, aside = dx;
                break;
            case NavAction::Left:
                ahead = -dx, aside = dy;
                break;
            case NavAction::Right:
                ahead = dx, aside = dy;
                break;
            default:
                return -1;
        }
        // Also skips the target the pointer already stands on, whose distance ahead is 0.
        if (ahead <= 0) continue;
        const long long cost = ahead + 2LL * std::abs(aside);
        if (cost < bestCost) {
            bestCost = cost;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void PointerSteering::Steer(Scene& scene, long long sceneNumber) {
    Input& input = *scene.Run().platform;
    std::vector<NavAction> fresh = input.TakeNavActions();
    if (scene.Run().input && scene.Run().input->playingBack) {
        // The viewer's keys (Space, the arrows) are no steering, also while it is paused.
        pending.clear();
        if (input.HasVirtualPointer()) input.DropVirtualPointer();
        replaying = true;
        lastScene = -1;
        return;
    }
    if (replaying) {
        fresh.clear();  // pressed for the viewer before the replay ended
        replaying = false;
    }
    pending.insert(pending.end(), fresh.begin(), fresh.end());
    // Drops the oldest actions: of 20 pending, the first 4 go.
    if (pending.size() > kMostPending) pending.erase(pending.begin(), pending.end() - kMostPending);

    // Past this point a missing virtual pointer means pending holds at least one action, which
    // pending.front() below relies on.
    if (!input.HasVirtualPointer() && pending.empty()) {  // the mouse's: nothing to do
        lastScene = sceneNumber;
        tapped = false;
        return;
    }
    targets.clear();
    scene.SteeringTargets(targets);
    if (sceneNumber != lastScene || scene.SteeringScreen() != lastScreen) {
        lastScene = sceneNumber;
        lastScreen = scene.SteeringScreen();
        // Steering that holds the pointer starts a new screen where its highlight starts.
        if (input.HasVirtualPointer() && !targets.empty()) PlaceOn(input, targets.front());
    }
    if (!input.HasVirtualPointer()) {
        tapped = false;
        // Taking over from the mouse: the highlight shows where it starts; a
        // first direction only shows it.
        int x = 0, y = 0;
        input.GetMousePosition(&x, &y);
        input.SetVirtualPointer(std::clamp(x, 0, 639), std::clamp(y, 0, 479));
        if (!targets.empty()) {
            PlaceOn(input, targets.front());
            // A turn or confirm stays queued and taps the first target in this same sample.
            if (IsDirection(pending.front())) pending.erase(pending.begin());
        }
    }
    if (tapped) {
        tapped = false;  // one sample up between two taps, or the second is no press
        return;
    }
    // Moves run together up to the first tap: Right, Confirm, Right, Confirm takes three samples,
    // the middle one idle.
    size_t used = 0;
    while (used < pending.size() && !tapped) Apply(scene, input, pending[used++]);
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
}

void PointerSteering::Apply(Scene& scene, Input& input, NavAction action) {
    switch (action) {
        case NavAction::TurnLeft:
        case NavAction::Confirm:
            input.TapMouseButtons(1);
            tapped = true;
            return;
        case NavAction::TurnRight:
            input.TapMouseButtons(2);
            tapped = true;
            return;
        default:
            break;
    }
    int x = 0, y = 0;
    input.GetMousePosition(&x, &y);
    if (action == NavAction::Left || action == NavAction::Right) {
        for (size_t i = 0; i < targets.size(); ++i) {
            // Only a pointer exactly on the centre, where PlaceOn puts it, counts as being on the
            // target; Up and Down still lead away.
            if (targets[i].aside && targets[i].CentreX() == x && targets[i].CentreY() == y) {
                scene.SteerAside(static_cast<int>(i), action == NavAction::Left ? -1 : 1);
                return;
            }
        }
    }
    const int next = TargetToward(targets, x, y, action);
    if (next >= 0) PlaceOn(input, targets[static_cast<size_t>(next)]);
}

void PointerSteering::PlaceOn(Input& input, const SteeringTarget& target) {
    input.SetVirtualPointer(std::clamp(target.CentreX(), 0, 639), std::clamp(target.CentreY(), 0, 479));
}
