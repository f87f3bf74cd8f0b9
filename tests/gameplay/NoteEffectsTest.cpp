/*
 * Plays hits, wrong taps, held notes and lost notes through a built gameplay scene and checks what
 * the player gets back: particle counts and places, label text and colour, and haptic calls. The
 * scene tests call Montar first, because it builds the game, wires the effect components to four
 * particle systems and runs the frame that starts them; input or a directly raised event then
 * drives them. The later tests skip the game and drive the particle wrapper directly under a bare
 * harness. Quality, language, the haptics device and the random seed are global, so the fixture
 * sets them before each scene test.
 */
#include <gtest/gtest.h>

#include <set>

#include "gameplay/ControladorParticulasPorNotas.h"
#include "gameplay/EfectosParticulasNotas.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/OnCompleteAnimHit.h"
#include "gameplay/UIEfectosPrecisionNota.h"
#include "gameplay/GameplayFixture.h"
#include "platform/anim/AnimatorController.h"
#include "platform/hosted/Haptics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "services/LanguageManager.h"
#include "services/QualityManager.h"
#include "services/TzVibrationManager.h"
#include "support/Harness.h"

namespace gameplaytest {
namespace {

using platform::Color;
using platform::HapticKind;
using platform::ParticleBurst;
using platform::ParticleSystem;
using platform::Vector3;

// These are written into entries 0, 1 and 3 of valorDePrecisions by Montar. They differ from one
// another, so a colour read back from an effect tells which grade it was given.
constexpr Color kPerfecto{1, 0.8f, 0, 1}, kBien{0, 1, 0, 1}, kMiss{1, 0, 0, 1};

// A system whose particles stay put and live long, so counts and places can be read.
ParticleSystem* Sistema(const std::string& name, int cuenta, float rate = 30) {
    // The settings are applied in the callback while the component is being added. World space
    // matters because one system serves several places: moving its shape for a later emission must
    // not drag along particles already emitted.
    return platform::GameObject::Create(name)->AddComponentWith<ParticleSystem>([&](ParticleSystem& p) {
        p.simulationSpace = platform::ParticleSystemSimulationSpace::World;
        p.startSpeed = 0;
        p.startLifetime = 100;
        p.maxParticles = 10000;
        p.emission.rateOverTime = rate;
        // With cuenta 0 the system has no burst at all, so whatever it shows must have come from
        // emission by time. Otherwise one burst at time 0 gives exactly cuenta particles.
        if (cuenta > 0) p.emission.bursts = {ParticleBurst{0, {static_cast<float>(cuenta), 0, 0}, 1, 0.01f, 1}};
        p.shape.shapeType = platform::ParticleSystemShapeType::Circle;
        // A zero radius puts particles on the shape's own position instead of scattering them
        // around it. A wrapper built with a radius of its own replaces this value.
        p.shape.radius = 0;
    });
}

class NoteEffectsTest : public GameplayTest {
public:
    // A fixed seed makes emission repeatable. Medium is chosen because the per-grade effect is
    // absent at Low, and the two translations are the keys whose labels the tests read.
    void SetUp() override {
        ParticleSystem::SeedRandom(3);
        QualityManager::currentSettings = GraphicsQuality::Medium;
        platform::Haptics::Install(&device);
        LanguageManager::dicTranslation = {{"Perfecto", {{"en", "Perfect!"}}}, {"Miss", {{"en", "Missed"}}}};
        LanguageManager::currentLang = "en";
    }
    void TearDown() override {
        // The haptics pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away; quality returns to Low because the setting is static and would carry
        // over into later tests.
        platform::Haptics::Install(nullptr);
        QualityManager::currentSettings = GraphicsQuality::Low;
        GameplayTest::TearDown();
    }

