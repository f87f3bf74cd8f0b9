#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

// The notes of the chart as (rail, start, length), in chart order.
std::vector<std::tuple<int, double, double>> Notas(const MngGameplay& gp) {
    std::vector<std::tuple<int, double, double>> out;
    for (const auto& n : *gp.notas) out.emplace_back(n->posicion, n->segundo, n->duracion);
    return out;
}

// Start order in the chart, each rail's list the same notes in the same order,
// no two notes of a rail touching, and never more than the limit.
void ExpectChartSound(const MngGameplay& gp) {
    const auto& notas = *gp.notas;
    ASSERT_LE(notas.size(), LevelData::MAX_NOTAS_CUSTOM);
    for (size_t i = 1; i < notas.size(); ++i) ASSERT_LE(notas[i - 1]->segundo, notas[i]->segundo) << "index " << i;
    size_t enRieles = 0;
    for (const auto& [riel, lista] : gp.notasPorRiel) {
        enRieles += lista.size();
        for (size_t i = 0; i < lista.size(); ++i) {
            ASSERT_EQ(lista[i]->posicion, riel);
            const auto* nota = lista[i];
            ASSERT_TRUE(std::any_of(notas.begin(), notas.end(), [&](const auto& n) { return n.get() == nota; }));
            if (i > 0) {
                ASSERT_LT(lista[i - 1]->SegundoFinal(), lista[i]->segundo) << "rail " << riel;
            }
        }
    }
    ASSERT_EQ(enRieles, notas.size());
}

TEST_F(EditorTest, PressesLandOnTheBeatGridInsideItOnly) {
    song->songBeats = {1.0, 2.0};  // sixteen steps of 0.0625 from 1.0; 2.0 itself is no grid time
    Entrar(Nivel({}));
    ASSERT_EQ(gp->trackBeatTimes.size(), 16u);
    struct Caso {
        double t;
        bool pone;
        double segundo;
    };
    for (Caso c : {Caso{1.5, true, 1.5}, Caso{1.93, true, 1.9375}, Caso{1.02, true, 1.0}, Caso{1.97, false, 0},
                   Caso{2.0, false, 0}, Caso{0.5, false, 0}}) {
        SCOPED_TRACE(c.t);
        size_t antes = gp->notas->size();
        LevelData::Nota* n = Poner(1, c.t);
        ASSERT_EQ(gp->notas->size(), antes + (c.pone ? 1 : 0));
        if (!c.pone) {
            EXPECT_EQ(n, nullptr);
            continue;
        }
        ASSERT_NE(n, nullptr);
        EXPECT_DOUBLE_EQ(n->segundo, c.segundo);
        EXPECT_EQ(n->duracion, 0);
        EXPECT_DOUBLE_EQ(gp->trackBeatTimes[static_cast<size_t>(n->indiceDeBeat)], c.segundo);
        EXPECT_FLOAT_EQ(n->posicionNormalizada, 1.5f / 4);
    }
    ExpectChartSound(*gp);
}

