// The note highway as a recording of its draws: the frame's draw list read back
// into rails, buttons, markers and notes.
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "GameplayFixture.h"
#include "gameplay/GameRielesRenderer.h"
#include "platform/render/Graphics.h"

namespace gameplaytest {
namespace {

using platform::DrawEntry;
using platform::DrawList;
using platform::Matrix4x4;
using platform::Vector3;

float Tx(const Matrix4x4& m) { return m.m[3][0]; }
float Ty(const Matrix4x4& m) { return m.m[3][1]; }
float Tz(const Matrix4x4& m) { return m.m[3][2]; }
float ScaleZ(const Matrix4x4& m) {
    return std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]);
}
bool Near(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-4f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a.m[c][r] - b.m[c][r]) > eps) return false;
    return true;
}

// One note as drawn: near cap, body, far cap.
struct NotaDibujada {
    const DrawEntry* cerca;
    const DrawEntry* cuerpo;
    const DrawEntry* lejos;
};

class HighwayTest : public GameplayTest {
public:
    void AddRenderer(std::function<void(GameRielesRenderer&)> extra = {}) {
        cap = std::make_shared<platform::Mesh>(platform::Mesh::NoteCap());
        body = std::make_shared<platform::Mesh>(platform::Mesh::NoteBody());
        nota = std::make_shared<platform::Material>("nota");
        nota->SetColor(platform::kBaseColor, {0.3f, 0.8f, 1, 1});
        riel = std::make_shared<platform::Material>("riel");
        punto = std::make_shared<platform::Material>("punto");
        auto* go = platform::GameObject::Create("Autopista");
        renderer = go->AddComponentWith<GameRielesRenderer>([&](GameRielesRenderer& r) {
            r.topeDeNota = cap;
            r.cuerpoDeNota = body;
            r.materialNota = nota;
            r.materialRiel = riel;
            r.materialPuntoCero = punto;
            r.spritePuntoCero = std::make_shared<Sprite>(Sprite::Quad("marcador"));
            if (extra) extra(r);
        });
        director->AddTimeControlTarget(renderer);
        gp->gameRielesRenderer = renderer;
    }

    // This frame's draws, split by what they show.
    struct Cuadro {
        std::vector<const DrawEntry*> rieles;    // per rail: button cap, rail cap, button body, rail body
        std::vector<const DrawEntry*> marcas;
        std::vector<NotaDibujada> notas;
    };
    Cuadro Leer(int rails = 4) const {
        Cuadro c;
        const auto& e = DrawList::LastFrame().entries();
        size_t i = 0;
        for (; i < e.size() && c.rieles.size() < static_cast<size_t>(4 * rails); ++i) c.rieles.push_back(&e[i]);
        for (; i < e.size() && e[i].material == "punto"; ++i) c.marcas.push_back(&e[i]);
        for (; i + 2 < e.size(); i += 3) c.notas.push_back({&e[i], &e[i + 1], &e[i + 2]});
        EXPECT_EQ(i, e.size()) << "notes come in threes";
        return c;
    }
    bool EsTope(const DrawEntry* e) const { return e->mesh == cap->Snapshot(); }
    bool EsCuerpo(const DrawEntry* e) const { return e->mesh == body->Snapshot(); }

    std::shared_ptr<platform::Mesh> cap, body;
    std::shared_ptr<platform::Material> nota, riel, punto;
    GameRielesRenderer* renderer = nullptr;
};

