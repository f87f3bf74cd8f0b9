/*
 * Stores named properties in four maps, one per type, and looks them up in two ways. The Find
 * methods tell an unset property from a set one, which lets a draw fall back from block to
 * material; the Get methods build on them and fill in a default. The Shader functions pass through
 * to one such set in the shared render state.
 */
#include "platform/render/Material.h"

#include "platform/render/RenderState.h"

namespace platform {

namespace {
// Hands back a copy, so the result stays valid when the map changes later.
template <class Map>
auto Find(const Map& map, const std::string& name) -> std::optional<typename Map::mapped_type> {
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}
}  // namespace

void PropertySet::SetTexture(const std::string& name, const std::string& texture) {
    // An empty name is not stored, so FindTexture finds nothing afterwards. Setting "" on a block
    // therefore lets the material's texture through in a draw; it doesn't hide it.
    if (texture.empty())
        textures_.erase(name);
    else
        textures_[name] = texture;
}

float PropertySet::GetFloat(const std::string& name) const { return FindFloat(name).value_or(0.0f); }
Color PropertySet::GetColor(const std::string& name) const {
    return FindColor(name).value_or(Color::White());
}
Vector4 PropertySet::GetVector(const std::string& name) const {
    return FindVector(name).value_or(Vector4{});
}
std::string PropertySet::GetTexture(const std::string& name) const {
    return FindTexture(name).value_or(std::string());
}

std::optional<float> PropertySet::FindFloat(const std::string& name) const { return Find(floats_, name); }
std::optional<Color> PropertySet::FindColor(const std::string& name) const { return Find(colors_, name); }
std::optional<Vector4> PropertySet::FindVector(const std::string& name) const {
    return Find(vectors_, name);
}
std::optional<std::string> PropertySet::FindTexture(const std::string& name) const {
    return Find(textures_, name);
}

bool PropertySet::HasProperty(const std::string& name) const {
    return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name);
}

bool PropertySet::isEmpty() const {
    return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty();
}

void PropertySet::Clear() {
    floats_.clear();
    colors_.clear();
    vectors_.clear();
    textures_.clear();
}

void Shader::SetGlobalVector(const std::string& name, Vector4 v) { detail::Render().globals.SetVector(name, v); }
Vector4 Shader::GetGlobalVector(const std::string& name) { return detail::Render().globals.GetVector(name); }
void Shader::SetGlobalFloat(const std::string& name, float v) { detail::Render().globals.SetFloat(name, v); }
float Shader::GetGlobalFloat(const std::string& name) { return detail::Render().globals.GetFloat(name); }
const PropertySet& Shader::Globals() { return detail::Render().globals; }

}  // namespace platform
