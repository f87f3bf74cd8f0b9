/*
 * Draws its mesh each frame with a colour worked out afresh from the material and passed in a
 * property block, so the material itself is not changed.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "platform/render/Graphics.h"

namespace platform {

Material* SkinnedMeshRenderer::material() {
    if (!own_) {
        own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>("instance");
        // Drawing reads sharedMaterial, so it must point at the copy for changes made through the
        // returned pointer to show.
        sharedMaterial = own_;
    }
    return own_.get();
}

Color SkinnedMeshRenderer::DrawColor() const {
    const Material* m = sharedMaterial.get();
    Color base = m && m->HasProperty(kBaseColor) ? m->color() : Color::White();
    if (!m) return base;
    std::optional<Color> glow = m->FindColor(kGlowColor);
    if (!glow || (glow->r <= 0 && glow->g <= 0 && glow->b <= 0)) return base;
    // Power 1 tints by 0.3; from about 2.67 up the tint stays at 0.8, so some base colour remains.
    float t = std::clamp(0.3f * m->GetFloat(kGlowPower), 0.0f, 0.8f);
    Color c = Color::Lerp(base, *glow, t);
    c.a = base.a;
    return c;
}

void SkinnedMeshRenderer::LateUpdate() {
    if (!sharedMesh) return;
    block_.SetColor(kBaseColor, DrawColor());
    Graphics::DrawMesh(*sharedMesh, transform().LocalToWorldMatrix(), sharedMaterial.get(), &block_, layer);
}

}  // namespace platform