TEST_F(HighwayTest, RailLayoutFillsTheWidthExactly) {
    struct Case {
        int rails;
        float W;
    };
    for (Case c : {Case{4, 1.0f}, Case{4, 0.6f}, Case{6, 0.8f}, Case{1, 0.5f}}) {
        float w = GameRielesRenderer::AnchoDeRiel(c.W, 0.05f, c.rails);
        float g = GameRielesRenderer::EspacioEntreRieles(c.W, 0.05f);
        float left = GameRielesRenderer::XDeRiel(c.W, 0.05f, c.rails, 0) - w / 2;
        float right = GameRielesRenderer::XDeRiel(c.W, 0.05f, c.rails, c.rails - 1) + w / 2;
        EXPECT_NEAR(left, -c.W / 2, 1e-6f) << c.rails;
        EXPECT_NEAR(right, c.W / 2, 1e-6f) << c.rails;
        if (c.rails > 1) {
            EXPECT_NEAR(GameRielesRenderer::XDeRiel(c.W, 0.05f, c.rails, 1) - GameRielesRenderer::XDeRiel(c.W, 0.05f, c.rails, 0),
                        w + g, 1e-6f);
        }
    }
    EXPECT_NEAR(GameRielesRenderer::AnchoDeRiel(1, 0.05f, 4), 0.2125f, 1e-6f);
    const float centres[] = {-0.39375f, -0.13125f, 0.13125f, 0.39375f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(GameRielesRenderer::XDeRiel(1, 0.05f, 4, i), centres[i], 1e-6f);
}

TEST_F(HighwayTest, DrawsRailsButtonsAndMarkersInOrderOnTheHitLineFrame) {
    Build({});
    zero->transform().localPosition = {0, 0.5f, 2};
    gp->anchoTotal = 1.0f;
    AddRenderer();
    Frames(1);
    Cuadro c = Leer();
    ASSERT_EQ(c.rieles.size(), 16u);
    ASSERT_EQ(c.marcas.size(), 4u);
    EXPECT_TRUE(c.notas.empty());
    const float centres[] = {-0.39375f, -0.13125f, 0.13125f, 0.39375f};
    Matrix4x4 L = zero->transform().LocalToWorldMatrix();
    for (int i = 0; i < 4; ++i) {
        const DrawEntry* const* r = &c.rieles[static_cast<size_t>(4 * i)];
        auto local = [&](float z, Vector3 s) { return L * Matrix4x4::TRS({centres[i], 0, z}, {}, s); };
        EXPECT_TRUE(EsTope(r[0]) && r[0]->material == "nota");
        EXPECT_TRUE(Near(r[0]->matrix, local(0, {0.2125f, 0.1f, 0.2125f})));
        EXPECT_TRUE(EsTope(r[1]) && r[1]->material == "riel");
        EXPECT_TRUE(EsCuerpo(r[2]) && r[2]->material == "nota");
        EXPECT_TRUE(Near(r[2]->matrix, local(0, {0.2125f, 0.1f, 1})));  // button length
        EXPECT_TRUE(EsCuerpo(r[3]) && r[3]->material == "riel");
        EXPECT_TRUE(Near(r[3]->matrix, local(0, {0.2125f, 0.1f, 12})));  // the whole highway
        // The marker lies flat at the hit line, note-wide, with its sprite.
        const DrawEntry* m = c.marcas[static_cast<size_t>(i)];
        EXPECT_EQ(m->texture, "marcador");
        float wn = 0.2125f * 0.95f;
        EXPECT_TRUE(Near(m->matrix, local(1, {wn, 0.1f, wn}) *
                                        Matrix4x4::TRS({}, platform::Quaternion::Euler({90, 0, 0}), Vector3::One())));
    }
    // The marker mesh is built once, not every frame.
    auto marker = c.marcas[0]->mesh;
    Frames(3);
    EXPECT_EQ(Leer().marcas[0]->mesh, marker);

    // The far-end fade: depths of half and all of the highway in the camera's view.
    platform::Vector4 fade = platform::Shader::GetGlobalVector("_DepthFadeRieles");
    Matrix4x4 view = camera->worldToCameraMatrix();
    Vector3 P = zero->transform().position(), f = zero->transform().forward();
    EXPECT_NEAR(fade.x, view.MultiplyPoint3x4(P + f * 6).z, 1e-4f);
    EXPECT_NEAR(fade.y, view.MultiplyPoint3x4(P + f * 12).z, 1e-4f);
}

TEST_F(HighwayTest, PressedButtonIsShiftedAndTiltedUntilReleased) {
    Build({});
    AddRenderer();
    feed.KeyDown(KeyCode::S);
    Frames(1);
    Cuadro c = Leer();
    Matrix4x4 press = Matrix4x4::TRS({0, -0.1f, 0}, platform::Quaternion::Euler({5, 0, 0}), Vector3::One());
    Matrix4x4 L = zero->transform().LocalToWorldMatrix();
    // Rail 1's button cap and body go through the press pose; its rail does not.
    EXPECT_TRUE(Near(c.rieles[4]->matrix, L * press * L.Inverse() * c.rieles[5]->matrix));
    EXPECT_NEAR(Ty(c.rieles[4]->matrix), -0.1f, 1e-5f);
    EXPECT_NEAR(Ty(c.rieles[5]->matrix), 0, 1e-6f);
    EXPECT_NEAR(Ty(c.rieles[0]->matrix), 0, 1e-6f);  // rail 0 is not pressed
    feed.KeyUp(KeyCode::S);
    Frames(1);
    c = Leer();
    EXPECT_TRUE(Near(c.rieles[4]->matrix, c.rieles[5]->matrix));
}

TEST_F(HighwayTest, TapNoteDepthFollowsTheLookAhead) {
    // Default look-ahead 4.2 s: on the hit line now, at the far end 4.2 s ahead.
    Build({{2, 5.0}});
    AddRenderer();
    director->Pause();  // time moves only when set
    struct Case {
        double now;
        float z;
    };
    for (Case c : {Case{0.8, 12.0f}, Case{2.9, 6.5f}, Case{5.0, 1.0f}, Case{5.5, 1.0f - 11.0f * 0.5f / 4.2f}}) {
        gp->Tiempo(c.now);
        Frames(1);
        Cuadro d = Leer();
        ASSERT_EQ(d.notas.size(), 1u) << c.now;
        EXPECT_NEAR(Tz(d.notas[0].cerca->matrix), c.z, 1e-4f) << c.now;
        EXPECT_NEAR(Tz(d.notas[0].lejos->matrix), c.z, 1e-4f);  // a tap is two caps back to back
        EXPECT_NEAR(ScaleZ(d.notas[0].cuerpo->matrix), 0, 1e-6f);
        EXPECT_NEAR(Tx(d.notas[0].cerca->matrix), renderer->xPosSegunRiel[2], 1e-6f);
    }
    // A difficulty's own look-ahead wins over the rules' base.
    auto dif = std::make_shared<DefinicionDificultad>();
    dif->tiempoVistoFuturo = 2.0f;
    gp->dificultad = dif;
    gp->Tiempo(4.0);
    Frames(1);
    EXPECT_NEAR(Tz(Leer().notas.at(0).cerca->matrix), 12 - 11 * 0.5f, 1e-4f);
    // Once past the late tolerance the note is gone (and missed).
    gp->Tiempo(6.01);
    Frames(1);
    EXPECT_TRUE(Leer().notas.empty());
}

// What should be drawn at time t, worked out over the whole chart.
std::vector<std::tuple<int, float, float>> BruteForce(const LevelData::ListaDeNotas& notas, double t, double F,
                                                      double late, const GameRielesRenderer& r) {
    std::vector<std::tuple<int, float, float>> out;
    bool beyondSeen = false;
    for (const auto& p : notas) {
        const auto& n = *p;
        bool inWindow = n.segundo + n.duracion > t - F && n.segundo <= t + F;
        if (!inWindow && n.segundo > t + F && !beyondSeen) inWindow = true;  // the first beyond the look-ahead
        if (n.segundo > t + F) beyondSeen = true;
        if (!inWindow) continue;
        if (n.precisionToque >= 0 && n.duracionTocado >= n.duracion) continue;
        float D = r.ProgresoDeTiempo(n.segundo + n.duracionTocado);
        float E = n.duracion != 0 ? r.ProgresoDeTiempo(n.segundo + n.duracion) : D;
        if (E == D && (n.precisionToque >= 0 || n.bloqueada)) continue;
        if (n.segundo + n.duracion < t - late) continue;
        float N = D;
        if (n.duracion > 0 && n.bloqueada && n.segundo + n.duracionTocado < t - late) N = r.ProgresoDeTiempo(t - late);
        out.emplace_back(n.posicion, r.ZDeProgreso(N), r.ZDeProgreso(E));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(HighwayTest, DrawnNotesMatchABruteForceOverTheWholeChart) {
    std::mt19937 rng(7);
    std::vector<NotaDef> chart;
    double s = 1.0;
    for (int i = 0; i < 120; ++i) {
        s += std::uniform_real_distribution<double>(0.02, 0.35)(rng);
        bool larga = std::uniform_int_distribution<int>(0, 5)(rng) == 0;
        chart.push_back({std::uniform_int_distribution<int>(0, 3)(rng), s,
                         larga ? std::uniform_real_distribution<double>(0.3, 5.5)(rng) : 0.0});
    }
    Build(chart, {.vidaMaxima = 1 << 30});  // misses never end the level
    director->SetDuration(40);
    AddRenderer();
    double F = renderer->TiempoFuturoMostrado();
    int checked = 0;
    auto check = [&] {
        Cuadro c = Leer();
        std::vector<std::tuple<int, float, float>> drawn;
        for (const NotaDibujada& n : c.notas) {
            int rail = static_cast<int>(std::find_if(renderer->xPosSegunRiel.begin(), renderer->xPosSegunRiel.end(),
                                                     [&](float x) { return std::fabs(x - Tx(n.cerca->matrix)) < 1e-5f; }) -
                                        renderer->xPosSegunRiel.begin());
            drawn.emplace_back(rail, Tz(n.cerca->matrix), Tz(n.lejos->matrix));
        }
        std::sort(drawn.begin(), drawn.end());
        auto expected = BruteForce(*gp->notas, Now(), F, gp->retrasoPermitido, *renderer);
        ASSERT_EQ(drawn.size(), expected.size()) << "at " << Now();
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(std::get<0>(drawn[i]), std::get<0>(expected[i])) << "at " << Now();
            EXPECT_NEAR(std::get<1>(drawn[i]), std::get<1>(expected[i]), 1e-4f) << "at " << Now();
            EXPECT_NEAR(std::get<2>(drawn[i]), std::get<2>(expected[i]), 1e-4f) << "at " << Now();
        }
        ++checked;
    };
    // Forward play with every other note pressed on its rail, the rest missed.
    int next = 0;
    while (Now() < s + 6) {
        Frames(1);
        check();
        if (next < static_cast<int>(gp->notas->size()) && Now() >= Nota(next).segundo) {
            if (next % 2 == 0) gp->KeyDown(Nota(next).posicion);
            gp->KeyUp(Nota(next).posicion);
            ++next;
        }
    }
    // Rewinds of the controller's kind: the paused song stepped back frame by frame.
    director->Pause();
    for (double back = Now(); back > 0.5; back -= 0.03) {
        gp->Tiempo(back);
        Frames(1);
        check();
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(HighwayTest, RewindBringsEarlierNotesBackAndInvalidationRescans) {
    std::vector<NotaDef> chart;
    for (int i = 0; i < 40; ++i) chart.push_back({i % 4, 1.0 + 0.25 * i});
    Build(chart);
    director->SetDuration(30);
    AddRenderer();
    gp->publicIgnorarPerdidasDebug = true;
    RunTo(14.0);  // every note passed
    EXPECT_TRUE(Leer().notas.empty());
    for (auto& n : *gp->notas) n->bloqueada = false;  // watch them again
    director->Pause();
    gp->Tiempo(3.0);
    Frames(1);
    // Notes from 2.0 s (the late edge) to 7.2 s (the look-ahead) and the first beyond.
    size_t expected = 0;
    for (auto& n : *gp->notas) expected += n->segundo >= 2.0 && n->segundo <= 7.2 ? 1 : 0;
    EXPECT_EQ(Leer().notas.size(), expected + 1);
    EXPECT_EQ(renderer->indiceMenorVisible, 0);

    // The editor deletes notes under the window and invalidates it.
    gp->notas->resize(10);
    renderer->indiceMenorVisible = renderer->indiceMayorVisible = 1000;
    gp->Tiempo(3.5);
    Frames(1);
    EXPECT_EQ(renderer->indiceMayorVisible, 9);
    EXPECT_EQ(Leer().notas.size(), 10u - 6u);  // those from 2.5 s on
}

TEST_F(HighwayTest, HeldLongNoteShrinksOnTheHitLineUntilItIsGone) {
    Build({{1, 3.0, 2.0}});
    AddRenderer();
    RunTo(3.0);
    feed.KeyDown(KeyCode::S);
    float last = 1e9f;
    for (double at : {3.5, 4.0, 4.5, 4.9}) {
        RunTo(at);
        Cuadro c = Leer();
        ASSERT_EQ(c.notas.size(), 1u) << at;
        EXPECT_NEAR(Tz(c.notas[0].cerca->matrix), 1.0f, 0.05f) << at;  // the head stays on the hit line
        float length = ScaleZ(c.notas[0].cuerpo->matrix);
        EXPECT_LT(length, last);
        EXPECT_NEAR(length, 11 * (5.0 - Now()) / 4.2, 0.05) << at;
        last = length;
    }
    RunTo(5.1);  // held to its end
    EXPECT_TRUE(Leer().notas.empty());
}

TEST_F(HighwayTest, LockedNotesAreBlackOrGone) {
    // A long note let go early is drawn black and, once its head is behind the
    // late tolerance, pinned there while its tail passes; a missed tap vanishes.
    Build({{0, 2.0}, {1, 3.0, 4.0}});
    AddRenderer();
    RunTo(3.0);
    feed.KeyDown(KeyCode::S);
    Frames(10);
    feed.KeyUp(KeyCode::S);
    Frames(1);
    ASSERT_TRUE(Nota(1).bloqueada);
    ASSERT_TRUE(Nota(0).bloqueada);  // the tap passed unhit
    Cuadro c = Leer();
    ASSERT_EQ(c.notas.size(), 1u);
    EXPECT_EQ(c.notas[0].cerca->color, platform::Color::Black());
    RunTo(5.0);
    c = Leer();
    ASSERT_EQ(c.notas.size(), 1u);
    float late = renderer->ZDeProgreso(renderer->ProgresoDeTiempo(Now() - 1.0));
    EXPECT_NEAR(Tz(c.notas[0].cerca->matrix), late, 1e-4f);
    EXPECT_NEAR(Tz(c.notas[0].lejos->matrix), renderer->ZDeProgreso(renderer->ProgresoDeTiempo(7.0)), 1e-4f);
    RunTo(8.1);  // the tail passed the tolerance
    EXPECT_TRUE(Leer().notas.empty());
}

TEST_F(HighwayTest, EditModeRunsTheOtherWayAndSkipsNothingForLateness) {
    MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Editando;
    Build({{0, 1.0}, {1, 5.0}}, {.mode = LevelMode::Custom}, false);
    gp->offsetCeroEditando = {0, 0, 6};
    AddRenderer();
    director->Play();
    director->Pause();
    gp->Tiempo(4.0);
    Frames(1);
    Cuadro c = Leer();
    ASSERT_EQ(c.notas.size(), 2u);
    // 3 s in the past: toward the far end; 1 s ahead: on the player's side.
    EXPECT_NEAR(Tz(c.notas[0].cerca->matrix), 12 + (1 - 3 / 4.2f) * (6 - 12), 1e-4f);
    EXPECT_NEAR(Tz(c.notas[1].cerca->matrix), 12 + (1 + 1 / 4.2f) * (6 - 12), 1e-4f);
    EXPECT_EQ(c.marcas.size(), 4u);
    EXPECT_NEAR(Tz(c.marcas[0]->matrix), 6, 1e-5f);
    // Erasing turns unlocked notes red.
    gp->borrandoNotas = true;
    Frames(1);
    for (const NotaDibujada& n : Leer().notas) EXPECT_EQ(n.cerca->color, (platform::Color{1, 0, 0, 1}));
}

TEST_F(HighwayTest, PosesForEffectsAndTheEditor) {
    Build({{3, 4.0, 1.0}});
    zero->transform().localPosition = {1, 2, 3};
    zero->transform().localRotation = platform::Quaternion::Euler({20, 30, 0});
    AddRenderer();
    director->Pause();
    gp->Tiempo(2.0);
    Frames(1);
    Matrix4x4 L = zero->transform().LocalToWorldMatrix();
    float w = renderer->AnchoRieles();
    float x3 = renderer->xPosSegunRiel[3];
    EXPECT_EQ(renderer->Pos3DEnDestinoSpace(1, 3), (Vector3{x3, 0, 1}));
    EXPECT_TRUE(Near(renderer->Transform3DNota(1, 3), L * Matrix4x4::TRS({x3, 0, 1}, {}, {w, 0.1f, w})));
    // The note's pose is its held head: 2 s ahead now, 0.5 s held later.
    float z = renderer->ZDeProgreso(renderer->ProgresoDeTiempo(4.0));
    EXPECT_TRUE(Near(renderer->Transform3DNota(Nota(0)), L * Matrix4x4::TRS({x3, 0, z}, {}, {w, 0.1f, w})));
    Nota(0).duracionTocado = 0.5;
    z = renderer->ZDeProgreso(renderer->ProgresoDeTiempo(4.5));
    EXPECT_TRUE(Near(renderer->Transform3DNota(Nota(0)), L * Matrix4x4::TRS({x3, 0, z}, {}, {w, 0.1f, w})));
    // A rail the layout lacks still gets a point, never an array read.
    EXPECT_NEAR(renderer->Pos3DEnDestinoSpace(1, 6).x, x3 + 3 * (w + renderer->espacioEntreRieles), 1e-5f);
}

TEST_F(HighwayTest, NoteOnAMissingRailIsSkippedAloneAndReportedOnce) {
    Build({{0, 3.0}, {1, 3.2}, {2, 3.4}});
    AddRenderer();
    Nota(1).posicion = 5;   // a rail this level does not have
    Nota(2).posicion = -1;
    director->Pause();
    gp->Tiempo(2.0);
    Frames(5);
    Cuadro c = Leer();
    ASSERT_EQ(c.notas.size(), 1u);  // the good note still draws
    EXPECT_NEAR(Tx(c.notas[0].cerca->matrix), renderer->xPosSegunRiel[0], 1e-6f);
    int logged = 0;
    for (const auto& e : log.Entries()) logged += e.text.find("ERROR SALTEADO . xPosSegunRiel.Length 4 riel:") == 0;
    EXPECT_EQ(logged, 2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "ERROR SALTEADO . xPosSegunRiel.Length 4 riel:5"));
}

TEST_F(HighwayTest, BonusTierSetsTheNoteMaterialAndNoTierFallsBack) {
    Build({{0, 3.0}});
    auto x2 = std::make_shared<platform::Material>("notaX2");
    AddRenderer([&](GameRielesRenderer& r) { r.materialesDeBonus = {x2}; });
    DefinicionDePuntajesCombosEtc::ComboBonus tier{10, 2, "notaX2"}, unknown{20, 3, "sinMaterial"};
    score->AlVariarBonus.Invoke(nullptr, &tier);
    director->Pause();
    gp->Tiempo(2.0);
    Frames(1);
    Cuadro c = Leer();
    EXPECT_EQ(c.rieles[0]->material, "notaX2");  // buttons follow the tier too
    EXPECT_EQ(c.notas.at(0).cerca->material, "notaX2");
    for (const DefinicionDePuntajesCombosEtc::ComboBonus* t :
         std::vector<const DefinicionDePuntajesCombosEtc::ComboBonus*>{&unknown, nullptr}) {
        score->AlVariarBonus.Invoke(&tier, t);
        Frames(1);
        EXPECT_EQ(Leer().notas.at(0).cerca->material, "nota");
    }
}

TEST_F(HighwayTest, NothingIsDrawnWhileHiddenOrWithoutRails) {
    Build({{0, 3.0}});
    AddRenderer();
    gp->Pause();  // the controller hides the highway
    Frames(1);
    EXPECT_TRUE(DrawList::LastFrame().entries().empty());
    gp->Play();
    Frames(1);
    EXPECT_FALSE(DrawList::LastFrame().entries().empty());
    gp->_railsController.reset();
    Frames(1);
    EXPECT_TRUE(DrawList::LastFrame().entries().empty());
}

}  // namespace
}  // namespace gameplaytest