    void Montar(const std::vector<NotaDef>& chart, SceneOptions opt = {}) {
        // The vibration manager is created through the services hook, during Build, so that its
        // instance exists when VibrationOn is called just below. This replaces any services hook
        // the caller passed in.
        opt.services = [] { platform::GameObject::Create("Haptics")->AddComponent<TzVibrationManager>(); };
        Build(chart, opt);
        TzVibrationManager::Instance()->VibrationOn(true);
        rules->valorDePrecisions[0].colorDePrecision = kPerfecto;
        rules->valorDePrecisions[1].colorDePrecision = kBien;
        rules->valorDePrecisions[3].colorDePrecision = kMiss;
        renderer = platform::GameObject::Create("Autopista")->AddComponent<GameRielesRenderer>();
        director->AddTimeControlTarget(renderer);
        gp->gameRielesRenderer = renderer;
        // The burst sizes 6, 0, 4 and 3 all differ, so a particle count shows which system fired
        // and how often: 12 in tocada means two hit bursts.
        tocada = Sistema("Tocada", 6);
        cola = Sistema("Cola", 0);
        perdida = Sistema("Perdida", 4);
        perfecto = Sistema("Perfecto", 3);
        efectos = platform::GameObject::Create("Efectos")->AddComponentWith<EfectosParticulasNotas>(
            [&](EfectosParticulasNotas& e) {
                e.gameRielesRenderer = renderer;
                e.efectosNotaTocada = tocada;
                e.efectosColaDeLarga = cola;
                e.efectosNotaPerdida = perdida;
                // Entries follow the order of the grades, so only a hit of grade 0 has an extra
                // effect here; the null entries stand for grades without one.
                e.efectosSegunPrecision = {perfecto, nullptr, nullptr};
            });

        auto* capa = platform::GameObject::Create("Etiquetas");
        platform::RectTransform::Of(capa)->Stretch();
        capa->AddComponent<platform::Canvas>();
        auto* modelo = platform::GameObject::Create("Etiqueta", capa);
        platform::RectTransform::Of(modelo)->sizeDelta = {100, 20};
        auto* texto = modelo->AddComponent<platform::Text>();
        auto anim = std::make_shared<platform::AnimatorController>();
        // The label's life is the 0.5 s "hit" state. When it ends the animator moves to "fin", and
        // OnCompleteAnimHit, which watches "hit", lets the label go back to the pool.
        anim->AddState("hit", 0.5f);
        anim->AddState("fin", 1, true);
        anim->AddTransition("hit", "fin").ExitTime(1);
        modelo->AddComponent<platform::Animator>()->SetController(anim);
        modelo->AddComponent<OnCompleteAnimHit>()->estado = "hit";
        etiquetas = capa->AddComponentWith<UIEfectosPrecisionNota>([&](UIEfectosPrecisionNota& u) { u.template_ = texto; });
        // One frame lets the new components start and subscribe before a test raises events. The
        // haptic record is emptied afterwards so that tests count just their own vibrations.
        Frames(1);
        device.played.clear();
    }

    // Progress 1 is the point where a note meets the hit line, so transforming the origin with
    // that matrix gives the world position expected of an effect on the rail.
    Vector3 HitLine(int rail) const { return renderer->Transform3DNota(1.0f, rail).MultiplyPoint3x4({0, 0, 0}); }
    std::vector<platform::Text*> EtiquetasVisibles() const {
        std::vector<platform::Text*> out;
        // The pool keeps its labels and switches their objects on and off, so an active object is
        // what marks a label as showing.
        for (const auto& t : etiquetas->textsUI)
            if (t.Get() && t.Get()->gameObject()->activeSelf()) out.push_back(t.Get());
        return out;
    }
    static void ExpectAt(Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }

