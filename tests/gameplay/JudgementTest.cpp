#include "GameplayFixture.h"

namespace gameplaytest {
namespace {

struct Eventos {
    std::vector<float> tocadas;
    std::vector<int> fallos;
    std::vector<LevelData::Nota*> perdidas;
    void Listen(MngGameplay* gp) {
        gp->AlTocarNota.AddListener([this](LevelData::Nota* n) { tocadas.push_back(n->precisionToque); });
        gp->AlFallarNota.AddListener([this](int r) { fallos.push_back(r); });
        gp->AlPerderNota.AddListener([this](LevelData::Nota* n) { perdidas.push_back(n); });
    }
};

TEST_F(GameplayTest, TouchMapsToRailsAcrossTheHighway) {
    Build({});
    struct Case {
        float w;
        int rails;
        float x, z;
        int rail;
    } cases[] = {
        {0.6f, 4, -0.5f, 0.5f, 0},  // beside the highway: the outer rail
        {0.6f, 4, 0.29f, 0.5f, 3},  {0.6f, 4, -0.01f, 0.5f, 1}, {0.6f, 4, 0.01f, 0.5f, 2},
        {0.6f, 4, 0.0f, 1.3f, -1},  // beyond the touchable length
        {0.6f, 4, 0.0f, -3.0f, 2},  // no limit on the near side
        // Six narrow rails: a touch near either edge still gets the outer rail.
        {0.5f, 6, -0.24f, 0.5f, 0}, {0.5f, 6, 0.24f, 0.5f, 5},
    };
    for (const Case& c : cases) {
        gp->anchoTotal = c.w;
        gp->_railsController = std::make_unique<RailsController>(c.rails, nullptr, nullptr, nullptr);
        EXPECT_EQ(gp->RielEnPuntoLocal(c.x, c.z), c.rail) << c.x << "," << c.z;
        EXPECT_EQ(gp->GetClosestButton(ScreenOf(c.x, c.z)), c.rail) << "screen " << c.x << "," << c.z;
    }
    // A ray that runs away from the plane meets no rail.
    camera->gameObject()->transform().localRotation = platform::Quaternion::Euler({-90, 0, 0});
    EXPECT_EQ(gp->GetClosestButton({640, 360}), -1);
}

TEST_F(GameplayTest, PressPrecisionFollowsTheWindowEdges) {
    struct Case {
        double a, r, offset;  // press time minus the note's second
        float precision;      // < 0: no note found
    } cases[] = {
        {1.0, 1.0, 0.25, 0.75f}, {1.0, 1.0, -0.25, 0.75f}, {0.5, 1.0, -0.25, 0.5f},
        {0.5, 1.0, 0.25, 0.75f}, {1.0, 1.0, 0.0, 1.0f},    {1.0, 1.0, 1.0, -1.f},
    };
    for (const Case& c : cases) {
        Build({{1, 5.0}});
        Eventos ev;
        ev.Listen(gp);
        gp->anticipoPermitido = c.a;
        gp->retrasoPermitido = c.r;
        gp->Tiempo(5.0 + c.offset - 2.0);
        gp->PasoDeFrame();
        gp->Tiempo(5.0 + c.offset);
        gp->KeyDown(1);
        if (c.precision < 0) {
            EXPECT_TRUE(ev.tocadas.empty());
            EXPECT_EQ(ev.fallos, std::vector<int>{1}) << "a press inside the beat grid with no note";
        } else {
            ASSERT_EQ(ev.tocadas.size(), 1u) << c.offset;
            EXPECT_NEAR(ev.tocadas[0], c.precision, 1e-5) << c.offset;
        }
        TearDown();
    }
}

TEST_F(GameplayTest, OnePressJudgesOneNoteAndWrongTapsNeedTheBeatGrid) {
    Build({{0, 5.0}, {0, 5.1}});
    Eventos ev;
    ev.Listen(gp);
    gp->Tiempo(4.0);
    gp->PasoDeFrame();
    gp->Tiempo(5.0);
    gp->KeyDown(0);
    gp->KeyDown(0);  // the same key again is the same finger: released first, judged again
    EXPECT_EQ(ev.tocadas.size(), 2u);
    EXPECT_GE(Nota(0).precisionToque, 0);
    EXPECT_GE(Nota(1).precisionToque, 0);
    gp->KeyUp(0);
    // Before the first beat nothing is judged and nothing costs.
    gp->Tiempo(0.5);
    gp->KeyDown(2);
    gp->KeyUp(2);
    EXPECT_TRUE(ev.fallos.empty());
    // A second finger on a pressed rail judges nothing.
    gp->Tiempo(6.0);
    gp->KeyDown(3);
    platform::Touch t;
    t.fingerId = 20;
    t.position = ScreenOf(0.25f, 0.5f);
    gp->TouchDown(t);
    EXPECT_EQ(ev.fallos, std::vector<int>{3});
    EXPECT_EQ(gp->GetRailsController()->GetPressCount(3), 2);
}

TEST_F(GameplayTest, UnhitNoteIsMissedOnceAtItsLateEdge) {
    Build({{2, 2.0}});
    Eventos ev;
    ev.Listen(gp);
    RunTo(2.0 + gp->retrasoPermitido - 0.02);
    EXPECT_TRUE(ev.perdidas.empty());
    RunTo(3.1);
    ASSERT_EQ(ev.perdidas.size(), 1u);
    double missedAt = Now();
    EXPECT_GE(missedAt, 3.0);
    Frames(30);
    EXPECT_EQ(ev.perdidas.size(), 1u);
    EXPECT_EQ(score->cuentaMiss, 1);
    EXPECT_TRUE(Nota(0).bloqueada);
}

TEST_F(GameplayTest, LongNoteGradesByTheHeldShare) {
    struct Case {
        double held;
        int grade;  // -1: a miss
    } cases[] = {{1.0, -1}, {1.7, 1}, {1.95, 0}};
    for (const Case& c : cases) {
        Build({{1, 3.0, 2.0}});
        Eventos ev;
        ev.Listen(gp);
        RunTo(3.0);
        feed.KeyDown(KeyCode::S);
        RunTo(3.0 + c.held - 1.0 / 60);
        feed.KeyUp(KeyCode::S);
        Frames(1);
        LevelData::Nota& n = Nota(0);
        EXPECT_TRUE(n.bloqueada);
        if (c.grade < 0) {
            EXPECT_EQ(ev.perdidas.size(), 1u);
            EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Nota perdida"));
        } else {
            EXPECT_TRUE(ev.perdidas.empty()) << c.held;
            EXPECT_EQ(n.tipoDePrecision, &rules->valorDePrecisions[static_cast<size_t>(c.grade)]) << c.held;
        }
        // Letting go is final: a new press does not resume it.
        TapKey(KeyCode::S);
        EXPECT_TRUE(n.bloqueada);
        TearDown();
    }
}

TEST_F(GameplayTest, LongNoteHeldToItsEndCompletesAndLetsTheRailGo) {
    Build({{1, 3.0, 2.0}});
    Eventos ev;
    ev.Listen(gp);
    int cargas = 0;
    gp->AlCargarNotaLarga.AddListener([&](LevelData::Nota*, double) { ++cargas; });
    RunTo(3.0);
    feed.KeyDown(KeyCode::S);
    RunTo(5.2);
    LevelData::Nota& n = Nota(0);
    EXPECT_TRUE(n.bloqueada);
    EXPECT_FLOAT_EQ(n.precisionToque, 1.0f);
    EXPECT_DOUBLE_EQ(n.duracionTocado, 2.0);
    EXPECT_EQ(ev.tocadas.size(), 2u);  // the press, and the end
    EXPECT_GT(cargas, 100);
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(1));
    EXPECT_TRUE(ev.perdidas.empty());
    // The key still down stays mapped; lifting it judges nothing more.
    feed.KeyUp(KeyCode::S);
    Frames(2);
    EXPECT_EQ(ev.tocadas.size(), 2u);
    EXPECT_TRUE(ev.perdidas.empty());
}

TEST_F(GameplayTest, KeysAndMouseFingersPressRailsOnlyWhilePlaying) {
    Build({{1, 3.0}, {3, 4.0}}, {}, /*start=*/false);
    Eventos ev;
    ev.Listen(gp);
    TapKey(KeyCode::S);  // the song has not started: no press
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(1));
    transicion->alTerminarTransicion.Invoke();
    RunTo(3.0);
    feed.KeyDown(KeyCode::S);
    Frames(1);
    EXPECT_EQ(gp->GetRailsController()->RailOfFinger(1), 1);
    EXPECT_EQ(ev.tocadas.size(), 1u);
    feed.KeyUp(KeyCode::S);
    TapKey(KeyCode::H);  // no rail 5 on four rails
    EXPECT_EQ(gp->GetRailsController()->RailOfFinger(5), -1);