TEST_F(EditorTest, BeatHeadNamesTheNearestGridTimeInBothDirections) {
    Entrar(Nivel({}));
    director->Pause();
    const auto& grid = gp->trackBeatTimes;
    auto nearest = [&](double t) {
        size_t best = 0;
        for (size_t i = 1; i < grid.size(); ++i)
            if (std::fabs(grid[i] - t) < std::fabs(grid[best] - t)) best = i;
        return static_cast<int>(best);
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> when(0.0, 10.0);
    for (int k = 0; k < 200; ++k) {
        double t = k % 10 == 0 ? 8.98 : when(rng);  // jumps both ways, and past the last beat
        gp->Tiempo(t);
        h->Frames(1);
        ASSERT_EQ(gp->indiceCabezalEditando, nearest(t)) << "t " << t;
    }
}

TEST_F(EditorTest, SecondPressOnTheSameGridStepAndRailAddsNoNote) {
    Entrar(Nivel({}));
    LevelData::Nota* a = Poner(0, 3.0);
    LevelData::Nota* b = Poner(0, 3.004);  // same grid step (0.03125 apart), not the note's exact second
    EXPECT_EQ(a, b);
    Poner(1, 3.004);  // another rail is another note
    EXPECT_EQ(gp->notas->size(), 2u);
    // Just past a long note's end, the grid time still lies on it: it is taken again.
    LevelData::Nota* largo = Poner(2, 4.0, 4.5005);
    EXPECT_EQ(Poner(2, 4.51), largo);
    EXPECT_EQ(gp->notas->size(), 3u);
    ExpectChartSound(*gp);
}

TEST_F(EditorTest, HoldingGrowsALongNoteThatSwallowsTheRailsNextNote) {
    Entrar(Nivel({{0, 2.0}, {1, 2.2}}));
    // Held through frames: from 1.5 s to 2.4 s, past the tap at 2.0 on the same rail.
    gp->Tiempo(1.5);
    h->KeyDown(KeyCode::A);
    h->RunUntil([&] { return gp->Tiempo() >= 2.4; });
    h->KeyUp(KeyCode::A);
    h->Frames(1);
    double fin = gp->Tiempo();
    auto notas = Notas(*gp);
    ASSERT_EQ(notas.size(), 2u);  // the tap at 2.0 on rail 0 is gone, rail 1's stays
    EXPECT_EQ(std::get<0>(notas[0]), 0);
    EXPECT_DOUBLE_EQ(std::get<1>(notas[0]), 1.5);
    EXPECT_NEAR(std::get<2>(notas[0]), 0.9, 0.05);
    EXPECT_LE(std::get<1>(notas[0]) + std::get<2>(notas[0]), fin + 1e-9);  // end not snapped
    EXPECT_EQ(std::get<0>(notas[1]), 1);
    ExpectChartSound(*gp);

    // Held for less than the minimum: a tap.
    LevelData::Nota* tap = Poner(2, 4.0, 4.2);
    EXPECT_EQ(tap->duracion, 0);
    // A jump while holding swallows every note the end passes.
    Poner(3, 6.0);
    Poner(3, 6.5);
    Poner(3, 7.0);
    LevelData::Nota* largo = Poner(3, 5.5, 7.2);
    EXPECT_NEAR(largo->duracion, 1.7, 1e-9);
    EXPECT_EQ(gp->notasPorRiel[3].size(), 1u);
    ExpectChartSound(*gp);
}

TEST_F(EditorTest, AFullChartRefusesANewNoteButAnExistingOneStillGrows) {
    std::vector<NotaDef> lleno{{0, 1.0, 1.0}};
    for (int i = 0; i < LevelData::MAX_NOTAS_CUSTOM - 1; ++i) lleno.push_back({1 + i % 3, 3.0 + i * 0.013});
    Entrar(Nivel(lleno));
    ASSERT_EQ(gp->notas->size(), LevelData::MAX_NOTAS_CUSTOM);
    EXPECT_EQ(Poner(2, 1.5), nullptr);
    EXPECT_EQ(gp->notas->size(), LevelData::MAX_NOTAS_CUSTOM);
    LevelData::Nota* largo = Poner(0, 1.5, 2.4);
    ASSERT_NE(largo, nullptr);
    EXPECT_DOUBLE_EQ(largo->segundo, 1.0);
    EXPECT_NEAR(largo->duracion, 1.4, 1e-9);
    // Deleting one makes room for one.
    gp->BorrarNota(gp->notas->back().get());
    EXPECT_NE(Poner(2, 1.5), nullptr);
    EXPECT_EQ(Poner(2, 2.5), nullptr);
}

TEST_F(EditorTest, EraseModeStopsTheSongAndADragScrollsTheSameAtAnyFrameRate) {
    Entrar(Nivel({{1, 3.0}}));
    gp->Tiempo(3.0);
    h->KeyDown(KeyCode::Space);
    h->Frames(1);
    h->KeyUp(KeyCode::Space);
    h->Frames(1);
    ASSERT_TRUE(gp->BorrandoNotas());
    EXPECT_EQ(director->state(), platform::PlayState::Paused);
    gp->Play();  // refused while erasing
    EXPECT_EQ(director->state(), platform::PlayState::Paused);
    // A touch on a rail presses nothing.
    h->TouchDown(3, Pantalla({-0.2f, 0, 0.5f}));
    h->Frames(1);
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(0));
    h->TouchUp(3, Pantalla({-0.2f, 0, 0.5f}));
    h->Frames(1);

    // 100 pixels up: a seventh-and-a-bit of a 720-pixel screen, whatever the frame time.
    for (float dt : {0.02f, 0.005f}) {
        gp->Tiempo(3.0);
        platform::Touch t;
        t.fingerId = 1;
        t.deltaPosition = {0, 100};
        t.deltaTime = dt;
        t.phase = platform::TouchPhase::Moved;
        gp->TouchHold(t);
        EXPECT_NEAR(gp->Tiempo(), 3.0 + 100.0 / 720 * MngGameplay::kSegundosScrollPorPantalla, 1e-6);
    }
    // Down scrolls back, clamped at 0.
    platform::Touch t;
    t.deltaPosition = {0, -5000};
    gp->TouchHold(t);
    EXPECT_EQ(gp->Tiempo(), 0);

    toolbar->AlternarBorrarNotas();
    EXPECT_FALSE(gp->BorrandoNotas());
    EXPECT_EQ(director->state(), platform::PlayState::Playing);
    // Outside edit mode there is no erase mode.
    MngGameplay::elegirModoDeJuego = Modo::Jugando;
    gp->BorrandoNotas(true);
    EXPECT_FALSE(gp->BorrandoNotas());
}

