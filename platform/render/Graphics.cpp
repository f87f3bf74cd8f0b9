/*
 * Turns each draw call into a self-contained entry and appends it to the current list in the
 * shared render state. The mesh is taken as a frozen snapshot, and the material's and block's
 * values are copied out at once, so later changes to them leave the entry as it was. Nothing
 * reaches the screen here.
 */
#include "platform/render/Graphics.h"

#include "platform/render/RenderState.h"

namespace platform {

DrawList& DrawList::Current() { return detail::Render().current; }
const DrawList& DrawList::LastFrame() { return detail::Render().last; }

void DrawList::Clear() {
    entries_.clear();
    texts_.clear();
}

void Graphics::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material* material,
                        const MaterialPropertyBlock* block, int layer) {
    DrawEntry e;
    e.mesh = mesh.Snapshot();
    e.matrix = matrix;
    e.layer = layer;
    e.color = Color::White();
    if (material) {
        e.material = material->name;
        e.shader = material->shader;
        if (auto c = material->FindColor(kBaseColor)) e.color = *c;
        if (auto t = material->FindTexture(kBaseMap)) e.texture = *t;
    }
    if (block) {
        // A property the block lacks leaves the value found so far, from the material or the white
        // default.
        if (auto c = block->FindColor(kBaseColor)) e.color = *c;
        if (auto t = block->FindTexture(kBaseMap)) e.texture = *t;
    }
    DrawList::Current().Add(std::move(e));
}

void Graphics::DrawText(float x, float y, const std::string& text, int size, Color color) {
    DrawList::Current().AddText({x, y, text, size, color});
}

}  // namespace platform