    RunTo(4.0);
    platform::Vector2 p = ScreenOf(0.25f, 0.5f);
    feed.MouseMove(p);
    feed.MouseButtonDown(1);
    Frames(1);
    EXPECT_EQ(gp->GetRailsController()->RailOfFinger(8), 3);
    EXPECT_EQ(ev.tocadas.size(), 2u);
    feed.MouseButtonUp(1);
    Frames(2);
    EXPECT_EQ(gp->GetRailsController()->RailOfFinger(8), -1);

    // Paused: neither keys nor touches judge the frozen song.
    gp->Pause();
    Frames(1);
    TapKey(KeyCode::A);
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(0));
    EXPECT_TRUE(ev.fallos.empty());
}

TEST_F(GameplayTest, LostTouchDoesNotLeaveItsRailPressed) {
    Build({});
    RunTo(2.0);
    feed.KeyDown(KeyCode::A);  // key 0 is finger 0
    Frames(1);
    feed.TouchDown(0, ScreenOf(0.25f, 0.5f));  // and so is the first touch
    Frames(1);
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(0));
    EXPECT_TRUE(gp->GetRailsController()->IsRailPressed(3));
    feed.TouchUp(0, ScreenOf(0.25f, 0.5f));
    Frames(2);
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(r)) << r;
}

}  // namespace
}  // namespace gameplaytest