TEST_F(EditorTest, AnEraseTapDeletesTheNearerNoteOnLiftingAndASlideDeletesNothing) {
    Entrar(Nivel({{1, 3.0}, {2, 3.0}, {0, 3.5}}));
    gp->Tiempo(3.0);
    gp->BorrandoNotas(true);
    int perdidas = 0;
    gp->AlPerderNota.AddListener([&](LevelData::Nota*) { ++perdidas; });
    int vida = score->vida;

    // Between the notes of rails 1 and 2, nearer rail 1's: both lie within the radius.
    const LevelData::Nota& r1 = *(*gp->notas)[0];
    float entre = (highway->Pos3DEnDestinoSpace(1, 2).x - highway->Pos3DEnDestinoSpace(1, 1).x) * 0.35f;
    ASSERT_LT(entre, gp->escalaRadioBorrarNotas * highway->RadioNotas());
    platform::Vector2 toque = PantallaDeNota(r1, entre);

    // A tap that slides before lifting is a scroll: nothing is deleted.
    h->TouchDown(4, toque);
    h->Frames(1);
    h->TouchMove(4, {toque.x, toque.y + 3});
    h->Frames(1);
    h->TouchUp(4, {toque.x, toque.y + 3});
    h->Frames(1);
    EXPECT_EQ(gp->notas->size(), 3u);
    gp->Tiempo(3.0);

    // Far from every note: nothing.
    h->TouchDown(4, Pantalla({0.25f, 0, -2.0f}));
    h->Frames(1);
    h->TouchUp(4, Pantalla({0.25f, 0, -2.0f}));
    h->Frames(1);
    EXPECT_EQ(gp->notas->size(), 3u);

    h->TouchDown(4, toque);
    h->Frames(1);
    EXPECT_EQ(gp->notas->size(), 3u);  // only on lifting
    h->TouchUp(4, toque);
    h->Frames(1);
    auto notas = Notas(*gp);
    ASSERT_EQ(notas.size(), 2u);
    EXPECT_EQ(std::get<0>(notas[0]), 2);
    EXPECT_EQ(perdidas, 1);
    EXPECT_EQ(score->vida, vida);  // the score keeper ignores a deletion
    ExpectChartSound(*gp);

    // Deleting every note leaves an empty chart; a tap then finds nothing.
    while (!gp->notas->empty()) gp->BorrarNota(gp->notas->front().get());
    EXPECT_TRUE(gp->notas->empty());
    EXPECT_EQ(gp->NotaEnPuntoBorrar({0, 0, 1}), nullptr);
    EXPECT_TRUE(std::all_of(gp->notasPorRiel.begin(), gp->notasPorRiel.end(),
                            [](const auto& r) { return r.second.empty(); }));
}

TEST_F(EditorTest, TheChartStaysInStartOrderOverRandomEdits) {
    Entrar(Nivel({{0, 2.0}, {1, 2.0, 0.5}, {3, 5.0}}));
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> when(0.8, 9.2);
    std::uniform_int_distribution<int> rail(0, 3), op(0, 9), hold(1, 30);
    for (int paso = 0; paso < 1500; ++paso) {
        int o = op(rng);
        if (o < 5) {
            Poner(rail(rng), when(rng));
        } else if (o < 8) {
            double t = when(rng);
            Poner(rail(rng), t, t + hold(rng) * 0.05);
        } else if (!gp->notas->empty()) {
            std::uniform_int_distribution<size_t> cual(0, gp->notas->size() - 1);
            gp->BorrarNota((*gp->notas)[cual(rng)].get());
        }
        ASSERT_NO_FATAL_FAILURE(ExpectChartSound(*gp)) << "after step " << paso;
    }
    // What the editor keeps is what a load would keep: nothing to merge away.
    size_t antes = gp->notas->size();
    gp->GetLevelData()->RepartirNotasEnRielesYEliminarColisiones(4);
    EXPECT_EQ(gp->notas->size(), antes);
}

TEST_F(EditorTest, ToolbarJumpsAreClampedAndTheSongsEndComesBackInEditMode) {
    Entrar(Nivel({{0, 2.0}}));
    int ganados = 0;
    gp->AlGanar.AddListener([&] { ++ganados; });
    gp->Tiempo(0.4);
    toolbar->SaltoAtras();
    EXPECT_EQ(gp->Tiempo(), 0);
    gp->Tiempo(9.7);
    toolbar->SaltoAdelante();
    EXPECT_EQ(gp->Tiempo(), 10);
    h->Frames(1);
    EXPECT_EQ(ganados, 1);
    EXPECT_FALSE(gp->Ganaste());  // the editor never wins
    toolbar->SaltoTemporal(0.25f);
    EXPECT_DOUBLE_EQ(gp->Tiempo(), 2.5);
    gp->Play();
    gp->Tiempo(9.9);
    h->RunUntil([&] { return ganados == 2; }, 60);
    EXPECT_EQ(ganados, 2);
    EXPECT_GE(audio->TimesPlayed(AudioId::SettingsButton), 2);
}

}  // namespace
}  // namespace editortest
