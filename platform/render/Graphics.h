#pragma once
// Immediate drawing. Every DrawMesh and DrawText of a frame goes into the
// current draw list; the engine's draw phase closes the frame: the list moves
// to LastFrame() (what the window draws after the frame and what tests read)
// and a new, empty one begins. Draws made after the draw phase has begun land
// in the next frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

struct DrawEntry {
    std::shared_ptr<const MeshData> mesh;  // frozen: valid however the mesh changes
    Matrix4x4 matrix;
    std::string material;  // the material's name, for reading lists
    std::string shader;    // the material's shader: how the window draws it
    Color color;           // "_BaseColor" of the block over the material; white if neither
    std::string texture;   // "_BaseMap" the same way; "" when none
    int layer = 0;
};

// Screen text: (x, y) is the top-left corner in screen pixels, y up from the
// bottom as every screen position here.
struct TextEntry {
    float x = 0, y = 0;
    std::string text;
    int size = 16;
    Color color;
};

class DrawList {
public:
    static DrawList& Current();
    static const DrawList& LastFrame();

    const std::vector<DrawEntry>& entries() const { return entries_; }
    const std::vector<TextEntry>& texts() const { return texts_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty() && texts_.empty(); }
    void Add(DrawEntry e) { entries_.push_back(std::move(e)); }
    void AddText(TextEntry t) { texts_.push_back(std::move(t)); }
    void Clear();

private:
    std::vector<DrawEntry> entries_;
    std::vector<TextEntry> texts_;
};

class Graphics {
public:
    // A null material draws white; the block's properties win over the material's.
    static void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material* material,
                         const MaterialPropertyBlock* block = nullptr, int layer = 0);
    static void DrawText(float x, float y, const std::string& text, int size, Color color);
};

}  // namespace platform
