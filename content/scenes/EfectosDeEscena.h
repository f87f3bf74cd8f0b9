#pragma once
// Scene content the builders attach to show what the game's components do: the
// window draws meshes in their material's colour and has no animation clips,
// so animator states and material properties are turned into colours and
// visibility here.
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

// Tints a UI graphic or a material while an animator plays one of its states:
// from the state's `desde` to its `hasta` over the state's normalised time
// (there and back with `vaiven`), `reposo` in any other state. A disabled
// animator holds the last colour, so a frozen animation shows frozen.
class TintePorEstado : public platform::Component {
public:
    struct Tramo {
        std::string estado;
        platform::Color desde, hasta;
        bool vaiven = false;
    };
    TintePorEstado() { wantsUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::Graphic> grafico;
    std::shared_ptr<platform::Material> material;
    std::string propiedad = platform::kBaseColor;
    platform::Color reposo = platform::Color::White();
    std::vector<Tramo> tramos;

protected:
    void LateUpdate() override {
        platform::Animator* a = animator.Get();
        if (a && !a->isActiveAndEnabled()) return;
        platform::Color c = reposo;
        if (a && a->controller()) {
            const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
            for (const Tramo& tr : tramos) {
                if (!info.IsName(tr.estado)) continue;
                float t = info.normalizedTime - static_cast<float>(static_cast<int>(info.normalizedTime));
                if (tr.vaiven) t = t < 0.5f ? 2 * t : 2 - 2 * t;
                c = platform::Color::Lerp(tr.desde, tr.hasta, t);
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

// Tints images by the sprite the game gives them, for names the art does not
// draw (garment previews): the window shows such an image as a box in its tint.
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

// Stretches its object along y with an animator's float: the height at 0 is
// `base`, each unit of the float adds `porUnidad`, up to `maximo`.
class AlturaPorParametro : public platform::Component {
public:
    AlturaPorParametro() { wantsUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    std::string parametro;
    float base = 0.2f, porUnidad = 1, maximo = 2;

protected:
    void LateUpdate() override {
        platform::Animator* a = animator.Get();
        if (!a || !a->controller()) return;
        float h = base + porUnidad * a->GetFloat(parametro);
        if (h > maximo) h = maximo;
        platform::Vector3 s = transform().localScale;
        transform().localScale = {s.x, h, s.z};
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
