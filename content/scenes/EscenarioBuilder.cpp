/*
 * Builds the song scene's stage in one pass: each block creates its objects, fills in their
 * components and passes the references on to the blocks that need them. After this call the stage
 * is driven by events and animator states. Combo and life events reach the avatar and the damage
 * light through listeners, while tints and column heights follow an animator's state or parameter.
 * Listeners hold a Ref and test it before use, so a target destroyed earlier is skipped. The order
 * matters where a later block uses an earlier object, as the shield does with the avatar's rig.
 */
#include "content/scenes/EscenarioBuilder.h"

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/AvatarBuilder.h"
#include "content/scenes/EfectosDeEscena.h"
#include "content/scenes/MonedasFX.h"
#include "content/scenes/UiBuilder.h"
#include "gameplay/ArcoRenderer.h"
#include "gameplay/CameraShake.h"
#include "gameplay/ControlAnimPorCombo.h"
#include "gameplay/EventoPorVida.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/NoteHit.h"
#include "gameplay/ShieldMeshReference.h"
#include "gameplay/TextCongrats.h"
#include "gameplay/TubosAnimatorController.h"
#include "gameplay/VelmarinoMaterialManager.h"
#include "gameplay/Vortaku_VFX.h"
#include "menu/ZunMeshReferences.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/ParticleSystem.h"
#include "services/LanguageManager.h"
#include "services/PostProcessManager.h"

namespace game {

using namespace platform;

namespace {

// Makes a new material on every call, so tinting one piece leaves pieces of the same name alone.
// Where a component must recolour a piece later, the caller keeps the returned pointer and hands
// over that same material.
std::shared_ptr<Material> Color_(const std::string& name, Color c, const std::string& shader = "stage") {
    auto m = std::make_shared<Material>(name, shader);
    m->SetColor(kBaseColor, c);
    return m;
}

std::shared_ptr<Mesh> Caja() { return std::make_shared<Mesh>(Mesh::Box()); }

// Position and scale are local to the parent. The material is moved into the mesh component, so a
// caller that still needs it passes a copy of its shared_ptr, as the floor and the tubes do.
GameObject* Pieza(const std::string& name, GameObject* parent, Vector3 pos, Vector3 scale,
                  std::shared_ptr<Material> material, const std::string& propiedadColor = "") {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().localPosition = pos;
    o->transform().localScale = scale;
    // The setup lambda captures the parameters by reference, so it has to run before this function
    // returns.
    o->AddComponentWith<MallaEnEscena>([&](MallaEnEscena& m) {
        m.malla = Caja();
        m.material = std::move(material);
        m.propiedadColor = propiedadColor;
    });
    return o;
}

std::shared_ptr<AnimatorController> Controlador(const std::string& name) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    return c;
}

// The congratulation of a new bonus tier: a fresh floating text each time.
class FelicitacionPorBonus : public Component {
public:
    // Nothing here runs per frame; the component acts from Start and from the bonus event.
    FelicitacionPorBonus() { wantsUpdate_ = wantsLateUpdate_ = false; }
    Ref<MngGameplay> gameplay;
    Ref<GameObject> capa;
    Ref<TextCongrats> actual;

