#pragma once
// A renderer whose shared mesh can be swapped and which is switched on and off
// through its enabled flag; drawn late in every frame while on. Its material
// is shared until `material()` is first asked for, which gives the renderer
// its own copy (as a per-renderer instance).
//
// The avatar's glow reads "_color" and "_power" of the material: a colour other
// than black tints the drawn colour toward it, more with a higher power.
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

class SkinnedMeshRenderer : public Component {
public:
    static constexpr const char* kGlowColor = "_color";
    static constexpr const char* kGlowPower = "_power";

    SkinnedMeshRenderer() { wantsUpdate_ = false; }

    std::shared_ptr<Mesh> sharedMesh;
    std::shared_ptr<Material> sharedMaterial;
    int layer = 0;

    // The renderer's own material, copied from the shared one on first use.
    Material* material();
    bool HasOwnMaterial() const { return own_ != nullptr; }
    // The colour the window gets for this renderer's draws.
    Color DrawColor() const;

protected:
    void LateUpdate() override;

private:
    std::shared_ptr<Material> own_;
    MaterialPropertyBlock block_;
};

}  // namespace platform
