/*
 * Creates the effects that answer the player's notes: particle systems for hits, long-note tails,
 * misses and the best grade, a label template for the precision words, and side auras for the
 * HUD's bonus effects. A common helper gives the systems their base settings, and callers then
 * override what differs. The finished objects are handed to the components that use them during
 * the song. Without a HUD the auras are not built.
 */
#include "content/scenes/EfectosDeNotasBuilder.h"

#include <memory>
#include <string>

#include "gameplay/ActivadorDeParticulas.h"
#include "gameplay/EfectosParticulasNotas.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/OnCompleteAnimHit.h"
#include "gameplay/UIEfectosPrecisionNota.h"
#include "gameplay/UIGameplay.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

using platform::Color;
using platform::GameObject;
using platform::ParticleSystem;

namespace {

std::shared_ptr<platform::Material> Particula(const std::string& name) {
    // A new material on each call, so changing one system's material leaves the others alone.
    return std::make_shared<platform::Material>(name, "particle");
}

// A short-lived burst: effects must not linger over the highway.
ParticleSystem* Sistema(const std::string& name, GameObject* parent, int cuenta, float vida, float velocidad,
                        float tamano, Color color) {
    GameObject* o = GameObject::Create(name, parent);
    return o->AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
        // Sparks already out stay where they were born if the emitter moves on to another note.
        p.simulationSpace = platform::ParticleSystemSimulationSpace::World;
        p.startLifetime = vida;
        p.startSpeed = velocidad;
        p.startSize = tamano;
        p.startColor = color;
        p.gravity = {0, -4, 0};
        p.emission.rateOverTime = 60;
        // With `cuenta` at 0 there is no burst, just the steady rate above, as for the long-note
        // tail.
        if (cuenta > 0) p.emission.bursts = {platform::ParticleBurst{0, {static_cast<float>(cuenta), 0, 0}, 1, 0.01f, 1}};
        p.shape.shapeType = platform::ParticleSystemShapeType::Cone;
        p.shape.angle = 35;
        p.material = Particula(name);
    });
}

ActivadorDeParticulas* Aura(const std::string& name, float ancho, Color color) {
    GameObject* o = GameObject::Create(name, nullptr, false);
    auto* activador = o->AddComponent<ActivadorDeParticulas>();
    for (float lado : {-1.0f, 1.0f}) {
        ParticleSystem* p = Sistema(name + (lado < 0 ? "Izq" : "Der"), o, 0, 0.8f, 1.2f, 0.06f, color);
        // Undoes the helper's downward pull, which would work against the rise.
        p->gravity = {};
        p->loop = true;
        // At 20 a second, living 0.8 seconds, about 16 are alive per side.
        p->emission.rateOverTime = 20;
        p->shape.shapeType = platform::ParticleSystemShapeType::Box;
        // Along the highway's sides, rising.
        p->shape.position = {lado * ancho, 0, 3};
        p->shape.rotation = {-90, 0, 0};
        // Turned by -90 degrees, the 4-unit side lies along the highway: centred on z 3, it covers
        // 1 to 5.
        p->shape.scale = {0.1f, 4, 0.1f};
        // Local instead of the helper's world space, so the particles move with the aura's object.
        p->simulationSpace = platform::ParticleSystemSimulationSpace::Local;
        activador->particulas.emplace_back(p);
    }
    return activador;
}

}  // namespace

void CrearEfectosDeNotas(MngGameplay* gameplay, GameRielesRenderer* autopista, UIGameplay* hud) {
    GameObject* raiz = GameObject::Create("EfectosNotas");
    ParticleSystem* tocada = Sistema("EfectoTocada", raiz, 14, 0.35f, 2.5f, 0.05f, Color::White());
    ParticleSystem* cola = Sistema("EfectoColaDeLarga", raiz, 0, 0.25f, 1.5f, 0.04f, Color::White());
    ParticleSystem* perdida = Sistema("EfectoPerdida", raiz, 8, 0.3f, 1.2f, 0.05f, Color{1, 0.25f, 0.2f, 1});
    // The best grade's ring.
    ParticleSystem* anillo = Sistema("EfectoPerfecto", raiz, 16, 0.3f, 2.0f, 0.04f, Color::White());
    anillo->shape.shapeType = platform::ParticleSystemShapeType::Circle;
    anillo->shape.arcMode = platform::ParticleSystemShapeMultiModeValue::Loop;
    anillo->gravity = {};
    raiz->AddComponentWith<EfectosParticulasNotas>([&](EfectosParticulasNotas& e) {
        e.gameplay = gameplay;
        e.gameRielesRenderer = autopista;
        e.efectosNotaTocada = tocada;
        e.efectosColaDeLarga = cola;
        e.efectosNotaPerdida = perdida;
        // Slots by grade, best first; the null ones have no ring.
        e.efectosSegunPrecision = {anillo, nullptr, nullptr};
    });

    // The labels: an overlay canvas, so screen points are its positions.
    GameObject* capa = GameObject::Create("EtiquetasPrecision");
    platform::RectTransform::Of(capa)->Stretch();
    capa->AddComponentWith<platform::Canvas>([](platform::Canvas& c) { c.sortingOrder = 5; });
    GameObject* modelo = GameObject::Create("EtiquetaPrecision", capa);
    platform::RectTransform* rt = platform::RectTransform::Of(modelo);
    // Centred on the rail, its foot just above the hit line; big, bold and
    // rimmed, so the word reads at a glance over the particles.
    rt->sizeDelta = {300, 56};
    // A negative pivot lies below the rectangle: the foot ends 1.15 x 56 = 64.4 units above the
    // label's position.
    rt->pivot = {0.5f, -1.15f};
    auto* texto = modelo->AddComponent<platform::Text>();
    texto->fontSize = 42;
    texto->fontStyle = platform::FontStyle::Bold;
    texto->alignment = platform::TextAnchor::MiddleCenter;
    texto->wrap = false;
    texto->outlineColor = {0.06f, 0.04f, 0.1f, 0.9f};
    texto->outlineWidth = 3;
    texto->raycastTarget = false;
    auto controlador = std::make_shared<platform::AnimatorController>();
    // Added first, so the animator starts in it; after 0.45 seconds it moves on to the looping
    // `fin`.
    controlador->AddState("hit", 0.45f);
    controlador->AddState("fin", 1, true);
    controlador->AddTransition("hit", "fin").ExitTime(1);
    modelo->AddComponent<platform::Animator>()->SetController(controlador);
    // Has to match the state's name in the graph above, or the component would look for a state
    // that isn't there.
    modelo->AddComponent<OnCompleteAnimHit>()->estado = "hit";
    capa->AddComponentWith<UIEfectosPrecisionNota>([&](UIEfectosPrecisionNota& u) {
        u.gameplay = gameplay;
        u.template_ = texto;
    });

    if (hud) {
        // Half the highway plus a margin, so the auras stand outside its edges: a width of 2 puts
        // them at 1.15 on either side. The width is read once, so it must be set before this call.
        float ancho = gameplay ? gameplay->anchoTotal * 0.5f + 0.15f : 0.8f;
        hud->efectoBonus2 = Aura("AuraX2", ancho, {0.4f, 1.0f, 0.45f, 1})->gameObject();
        hud->efectoBonus3 = Aura("AuraX3", ancho, {1.0f, 0.85f, 0.25f, 1})->gameObject();
        hud->efectoBonus4 = Aura("AuraX4", ancho, {1.0f, 0.4f, 0.85f, 1})->gameObject();
    }
}

}  // namespace game