    // The label, hidden until a tier is reached.
    TextCongrats* Nueva(bool activa) {
        // Without the layer there is nowhere to put a label, so the caller gets null and has to
        // check for it.
        GameObject* parent = capa.Get();
        if (!parent) return nullptr;
        GameObject* o = GameObject::Create("TextCongrats", parent, false);
        RectTransform* rt = RectTransform::Of(o);
        rt->anchorMin = rt->anchorMax = {0.5f, 0.72f};
        rt->sizeDelta = {420, 70};
        Text* t = UiBuilder::Label(rt, "", 48, TextAnchor::MiddleCenter, {1, 0.9f, 0.3f, 1});
        auto* c = o->AddComponentWith<TextCongrats>([&](TextCongrats& tc) { tc.textMsg = t; });
        o->SetActive(activa);
        return c;
    }

protected:
    // Subscribes to the bonus event of the gameplay's life and score manager. If either object is
    // missing the component stays idle and no congratulation appears.
    void Start() override {
        MngGameplay* g = gameplay.Get();
        MngVidaYPuntos* s = g ? g->GetMngVidaYPuntos() : nullptr;
        if (!s) return;
        // The listener keeps a Ref instead of a bare this, because the event belongs to another
        // object and may fire after this component is gone.
        Ref<FelicitacionPorBonus> self(this);
        s->AlVariarBonus.AddListener([self](const Bonus* antes, const Bonus* ahora) {
            if (FelicitacionPorBonus* f = self.Get()) f->Felicitar(antes, ahora);
        });
    }

private:
    using Bonus = DefinicionDePuntajesCombosEtc::ComboBonus;
    // Reacts to a rise alone, comparing both tiers as integers: going from 2 to 3 shows a label,
    // while 3 to 2, or the same tier again, returns at once.
    void Felicitar(const Bonus* antes, const Bonus* ahora) {
        if (Bonus::ComoEntero(ahora) <= Bonus::ComoEntero(antes)) return;
        // The previous label goes even if it is still on screen, so quick rises replace each other
        // and do not pile up.
        if (TextCongrats* viejo = actual.Get()) Destroy(viejo->gameObject());
        TextCongrats* t = Nueva(false);
        if (!t) return;
        // The text is set while the label is still inactive, so it is complete when the object
        // switches on. Tier 3 gives the translated word followed by " x3!".
        t->SetText(LanguageManager::Trad("ui_bonus") + " x" + std::to_string(Bonus::ComoEntero(ahora)) + "!");
        t->gameObject()->SetActive(true);
        actual = t;
    }
};

}  // namespace

