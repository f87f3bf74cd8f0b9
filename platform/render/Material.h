#pragma once
// Materials and per-draw property blocks: named float, colour, vector and
// texture properties. The shaders that read them are the front end's business;
// the names the game uses are "_BaseColor" (colour) and "_BaseMap" (texture).
#include <map>
#include <optional>
#include <string>

#include "platform/engine/Math.h"

namespace platform {

inline constexpr const char* kBaseColor = "_BaseColor";
inline constexpr const char* kBaseMap = "_BaseMap";

class PropertySet {
public:
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    void SetVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
    // Textures are referred to by name; an empty name removes the texture.
    void SetTexture(const std::string& name, const std::string& texture);

    // Unset properties read as 0, white, zero and "" respectively.
    float GetFloat(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    std::string GetTexture(const std::string& name) const;

    std::optional<float> FindFloat(const std::string& name) const;
    std::optional<Color> FindColor(const std::string& name) const;
    std::optional<Vector4> FindVector(const std::string& name) const;
    std::optional<std::string> FindTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    bool isEmpty() const;
    void Clear();

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, std::string, std::less<>> textures_;
};

class Material : public PropertySet {
public:
    explicit Material(std::string name_ = "", std::string shader_ = "")
        : name(std::move(name_)), shader(std::move(shader_)) {}
    std::string name;
    std::string shader;

    Color color() const { return GetColor(kBaseColor); }
    std::string mainTexture() const { return GetTexture(kBaseMap); }
};

// Overrides of a material's properties for one draw.
class MaterialPropertyBlock : public PropertySet {};

// Global shader values, read by every material (for example the highway's
// far-end fade). Cleared when the engine shuts down.
class Shader {
public:
    static void SetGlobalVector(const std::string& name, Vector4 v);
    static Vector4 GetGlobalVector(const std::string& name);
    static void SetGlobalFloat(const std::string& name, float v);
    static float GetGlobalFloat(const std::string& name);
    static const PropertySet& Globals();
};

}  // namespace platform
