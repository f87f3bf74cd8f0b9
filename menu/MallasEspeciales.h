#pragma once
// The special meshes both avatar rigs hold (the player's and the online
// rival's): the bare head, the earrings shown with it, and the hands, default
// or one of the variants some tops need.
#include "platform/engine/Object.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace game {

struct MallasEspeciales {
    using Renderer = platform::Ref<platform::SkinnedMeshRenderer>;
    Renderer meshHeadBasic;
    Renderer meshEarrings1;
    Renderer meshHands;
    Renderer meshHandsArlequin, meshHandsDravent, meshHandsTesmuro, meshHandsHalloweenMk, meshHandsVisualizer,
        meshHandsMansion;
};

}  // namespace game
