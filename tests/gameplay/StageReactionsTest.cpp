/*
 * Checks the scenery and interface pieces that react to the game: tube lights, the shield bubble,
 * combo and life listeners, particle groups, the stage shader and a few small widgets. The
 * StageTest cases build a full gameplay scene and mostly raise its events by hand, while the
 * StageWidgets cases need just a bare harness. Components generally get one frame to start before
 * they are driven, since an event raised earlier could find no listener. Quality is a static
 * setting, so tests that change it put it back to Low.
 */
#include <gtest/gtest.h>

#include "gameplay/ActivadorDeParticulas.h"
#include "gameplay/ControlAnimPorCombo.h"
#include "gameplay/EventoPorVida.h"
#include "gameplay/GameplayFixture.h"
#include "gameplay/NoteHit.h"
#include "gameplay/ShieldMeshReference.h"
#include "gameplay/TextCongrats.h"
#include "gameplay/TubosAnimatorController.h"
#include "gameplay/VelmarinoMaterialManager.h"
#include "gameplay/Vortaku_VFX.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "services/QualityManager.h"
#include "support/Harness.h"

namespace gameplaytest {
namespace {

using platform::Animator;
using platform::Color;
using platform::GameObject;
using platform::Ref;

// The animator rests in "Quieto", and no transition leads to "Salto". It is reached when code
// plays it by name or when a test adds a transition of its own, so being in "Salto" proves the
// component acted.
std::shared_ptr<platform::AnimatorController> UnEstado() {
    auto c = std::make_shared<platform::AnimatorController>();
    c->AddParameter("valor", platform::AnimatorParameterType::Float);
    c->AddParameter("note_perfecto", platform::AnimatorParameterType::Trigger);
    c->AddState("Quieto", 1, true);
    c->AddState("Salto", 1);
    return c;
}

class StageTest : public GameplayTest {};

TEST_F(StageTest, TubePairsLightOneAfterAnotherAndFreezeOnPauseOnlyOnceAllAreOn) {
    Build({});
    std::vector<Ref<Animator>> der, izq;
    for (int i = 0; i < 4; ++i) {
        for (auto* lado : {&der, &izq}) {
            auto* a = GameObject::Create("Tubo")->AddComponent<Animator>();
            // Tubes start switched off, so an enabled animator means that the sequence has reached
            // its pair.
            a->SetEnabled(false);
            lado->emplace_back(a);
        }
    }
    GameObject::Create("Tubos")->AddComponentWith<TubosAnimatorController>([&](TubosAnimatorController& t) {
        t.rightAnimators = der;
        t.leftAnimators = izq;
    });
    Frames(1);
    EXPECT_TRUE(der[0]->enabled() && izq[0]->enabled());
    EXPECT_FALSE(der[1]->enabled());
    // Together with the frame above this comes to about 3.87 s, just short of the fourth pair's
    // 3.9 s. The six frames further down carry the clock to about 3.97 s, just past it.
    runner->RunFrames(static_cast<int>(3.85 * 60));
    EXPECT_TRUE(der[2]->enabled());
    EXPECT_FALSE(der[3]->enabled()) << "the fourth pair waits 3.9 s";
    // The pause event is raised directly and has no listener here yet, so the lit tubes stay on
    // and the sequence goes on to its last pair.
    gp->AlPausar.Invoke();
    EXPECT_TRUE(der[0]->enabled()) << "a pause before the last pair leaves the tubes running";
    Frames(6);
    EXPECT_TRUE(der[3]->enabled() && izq[3]->enabled());
    // Even with all the pairs lit, the routine has one more wait before it listens for pause,
    // resume and win. Eighty frames, about 1.33 s, cover it; a pause raised sooner would go
    // unheard.
    Frames(80);  // the routine subscribes after the last pair's wait
    gp->AlPausar.Invoke();
    for (auto& a : der) EXPECT_FALSE(a->enabled());
    gp->AlReanudar.Invoke();
    for (auto& a : izq) EXPECT_TRUE(a->enabled());
    // Winning switches the tubes off as a pause does, here from the running state that the resume
    // has just restored.
    gp->AlGanar.Invoke();
    EXPECT_FALSE(izq[1]->enabled());
}

TEST_F(StageTest, TheShieldBubbleTakesTheColourOfTheShieldsLeftAndHidesAfterTheLast) {
    Build({}, {.shields = 3});
    shieldStock->EquipShield();
    // The expected colours below depend on starting from exactly three shields, so the test stops
    // here if that is not so.
    ASSERT_EQ(shieldStock->Equipados(), 3);
    const std::vector<Color> colores{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    auto* particulas = GameObject::Create("Chispas")->AddComponent<platform::ParticleSystem>();
    auto* anim = GameObject::Create("AnimBurbuja")->AddComponent<Animator>();
    auto material = std::make_shared<platform::Material>("burbuja");
    auto* burbuja = GameObject::Create("Burbuja")->AddComponentWith<ShieldMeshReference>([&](ShieldMeshReference& s) {
        s.damageParticles = particulas;
        s.mesh = material;
        s.anim = anim;
        s.color = colores;
    });
    burbuja->OnActive();
    // The bubble's colour is entry "shields left minus one": three left gives colores[2], two give
    // colores[1] and one gives colores[0].
    EXPECT_EQ(material->GetColor("_fresnelColor"), colores[2]);
    EXPECT_FLOAT_EQ(material->GetFloat("_patternSpeed"), 0.2f);

    struct Golpe {
        Color particulas;
        Color burbuja;
    };
    for (Golpe g : {Golpe{colores[0], colores[1]}, Golpe{colores[1], colores[0]}}) {
        // The stock is reduced before the bubble is told, because the bubble picks its colours
        // from the number of shields left after the hit.
        shieldStock->DamageShield();
        burbuja->OnGetDamage();
        EXPECT_EQ(particulas->startColor, g.particulas);
        EXPECT_EQ(material->GetColor("_fresnelColor"), g.burbuja);
        // A hit freezes the pattern and the animator at once. Both come back after roughly half a
        // second, which 31 frames at 60 a second just exceed.
        EXPECT_FLOAT_EQ(material->GetFloat("_patternSpeed"), 0);
        EXPECT_FALSE(anim->enabled());
        Frames(31);
        EXPECT_FLOAT_EQ(material->GetFloat("_patternSpeed"), 0.2f);
        EXPECT_TRUE(anim->enabled());
    }
    shieldStock->DamageShield();
    burbuja->OnGetDamage();
    EXPECT_EQ(particulas->startColor, colores[0]);
    // No shields are left, so there is no list entry for the bubble and it turns black. It stays
    // visible through the same half second and hides when that is over, instead of starting to
    // move again.
    EXPECT_EQ(material->GetColor("_fresnelColor"), Color::Black());
    EXPECT_TRUE(burbuja->gameObject()->activeSelf());
    Frames(31);
    EXPECT_FALSE(burbuja->gameObject()->activeSelf());
    // A further hit reads no colour past the list.
    burbuja->OnGetDamage();
}

TEST_F(StageTest, TheComboDrivesTheAnimatorFloatAndRaisesUpAndLossEvents) {
    Build({});
    auto* go = GameObject::Create("Combo");
    go->AddComponent<Animator>()->SetController(UnEstado());
    auto* c = go->AddComponentWith<ControlAnimPorCombo>([](ControlAnimPorCombo& x) {
        x.floatValorCombo = "valor";
        x.animEjecutada = "Salto";
    });
    int subidas = 0, perdidas = 0;
    c->AlSubir.AddListener([&] { ++subidas; });
    c->AlPerder.AddListener([&] { ++perdidas; });
    Frames(1);
    struct Paso {
        int combo, subidas, perdidas;
        float valor;
    };
    // The last combo is preset to 10 so that the first step, 11, counts as a rise.
    c->ultimoCombo = 10;
    // The animator value is the combo divided by 30 and is not capped at 1: 60 gives 2. A repeated
    // 11 raises no event, the drop to 0 raises one loss, and climbing from 0 to 60 in one step
    // counts as a single rise.
    for (Paso p : {Paso{11, 1, 0, 11 / 30.f}, Paso{11, 1, 0, 11 / 30.f}, Paso{0, 1, 1, 0}, Paso{60, 2, 1, 2}}) {
        score->AlVariarCombo.Invoke(p.combo);
        EXPECT_EQ(subidas, p.subidas);
        EXPECT_EQ(perdidas, p.perdidas);
        EXPECT_FLOAT_EQ(go->GetComponent<Animator>()->GetFloat("valor"), p.valor);
    }
    // The state is checked with no frame in between, so the component has to switch the animator
    // straight away.
    c->EjecutarAnimacion();
    EXPECT_TRUE(go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().IsName("Salto"));
    platform::Destroy(go);
    Frames(1);
    // The score outlives the component. Raising its event after the destruction has gone through
    // shows that the listener was removed and no call reaches a dead object.
    EXPECT_NO_THROW(score->AlVariarCombo.Invoke(3));
}

TEST_F(StageTest, LifeChangesRaiseHealHurtAndHurtFullAgainstTheWrongTapDamage) {
    Build({});  // a wrong tap costs 50 here
    auto* e = GameObject::Create("Vida")->AddComponent<EventoPorVida>();
    std::vector<std::string> oidos;
    e->AlCurar.AddListener([&] { oidos.push_back("curar"); });
    e->AlLastimar.AddListener([&] { oidos.push_back("lastimar"); });
    e->AlLastimarFull.AddListener([&] { oidos.push_back("full"); });
    Frames(1);
    // The first frame is when the component picks up the starting life, the value the first change
    // is measured against.
    EXPECT_EQ(e->ultimaVida, 1000);
    // The steps are -10, -50, -60, +20 and 0. A loss equal to the wrong-tap cost of 50 is still an
    // ordinary hurt and one above it is a full hurt; an unchanged value counts as a heal.
    for (int v : {990, 940, 880, 900, 900}) score->AlVariarVida.Invoke(v);
    EXPECT_EQ(oidos, (std::vector<std::string>{"lastimar", "lastimar", "full", "curar", "curar"}));
}

TEST_F(StageTest, TheHudAuraPlaysAndStopsItsParticleGroupAboveLowQuality) {
    Build({});
    // The object begins inactive, so finding it active later shows that the interface switched it
    // on.
    auto* go = GameObject::Create("AuraX2", nullptr, false);
    auto* aura = go->AddComponent<ActivadorDeParticulas>();
    auto* p = GameObject::Create("Chispas", go)->AddComponent<platform::ParticleSystem>();
    aura->particulas = {p};
    ui->efectoBonus2 = go;
    QualityManager::currentSettings = GraphicsQuality::Low;
    // At Low the same call leaves the particles still. Raising the quality has no effect by
    // itself, so the call is made again below.
    ui->InvocarVortaku(2);
    EXPECT_FALSE(p->isPlaying());
    QualityManager::currentSettings = GraphicsQuality::High;
    ui->InvocarVortaku(2);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(p->isPlaying());
    // Moving to level 3 has to end the level 2 aura, both its object and its particles.
    ui->InvocarVortaku(3);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(p->isPlaying());
    QualityManager::currentSettings = GraphicsQuality::Low;
}

TEST(StageWidgets, TheStageShaderFollowsTheQualityAtOnce) {
    testsupport::Harness h;
    auto* q = GameObject::Create("Calidad")->AddComponent<QualityManager>();
    auto material = std::make_shared<platform::Material>("escenario");
    GameObject::Create("Escenario")->AddComponentWith<VelmarinoMaterialManager>([&](VelmarinoMaterialManager& v) {
        v.shaderLowSpecs = "bajo";
        v.shaderHighSpecs = "alto";
        v.mesh = material;
    });
    // This frame lets the material manager start listening. From then on no frames run, so each
    // quality change has to reach the material inside the call.
    h.Frames(1);
    q->SetGraphicsSettings(GraphicsQuality::Medium);
    // Medium shares the low shader and its slower speed of 0.05; High switches to the other shader
    // at 0.25.
    EXPECT_EQ(material->shader, "bajo");
    EXPECT_FLOAT_EQ(material->GetFloat("_speed"), 0.05f);
    q->SetGraphicsSettings(GraphicsQuality::High);
    EXPECT_EQ(material->shader, "alto");
    EXPECT_FLOAT_EQ(material->GetFloat("_speed"), 0.25f);
    QualityManager::currentSettings = GraphicsQuality::Low;
}

TEST(StageWidgets, AParticleGroupPlaysWithItsObjectAndStopsWithIt) {
    testsupport::Harness h;
    auto* go = GameObject::Create("Aura", nullptr, false);
    auto* a = go->AddComponent<ActivadorDeParticulas>();
    auto* p = GameObject::Create("Chispas", go)->AddComponent<platform::ParticleSystem>();
    // The null entry stands for an unfilled slot in the group: starting and stopping have to pass
    // over it and still reach the real system.
    a->particulas = {p, nullptr};
    a->ActivarParticulas();
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(p->isPlaying());
    h.Frames(10);
    EXPECT_GT(p->particleCount(), 0);
    a->DesactivarParticulas();
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(p->isPlaying());
}

TEST(StageWidgets, SmallWidgetsFollowFadeTriggerAndSetAlpha) {
    testsupport::Harness h;
    auto* objetivo = GameObject::Create("Objetivo");
    auto* seguidor = GameObject::Create("Vortaku");
    seguidor->transform().localPosition = {0, 2, 0};
    seguidor->AddComponent<Vortaku_VFX>()->target = objetivo;
    objetivo->transform().localPosition = {3, 9, -4};
    h.Frames(1);
    // The follower takes x and z from its target and keeps its own height: a target at {3, 9, -4}
    // moves it to {3, 2, -4}.
    EXPECT_EQ(seguidor->transform().position(), (platform::Vector3{3, 2, -4}));

    auto* nota = GameObject::Create("Nota");
    auto* anim = nota->AddComponent<Animator>();
    auto controlador = UnEstado();
    // The word given to Animate is joined to "note_", so "perfecto" sets the trigger
    // "note_perfecto". Without this transition the trigger would lead nowhere, and the animator
    // needs the following frame to act on it.
    controlador->AddTransition("", "Salto").If("note_perfecto");
    anim->SetController(controlador);
    nota->AddComponent<NoteHit>()->noteAnim = anim;
    h.Frames(1);
    nota->GetComponent<NoteHit>()->Animate("perfecto");
    h.Frames(1);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Salto"));

    auto* cartel = GameObject::Create("Congrats");
    auto* texto = cartel->AddComponent<platform::Text>();
    // A low starting alpha shows that SetText makes the text opaque again. The limit is 0.9 and
    // not 1 because the fade may already have begun in the frame that follows.
    texto->color.a = 0.3f;
    cartel->AddComponent<TextCongrats>()->textMsg = texto;
    cartel->GetComponent<TextCongrats>()->SetText("Bravo");
    h.Frames(1);
    EXPECT_EQ(texto->text, "Bravo");
    EXPECT_GT(texto->color.a, 0.9f);
    // Slightly more than a second, by which time the sign has risen 30 units, faded out fully and
    // switched its own object off.
    h.Seconds(1.1);
    EXPECT_NEAR(cartel->transform().localPosition.y, 30, 1e-3);
    EXPECT_FLOAT_EQ(texto->color.a, 0);
    EXPECT_FALSE(cartel->activeSelf());

    auto* luz = GameObject::Create("Luz");
    auto* a = luz->AddComponent<platform::Image>();
    a->color = {1, 0, 0, 1};
    // The child is created inactive, so the new alpha has to reach graphics on hidden children
    // too. Red and green stay as they were; just the fourth component changes.
    auto* b = GameObject::Create("Hija", luz, false)->AddComponent<platform::Image>();
    b->color = {0, 1, 0, 1};
    luz->AddComponent<UILight>()->SetAlpha(0.25f);
    EXPECT_EQ(a->color, (Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(b->color, (Color{0, 1, 0, 0.25f}));
}

}  // namespace
}  // namespace gameplaytest
