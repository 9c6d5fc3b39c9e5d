/*
 * Holds one maker function per SceneId; MakeScene returns null for an id that RegisterScene has
 * not filled.
 */
#include "core/SceneFactory.h"

namespace {

constexpr int kSceneIds = 4;
SceneMaker makers[kSceneIds] = {};

}  // namespace

void RegisterScene(SceneId id, SceneMaker make) { makers[static_cast<int>(id)] = make; }

Scene* MakeScene(SceneId id, const SceneArgs& args) {
    SceneMaker make = makers[static_cast<int>(id)];
    return make ? make(args) : nullptr;
}
