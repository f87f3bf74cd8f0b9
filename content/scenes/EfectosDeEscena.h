#pragma once
// Scene content the builders attach to show what the game's components do: the
// window draws images as boxes in their tint and meshes in their material's
// colour, so animator states, sprites and material properties are turned into
// colours and visibility here.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Graphic.h"

namespace game {

// Tints a UI graphic or a material while an animator plays a state: from
// `desde` to `hasta` over the state's normalised time (there and back when
// `vaiven`), `reposo` in any other state. A disabled animator holds the last
// colour, so a frozen animation shows frozen.
class TintePorEstado : public platform::Component {
public:
    TintePorEstado() { wantsUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::Graphic> grafico;
    std::shared_ptr<platform::Material> material;
    std::string propiedad = platform::kBaseColor;
    std::string estado;
    platform::Color reposo = platform::Color::White(), desde = platform::Color::White(),
                    hasta = platform::Color::White();
    bool vaiven = false;

protected:
    void LateUpdate() override {
        platform::Animator* a = animator.Get();
        if (a && !a->isActiveAndEnabled()) return;
        platform::Color c = reposo;
        if (a && a->controller()) {
            const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
            if (info.IsName(estado)) {
                float t = info.normalizedTime - static_cast<float>(static_cast<int>(info.normalizedTime));
                if (vaiven) t = t < 0.5f ? 2 * t : 2 - 2 * t;
                c = platform::Color::Lerp(desde, hasta, t);
            }
        }
        if (platform::Graphic* g = grafico.Get()) g->color = c;
        if (material) material->SetColor(propiedad, c);
    }
};

// Shows `objetivo` while the animator is in one of `estados`.
class MostrarPorEstado : public platform::Component {
public:
    MostrarPorEstado() { wantsUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> objetivo;
    std::vector<std::string> estados;

protected:
    void LateUpdate() override {
        platform::Animator* a = animator.Get();
        platform::GameObject* o = objetivo.Get();
        if (!a || !o || !a->controller()) return;
        const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
        bool on = false;
        for (const auto& e : estados) on = on || info.IsName(e);
        if (o->activeSelf() != on) o->SetActive(on);
    }
};

// Tints images by the sprite the game gives them (a coin, a gem, a switch's on
// and off icons).
class ColorPorSprite : public platform::Component {
public:
    ColorPorSprite() { wantsUpdate_ = false; }
    std::vector<platform::Ref<platform::Image>> imagenes;
    std::map<std::string, platform::Color> colores;

protected:
    void LateUpdate() override {
        for (const auto& r : imagenes)
            if (platform::Image* img = r.Get())
                if (auto it = colores.find(img->sprite); it != colores.end()) img->color = it->second;
    }
};

// A mesh drawn every frame at its object with a material, while active; with
// `propiedadColor` set the draw takes its colour from that property of the
// material (the shield's "_fresnelColor").
class MallaEnEscena : public platform::Component {
public:
    MallaEnEscena() { wantsUpdate_ = false; }
    std::shared_ptr<platform::Mesh> malla;
    std::shared_ptr<platform::Material> material;
    std::string propiedadColor;

protected:
    void LateUpdate() override {
        if (!malla) return;
        const platform::MaterialPropertyBlock* bloque = nullptr;
        if (material && !propiedadColor.empty()) {
            bloque_.SetColor(platform::kBaseColor, material->GetColor(propiedadColor));
            bloque = &bloque_;
        }
        platform::Graphics::DrawMesh(*malla, transform().LocalToWorldMatrix(), material.get(), bloque);
    }

private:
    platform::MaterialPropertyBlock bloque_;
};

}  // namespace game
