#pragma once
// Follows another object's world position and rotation, axis by axis; a set flag
// keeps this object's own value on that axis.
#include "platform/engine/GameObject.h"

namespace game {

class CopiarTransform : public platform::Component {
public:
    enum class ModoUpdate { Update = 0, FixedUpdate = 1, LateUpdate = 2 };
    // The physics constraint flags: freeze position x y z, rotation x y z.
    enum Limites : int {
        None = 0,
        FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8,
        FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64,
        FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126,
    };

    platform::Ref<platform::GameObject> queTransform;
    ModoUpdate modo = ModoUpdate::Update;
    int limites = FreezeAll;

    void Actualizar();

protected:
    // The engine has no fixed step; the headless front end's frames are fixed,
    // so the fixed mode follows in Update.
    void Update() override {
        if (modo != ModoUpdate::LateUpdate) Actualizar();
    }
    void LateUpdate() override {
        if (modo == ModoUpdate::LateUpdate) Actualizar();
    }
};

}  // namespace game
