#pragma once
// Scene content the builders attach to show what the game's components do: the
// window draws meshes in their material's colour and has no animation clips,
// so animator states and material properties are turned into colours and
// visibility here.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

// A graph that rests in `reposo` and, when one of `disparos`' triggers is set
// (from any state, the playing one too), plays that trigger's state once and
// rests again.
struct Disparo {
    std::string trigger, estado;
    float segundos;
};
inline std::shared_ptr<platform::AnimatorController> GrafoDeDisparos(const std::string& nombre,
                                                                     const std::string& reposo,
                                                                     const std::vector<Disparo>& disparos) {
    auto c = std::make_shared<platform::AnimatorController>();
    c->name = nombre;
    c->AddState(reposo, 1, true);
    for (const Disparo& d : disparos) {
        c->AddParameter(d.trigger, platform::AnimatorParameterType::Trigger);
        c->AddState(d.estado, d.segundos);
        c->AddTransition("", d.estado).If(d.trigger).canTransitionToSelf = true;
        c->AddTransition(d.estado, reposo).ExitTime(1);
    }
    return c;
}

// How far into its state an animator is, from 0 to 1: a looping state starts
// again at each turn, a state played once holds 1 at its end; with `vaiven`
// it goes there and back.
inline float AvanceDeEstado(const platform::AnimatorStateInfo& info, bool vaiven = false) {
    float t = info.normalizedTime - static_cast<float>(static_cast<int>(info.normalizedTime));
    if (!info.loop && info.normalizedTime >= 1) t = 1;
    if (vaiven) t = t < 0.5f ? 2 * t : 2 - 2 * t;
    return t;
}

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
            for (const Tramo& tr : tramos)
                if (info.IsName(tr.estado)) c = platform::Color::Lerp(tr.desde, tr.hasta, AvanceDeEstado(info, tr.vaiven));
        }
        if (platform::Graphic* g = grafico.Get()) g->color = c;
        if (material) material->SetColor(propiedad, c);
    }
};

// Fades and scales a canvas group while an animator plays one of its states:
// alpha and scale from `desde` to `hasta` over the state; `reposo` in any
// other state.
class FundidoPorEstado : public platform::Component {
public:
    struct Paso {
        float alpha = 1, escala = 1;
    };
    struct Tramo {
        std::string estado;
        Paso desde, hasta;
    };
    FundidoPorEstado() { wantsUpdate_ = false; }
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::CanvasGroup> grupo;
    Paso reposo;
    std::vector<Tramo> tramos;

protected:
    void LateUpdate() override {
        platform::Animator* a = animator.Get();
        platform::CanvasGroup* g = grupo.Get();
        if (!a || !g || !a->controller()) return;
        const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
        Paso p = reposo;
        for (const Tramo& tr : tramos)
            if (info.IsName(tr.estado)) {
                const float t = AvanceDeEstado(info);
                p = {tr.desde.alpha + (tr.hasta.alpha - tr.desde.alpha) * t,
                     tr.desde.escala + (tr.hasta.escala - tr.desde.escala) * t};
            }
        g->alpha = p.alpha;
        g->transform().localScale = {p.escala, p.escala, 1};
    }
};

// A carousel's separator line: its animator takes "animar1" to "animar3" (the
// screen picks one at each slide) and each flashes the line from its colour
// in `destellos` back to `reposo`.
inline platform::Animator* LineaDeSlide(platform::Graphic* linea, const std::string& nombre, platform::Color reposo,
                                        const std::array<platform::Color, 3>& destellos) {
    platform::GameObject* o = linea->gameObject();
    auto* anim = o->AddComponent<platform::Animator>();
    anim->SetController(GrafoDeDisparos(
        nombre, "Quieta", {{"animar1", "animar1", 0.3f}, {"animar2", "animar2", 0.3f}, {"animar3", "animar3", 0.3f}}));
    o->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
        t.animator = anim;
        t.grafico = linea;
        t.reposo = reposo;
        for (size_t i = 0; i < destellos.size(); ++i)
            t.tramos.push_back({"animar" + std::to_string(i + 1), destellos[i], reposo});
    });
    return anim;
}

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

// An icon that goes with a text: shown while the text says something (a
// price's coin beside its amount, hidden with it).
class IconoDeTexto : public platform::Component {
public:
    IconoDeTexto() { wantsUpdate_ = false; }
    platform::Ref<platform::Text> texto;
    platform::Ref<platform::Image> icono;

protected:
    void LateUpdate() override {
        platform::Image* i = icono.Get();
        platform::Text* t = texto.Get();
        if (i && t) i->SetEnabled(!t->text.empty() && t->isActiveAndEnabled());
    }
};

// A garment slot's price row: a label with its currency icon, and the two
// amounts of a price in both currencies. With no label the row's backing and
// icon go and the amounts take the row; with one the amounts sit above it.
class FilaDePrecio : public platform::Component {
public:
    FilaDePrecio() { wantsUpdate_ = false; }
    platform::Ref<platform::Text> etiqueta;
    platform::Ref<platform::Image> fondo, icono;
    platform::Ref<platform::GameObject> montos;
    float enFila = 24, arriba = 62;  // the amounts' height from the slot's bottom

protected:
    void LateUpdate() override {
        platform::Text* t = etiqueta.Get();
        if (!t) return;
        const bool vacia = t->text.empty();
        if (platform::Image* f = fondo.Get()) f->SetEnabled(!vacia);
        if (platform::Image* i = icono.Get()) i->SetEnabled(!vacia);
        if (platform::GameObject* m = montos.Get())
            platform::RectTransform::Of(m)->anchoredPosition.y = vacia ? enFila : arriba;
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