// A null camera skips the shake. A null gameplay skips the shake's hand-over, and the bonus
// listener then never subscribes.
void CrearEscenario(MngGameplay* gameplay, GameObject* camara) {
    GameObject* raiz = GameObject::Create("Escenario");

    // Display settings and the camera's shake.
    GameObject::Create("PostProcess")->AddComponent<PostProcessManager>();
    if (camara) {
        auto* shake = camara->AddComponent<CameraShake>();
        if (gameplay) gameplay->cameraShake = shake;
    }

    // The floor: its shader follows the graphics quality.
    auto suelo = Color_("escenario", {0.1f, 0.07f, 0.17f, 1}, "escenario_low");
    GameObject* piso = Pieza("Piso", raiz, {0, -0.08f, 5}, {5, 0.02f, 14}, suelo);
    piso->AddComponentWith<VelmarinoMaterialManager>([&](VelmarinoMaterialManager& v) {
        v.shaderLowSpecs = "escenario_low";
        v.shaderHighSpecs = "escenario_high";
        v.mesh = suelo;
    });

    // The tubes, four pairs along the highway.
    std::vector<Ref<Animator>> derecha, izquierda;
    const Color apagado{0.15f, 0.1f, 0.25f, 1};
    // The pairs stand at z 1.5, 3.5, 5.5 and 7.5, at x -1.05 and 1.05. Both lists are filled once
    // per step, so the same index in each names the two tubes facing each other.
    for (int i = 0; i < 4; ++i) {
        const float z = 1.5f + 2.0f * static_cast<float>(i);
        for (float lado : {-1.0f, 1.0f}) {
            const Color luz = lado < 0 ? Color{0.3f, 0.9f, 1, 1} : Color{1, 0.35f, 0.85f, 1};
            // Each tube has its own material, shared between its mesh and its tint component, so
            // one tube can light up without its neighbours.
            auto mat = Color_("tubo", apagado);
            GameObject* tubo = Pieza(std::string(lado < 0 ? "TuboIzq" : "TuboDer") + std::to_string(i), raiz,
                                     {lado * 1.05f, 0.55f, z}, {0.07f, 1.2f, 0.07f}, mat);
            auto c = Controlador("Tubo");
            c->AddState("Brillo", 1.3f, true);
            auto* anim = tubo->AddComponent<Animator>();
            anim->SetController(c);
            // The animator starts disabled and the material starts in the dim colour, so the tubes
            // are dark until their animators are enabled.
            anim->SetEnabled(false);
            tubo->AddComponentWith<TintePorEstado>([&](TintePorEstado& t) {
                t.animator = anim;
                t.material = mat;
                t.reposo = apagado;
                t.tramos = {{"Brillo", apagado, luz, true}};
            });
            (lado < 0 ? izquierda : derecha).emplace_back(anim);
        }
    }
    raiz->AddComponentWith<TubosAnimatorController>([&](TubosAnimatorController& t) {
        t.rightAnimators = derecha;
        t.leftAnimators = izquierda;
    });

    // Two arcs over the far end of the highway.
    struct Arco {
        float z, menor, mayor, ini, fin;
        Color color;
    };
    // The far arc is a full half circle with a band 0.15 wide. The nearer one is smaller, with a
    // band of 0.08, and covers 140 degrees, from 20 to 160.
    for (const Arco& a : {Arco{9, 1.6f, 1.75f, 0, 180, {0.85f, 0.3f, 0.9f, 1}},
                          Arco{6.5f, 1.2f, 1.28f, 20, 160, {0.3f, 0.7f, 1, 1}}}) {
        GameObject* o = GameObject::Create("Arco", raiz);
        o->transform().localPosition = {0, 0, a.z};
        o->AddComponentWith<ArcoRenderer>([&](ArcoRenderer& r) {
            r.material = Color_("arco", a.color);
            r.radioMenor = a.menor;
            r.radioMayor = a.mayor;
            r.anguloInicial = a.ini;
            r.anguloFinal = a.fin;
            r.alto = 0.08f;
            r.cantSegmentos = 32;
        });
    }

    // The avatar beside the hit line with its pet, its hit feedback and its floor glow.
    AvatarConstruido avatar = ConstruirAvatar(raiz, {-0.66f, -0.05f, 1.0f}, 0.45f, false);
    GameObject* zun = avatar.raiz;
    ZunMeshReferences* rig = avatar.rig;
    auto* animZun = zun->GetComponent<Animator>();
    // The avatar's own animator plays the hit feedback; the combo listeners further down call this
    // component.
    auto* noteHit = zun->AddComponentWith<NoteHit>([&](NoteHit& n) { n.noteAnim = animZun; });
    GameObject* brillo = Pieza("VortakuPiso", raiz, {-0.66f, -0.05f, 1.0f}, {0.32f, 0.01f, 0.32f},
                               Color_("vortaku", {0.5f, 0.3f, 0.9f, 1}));
    brillo->AddComponentWith<Vortaku_VFX>([&](Vortaku_VFX& v) { v.target = zun; });

    // The shield bubble, shown by the rig when play starts with the shield on.
    auto matEscudo = Color_("escudo", {0.3f, 0.7f, 1, 0.35f});
    // The shell is built with this property as its colour, so it needs a starting value as well as
    // the base colour.
    matEscudo->SetColor("_fresnelColor", {0.3f, 0.7f, 1, 0.35f});
    // The bubble follows the avatar's feet; its shell sits round the body.
    GameObject* burbuja = GameObject::Create("Escudo", raiz);
    burbuja->transform().localPosition = {-0.66f, -0.05f, 1.0f};
    Pieza("Burbuja", burbuja, {0, 0.4f, 0}, {0.42f, 0.92f, 0.42f}, matEscudo, "_fresnelColor");
    GameObject* chispas = GameObject::Create("ChispasEscudo", burbuja);
    // The continuous rate is zero, so the sparks come from the burst of 20. At speed 1.5 for 0.4
    // seconds a spark travels about 0.6 units.
    auto* particulas = chispas->AddComponentWith<ParticleSystem>([](ParticleSystem& p) {
        p.loop = false;
        p.startLifetime = 0.4f;
        p.startSpeed = 1.5f;
        p.startSize = 0.05f;
        p.emission.rateOverTime = 0;
        p.emission.bursts = {ParticleBurst{0, {20, 0, 0}, 1, 0.01f, 1}};
        p.material = std::make_shared<Material>("chispas", "particle");
    });
    auto cEscudo = Controlador("Escudo");
    cEscudo->AddState("Patron", 1, true);
    auto* animEscudo = burbuja->AddComponent<Animator>();
    animEscudo->SetController(cEscudo);
    auto* escudo = burbuja->AddComponentWith<ShieldMeshReference>([&](ShieldMeshReference& s) {
        s.damageParticles = particulas;
        s.ZunTransform = zun;
        s.mesh = matEscudo;
        s.anim = animEscudo;
        // The last of the three colours equals the material's starting blue, so a shield shown in
        // that colour looks as it was built. The list's order matters to whoever indexes it.
        s.color = {{1, 0.3f, 0.25f, 0.4f}, {1, 0.85f, 0.25f, 0.4f}, {0.3f, 0.7f, 1, 0.35f}};
    });
    // The bubble is switched off after its parts are wired, and the rig then keeps the reference
    // through which it can be shown.
    burbuja->SetActive(false);
    rig->shield = escudo;

    // Columns that grow with the combo; a rise flashes the avatar, a break reddens it.
    auto cCombo = Controlador("Combo");
    // Subida lasts 0.3 seconds and returns to Idle at exit time 1, that is, once it has played
    // through.
    cCombo->AddState("Idle", 1, true);
    cCombo->AddState("Subida", 0.3f);
    cCombo->AddTransition("Subida", "Idle").ExitTime(1);
    // The name "combo" ties three places together: this parameter, the field given to
    // ControlAnimPorCombo and the one the columns read. Rename them together.
    cCombo->AddParameter("combo", AnimatorParameterType::Float);
    GameObject* ecualizador = GameObject::Create("Ecualizador", raiz);
    auto* animCombo = ecualizador->AddComponent<Animator>();
    animCombo->SetController(cCombo);
    auto* combo = ecualizador->AddComponentWith<ControlAnimPorCombo>([&](ControlAnimPorCombo& c) {
        c.gameplay = gameplay;
        c.floatValorCombo = "combo";
        c.animEjecutada = "Subida";
    });
    Ref<NoteHit> hit(noteHit);
    // A rise plays "hit" on the avatar and a lost combo plays "miss", so note feedback and combo
    // feedback share one component.
    combo->AlSubir.AddListener([hit] {
        if (hit) hit->Animate("hit");
    });
    combo->AlPerder.AddListener([hit] {
        if (hit) hit->Animate("miss");
    });
    for (float lado : {-1.0f, 1.0f}) {
        GameObject* columna = GameObject::Create("Columna", ecualizador);
        columna->transform().localPosition = {lado * 1.7f, -0.05f, 5};
        // The bar is 1 high and sits half a unit above its column's origin, so scaling the column
        // vertically stretches the bar upward from its foot.
        Pieza("Barra", columna, {0, 0.5f, 0}, {0.22f, 1, 0.22f}, Color_("columna", {0.95f, 0.75f, 0.2f, 1}));
        columna->AddComponentWith<AlturaPorParametro>([&](AlturaPorParametro& a) {
            a.animator = animCombo;
            a.parametro = "combo";
            a.base = 0.15f;
            a.porUnidad = 1.2f;
            a.maximo = 2.2f;
        });
    }

    // On an overlay below the HUD: the damage light on the screen's edges and
    // the bonus congratulation.
    GameObject* capa = UiBuilder::Canvas("CanvasEscenario", 3);
    GameObject* luz = UiBuilder::Fill("LuzDanio", capa)->gameObject();
    // Alpha zero keeps the strips invisible until the light below raises it.
    const Color rojo{0.9f, 0.1f, 0.1f, 0};
    // The offsets are half the strip's thickness, so the strips lie flush with the edge: 20 for
    // the 40 wide sides, 15 for the 30 high top.
    UiBuilder::Box(UiBuilder::Place("Izq", luz, {0, 0.5f}, {20, 0}, {40, 720}), rojo, false);
    UiBuilder::Box(UiBuilder::Place("Der", luz, {1, 0.5f}, {-20, 0}, {40, 720}), rojo, false);
    UiBuilder::Box(UiBuilder::Place("Arriba", luz, {0.5f, 1}, {0, -15}, {1280, 30}), rojo, false);
    auto* uiLight = luz->AddComponent<UILight>();
    auto* vida = capa->AddComponentWith<EventoPorVida>([&](EventoPorVida& e) { e.gameplay = gameplay; });
    Ref<UILight> refLuz(uiLight);
    // Healing clears the light, a hurt sets alpha 0.3 and the full hurt 0.6. The values are
    // absolute, so repeated hurts do not add up.
    vida->AlCurar.AddListener([refLuz] {
        if (refLuz) refLuz->SetAlpha(0);
    });
    vida->AlLastimar.AddListener([refLuz] {
        if (refLuz) refLuz->SetAlpha(0.3f);
    });
    vida->AlLastimarFull.AddListener([refLuz] {
        if (refLuz) refLuz->SetAlpha(0.6f);
    });
    auto* felicitacion = capa->AddComponentWith<FelicitacionPorBonus>([&](FelicitacionPorBonus& f) {
        f.gameplay = gameplay;
        f.capa = capa;
    });
    // A hidden first label is made during the build. The first rise in tier destroys it and makes
    // its own, like any later one.
    felicitacion->actual = felicitacion->Nueva(false);

    // The results' gold and gem flights.
    CrearMonedasFX();
}

}  // namespace game