    platform::RecordingHaptics device;
    GameRielesRenderer* renderer = nullptr;
    ParticleSystem *tocada = nullptr, *cola = nullptr, *perdida = nullptr, *perfecto = nullptr;
    EfectosParticulasNotas* efectos = nullptr;
    UIEfectosPrecisionNota* etiquetas = nullptr;
};

TEST_F(NoteEffectsTest, AHitBurstsOnItsRailInTheGradeColourWithTheGradeEffectUnlessQualityIsLow) {
    struct Caso {
        GraphicsQuality calidad;
        int extra;
    };
    for (Caso c : {Caso{GraphicsQuality::Medium, 3}, Caso{GraphicsQuality::Low, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.calidad));
        Montar({{2, 2.0}});
        // Quality changes after the scene is built and before the tap, so the effect has to look
        // at it when the hit arrives. At Low the hit burst, label and vibration remain and just
        // the three grade particles drop out.
        QualityManager::currentSettings = c.calidad;
        RunTo(2.0);
        TapKey(KeyOfRail(2));
        ASSERT_EQ(Nota(0).tipoDePrecision, &rules->valorDePrecisions[0]);
        EXPECT_EQ(tocada->particleCount(), 6);
        EXPECT_EQ(tocada->startColor, kPerfecto);
        ExpectAt(tocada->shape.position, HitLine(2));
        EXPECT_EQ(perfecto->particleCount(), c.extra);
        EXPECT_EQ(perdida->particleCount(), 0);
        EXPECT_EQ(device.played, std::vector<HapticKind>{HapticKind::Selection});
        ASSERT_EQ(EtiquetasVisibles().size(), 1u);
        EXPECT_EQ(EtiquetasVisibles()[0]->text, "Perfect!");
        EXPECT_EQ(EtiquetasVisibles()[0]->color, kPerfecto);
        // The fixture is cycled by hand so that the second case starts from a fresh scene with
        // empty particle systems. The last SetUp leaves a state that the framework's own TearDown
        // can take down.
        TearDown();
        SetUp();
    }
}

TEST_F(NoteEffectsTest, AWrongTapShowsTheHitEffectInTheMissColourAndTheMissEffectTogether) {
    // With an empty chart there is no note to match, so the tap can only count as a wrong one.
    Montar({});
    RunTo(1.0);
    TapKey(KeyOfRail(2));
    EXPECT_EQ(tocada->particleCount(), 6);
    EXPECT_EQ(tocada->startColor, kMiss);
    EXPECT_EQ(perdida->particleCount(), 4);
    ExpectAt(tocada->shape.position, HitLine(2));
    ExpectAt(perdida->shape.position, HitLine(2));
    EXPECT_EQ(device.played, std::vector<HapticKind>{HapticKind::MediumImpact});
    EXPECT_TRUE(EtiquetasVisibles().empty()) << "a wrong tap has no label";

    Frames(20);  // past the haptic cooldown
    // Rail -1 names no rail. The counts must stay at 6 and 4 and the vibrations at one; having
    // waited out the cooldown, a missing vibration cannot be put down to it.
    gp->AlFallarNota.Invoke(-1);
    Frames(1);
    EXPECT_EQ(tocada->particleCount(), 6);
    EXPECT_EQ(perdida->particleCount(), 4);
    EXPECT_EQ(device.played.size(), 1u);
}

TEST_F(NoteEffectsTest, AHeldLongNoteStreamsFromItsSecondFrameAndIsLabelledOnlyAtItsCompletion) {
    Montar({{1, 2.0, 1.0}});
    RunTo(2.0);
    // The key goes down and is never lifted, so the note that runs from 2.0 to 3.0 s is held to
    // its end.
    feed.KeyDown(KeyOfRail(1));
    Frames(1);
    EXPECT_EQ(tocada->particleCount(), 6) << "the start bursts";
    EXPECT_TRUE(EtiquetasVisibles().empty()) << "no label at the start";
    EXPECT_EQ(cola->particleCount(), 0);
    EXPECT_EQ(cola->particleCount(), 0) << "nothing on the first frame of the hold";
    Frames(1);
    // The default rate of 30 a second is half a particle in a 1/60 s frame. A partial share is
    // rounded up, so the held stream still gives one particle rather than none.
    EXPECT_EQ(cola->particleCount(), 1);
    EXPECT_EQ(cola->startColor, kPerfecto);
    ExpectAt(cola->shape.position, HitLine(1));
    RunTo(3.2);
    EXPECT_EQ(EtiquetasVisibles().size(), 1u);
    // Six from the start of the hold and six from its completion. The particles live for 100 s, so
    // none of the first burst has died by now.
    EXPECT_EQ(tocada->particleCount(), 12) << "the completion bursts again";
}

TEST_F(NoteEffectsTest, ALongNoteReleasedEarlyBurstsAtItsHeadThenStreamsAtTheLateEdgeUntilItsEnd) {
    Montar({{1, 2.0, 2.0}});
    RunTo(2.0);
    feed.KeyDown(KeyOfRail(1));
    // The note lasts from 2.0 to 4.0 s, so letting go at 2.5 s leaves 1.5 s of it still to run
    // past the rail.
    RunTo(2.5);
    feed.KeyUp(KeyOfRail(1));
    Frames(1);
    ASSERT_TRUE(Nota(0).bloqueada);
    ASSERT_EQ(EtiquetasVisibles().size(), 1u);
    EXPECT_EQ(EtiquetasVisibles()[0]->text, "Missed");
    EXPECT_EQ(EtiquetasVisibles()[0]->color, kMiss);
    ASSERT_GE(perdida->particleCount(), 4);
    // Particles are kept in order of emission: the first belongs to the burst of 4 at the head,
    // the last to the stream that has just begun at the late edge.
    const float headZ = perdida->particles()[0].position.z;
    const float lateZ = perdida->particles().back().position.z;
    EXPECT_LT(lateZ, headZ) << "the late edge lies short of the hit line";
    RunTo(3.9);
    int antes = perdida->particleCount();
    // From 2.5 to 3.9 s is about 84 frames, well over the 60 asked for on top of the head burst of
    // 4.
    EXPECT_GT(antes, 4 + 60) << "one particle a frame while the note runs";
    RunTo(4.3);
    int despues = perdida->particleCount();
    // Six frames remain between 3.9 s and the note's end at 4.0, so about six more particles are
    // due. The range of 4 to 12 leaves room for a few frames either way.
    EXPECT_GE(despues - antes, 4);
    EXPECT_LE(despues - antes, 4 + 8);
    // Starting at 4 skips the head burst. The rest must share one z: the stream stays at the late
    // edge while the note moves through it.
    for (size_t i = 4; i < perdida->particles().size(); ++i) EXPECT_NEAR(perdida->particles()[i].position.z, lateZ, 1e-4);
    RunTo(4.6);
    EXPECT_EQ(perdida->particleCount(), despues) << "the routine ended with the note";
}

TEST_F(NoteEffectsTest, ALongNoteDeletedInTheEditorSparklesAlongItsLengthAtOnceWithoutALabel) {
    Montar({});
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Editando;
    {
        // The note is owned by this block and destroyed at its end, before the next frame runs. An
        // effect that kept the pointer for a later frame would read freed memory.
        auto nota = std::make_unique<LevelData::Nota>();
        nota->posicion = 1;
        nota->segundo = Now() + 1.0;
        nota->duracion = 1.0;
        gp->AlPerderNota.Invoke(nota.get());
    }  // gone right after its event, as a deleted note is
    Frames(1);
    // The burst gives 4 and the one-second length gives 10 more, all in a single frame. Ten
    // different z values show they are spread along the note, and ten further frames add nothing.
    ASSERT_EQ(perdida->particleCount(), 4 + 10);
    std::set<float> zs;
    for (size_t i = 4; i < perdida->particles().size(); ++i) zs.insert(perdida->particles()[i].position.z);
    EXPECT_EQ(zs.size(), 10u);
    Frames(10);
    EXPECT_EQ(perdida->particleCount(), 14);
    EXPECT_TRUE(EtiquetasVisibles().empty());
}

TEST_F(NoteEffectsTest, LabelsComeFromThePoolWhichGrowsOnlyWhenEveryLabelIsBusy) {
    Montar({});
    ASSERT_EQ(etiquetas->textsUI.size(), 10u);
    LevelData::Nota nota;
    nota.posicion = 3;
    nota.tipoDePrecision = &rules->valorDePrecisions[1];
    // All eleven calls come within one frame, so no label can have finished in between. Ten use up
    // the pool and the eleventh forces a new one.
    for (int i = 0; i < 11; ++i) etiquetas->AlTocarNota(&nota);
    EXPECT_EQ(etiquetas->textsUI.size(), 11u);
    EXPECT_EQ(EtiquetasVisibles().size(), 11u);
    // The label sits on the interface, the button in the world, so the button is projected through
    // the camera before the two are compared, to within half a pixel.
    platform::Vector3 boton = camera->WorldToScreenPoint(gp->BotonEnMundo(3));
    platform::Vector2 en = platform::RectTransform::Of(EtiquetasVisibles()[0]->gameObject())->ScreenPosition();
    EXPECT_NEAR(en.x, boton.x, 0.5);
    EXPECT_NEAR(en.y, boton.y, 0.5);

    Frames(40);  // the labels' animation ends and hands them back
    EXPECT_TRUE(EtiquetasVisibles().empty());
    etiquetas->AlTocarNota(&nota);
    // The pool keeps its grown size of 11: the new label reuses a free one instead of adding a
    // twelfth.
    EXPECT_EQ(etiquetas->textsUI.size(), 11u);
    EXPECT_EQ(EtiquetasVisibles().size(), 1u);

    LevelData::Nota larga;
    larga.duracion = 1;
    larga.tipoDePrecision = &rules->valorDePrecisions[0];
    etiquetas->AlTocarNota(&larga);
    // The one visible label is still that of the short note just before; no frame has run since,
    // so it cannot have expired.
    EXPECT_EQ(EtiquetasVisibles().size(), 1u) << "a long note's start has no label";
}

TEST_F(NoteEffectsTest, WithoutAHitEffectNothingFiresForHitsOrWrongTaps) {
    Montar({{2, 2.0}});
    // The reference is cleared after Montar has already started the component, so its absence has
    // to be noticed when an event arrives. The first tap is a proper hit on rail 2, the second a
    // wrong one on rail 0.
    efectos->efectosNotaTocada = nullptr;
    RunTo(2.0);
    TapKey(KeyOfRail(2));
    TapKey(KeyOfRail(0));
    EXPECT_EQ(perfecto->particleCount(), 0);
    EXPECT_EQ(perdida->particleCount(), 0);
    EXPECT_TRUE(device.played.empty());
}

// ---- the wrapper alone ----

class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override { ParticleSystem::SeedRandom(11); }
    ParticleSystem* Con(std::vector<ParticleBurst> bursts, float rate = 90) {
        // The system is made without a burst and then given the caller's list, so a test can
        // choose start time, repeats and probability. The cone shape is what brings the wrapper's
        // extra rotation into play.
        ParticleSystem* p = Sistema("Sistema", 0, rate);
        p->emission.bursts = std::move(bursts);
        p->shape.shapeType = platform::ParticleSystemShapeType::Cone;
        return p;
    }
    testsupport::Harness h;
};

TEST_F(WrapperTest, BurstCountsRoundHalfToEvenAndLongNotesScaleThemDown) {
    struct Caso {
        float count;
        int normal, cola;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For long notes the count is
    // first multiplied by 0.5 and floored, so 2.5, 3.5 and 5 become 1, 1 and 2.
    for (Caso c : {Caso{2.5f, 2, 1}, Caso{3.5f, 4, 1}, Caso{5, 5, 2}}) {
        SCOPED_TRACE(c.count);
        ParticleSystem* p = Con({ParticleBurst{0, {c.count, c.count, c.count}, 1, 0.01f, 1}});
        ControladorParticulasPorNotas w(p, 0.5f, 0.3f);
        EXPECT_EQ(w.burstsLarga[0].count.constantMax, std::floor(c.count * 0.5f));
        w.EmitirPorBurst({1, 2, 3}, {0, 0, 0}, {1, 1, 1}, LevelData::TipoDeNota::Simple);
        EXPECT_EQ(p->particleCount(), c.normal);
        // Without this the second count would include the particles of the first emission.
        p->Clear();
        w.EmitirPorBurst({1, 2, 3}, {0, 0, 0}, {1, 1, 1}, LevelData::TipoDeNota::ColaDeLarga);
        EXPECT_EQ(p->particleCount(), c.cola);
    }
}

TEST_F(WrapperTest, SetUpTakesTheRadiusStopsLoopingAndPosesAConeUpright) {
    ParticleSystem* p = Con({ParticleBurst{0, {1, 0, 0}, 1, 0.01f, 1}});
    ControladorParticulasPorNotas w(p, 0.5f, 0.3f);
    EXPECT_FLOAT_EQ(p->shape.radius, 0.3f);
    EXPECT_FALSE(p->loop);
    ASSERT_TRUE(w.coroutineGen);
    EXPECT_NE(dynamic_cast<ControladorParticulasPorNotas::CosoParaQueTengaCoroutine*>(w.coroutineGen.Get()), nullptr);
    w.EmitirPorBurst({1, 2, 3}, {0, 10, 0}, {1, 1, 1}, LevelData::TipoDeNota::Simple);
    EXPECT_EQ(p->shape.position, (Vector3{1, 2, 3}));
    // A cone gets -90 degrees on x on top of the rotation passed in, so {0, 10, 0} ends up as
    // {-90, 10, 0}.
    EXPECT_EQ(p->shape.rotation, (Vector3{-90, 10, 0}));
    w.Color({0, 0, 1, 1});
    EXPECT_EQ(p->startColor, (Color{0, 0, 1, 1}));
}

TEST_F(WrapperTest, BurstsWaitTheirStartTimeAndFireWithTheirProbability) {
    // One particle, repeated 400 times with no interval, each with probability 0.5: about 200 are
    // expected, with a standard deviation of 10. The limits of 160 and 240 are four deviations
    // away.
    ParticleSystem* p = Con({ParticleBurst{0.5f, {1, 0, 0}, 400, 0, 0.5f}});
    ControladorParticulasPorNotas w(p);
    w.EmitirPorBurst({}, {}, {1, 1, 1}, LevelData::TipoDeNota::Simple);
    h.Seconds(0.4);
    // Zero also shows that the system does not emit on its own: at 90 a second it would have about
    // 36 particles by now.
    EXPECT_EQ(p->particleCount(), 0);
    h.Seconds(0.2);
    EXPECT_GT(p->particleCount(), 160);
    EXPECT_LT(p->particleCount(), 240);
}

TEST_F(WrapperTest, EmissionByTimeGivesOneFramesShareRoundedUpAndHalfForAHeldStream) {
    ParticleSystem* p = Con({});
    ControladorParticulasPorNotas w(p, 0.5f);
    // The share is worked out from the length of a frame, so one is run first.
    h.Frames(1);
    w.EmitirPorTiempo({}, {}, {1, 1, 1}, LevelData::TipoDeNota::Simple);
    EXPECT_EQ(p->particleCount(), 2);  // 90 a second over 1/60 s: 1.5
    w.EmitirPorTiempo({}, {}, {1, 1, 1}, LevelData::TipoDeNota::ColaDeLarga);
    // The held stream takes half of 1.5, which is 0.75 and rounds up to 1, added to the 2 already
    // there.
    EXPECT_EQ(p->particleCount(), 3);
}

}  // namespace
}  // namespace gameplaytest
