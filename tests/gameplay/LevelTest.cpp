/*
 * Drives whole levels through the gameplay manager and checks what they leave behind in score,
 * life, combo, shields and the win or loss events. A test builds a level from a short chart,
 * attaches counting listeners, then moves the song with RunTo and Frames, or sets the clock
 * directly when one press is enough. Keys enter through the scripted feed where frame timing
 * matters, and by direct KeyDown calls elsewhere. Listeners capture locals by reference, so loops
 * that build several levels tear each one down before those locals go out of scope.
 */
#include "GameplayFixture.h"

namespace gameplaytest {
namespace {

// Rails repeat 0 to 3, so neighbouring notes are on different rails. With count 4 and the default
// start the notes fall at 2.0, 2.5, 3.0 and 3.5.
std::vector<NotaDef> EveryHalfSecond(int count, double from = 2.0) {
    std::vector<NotaDef> notes;
    for (int i = 0; i < count; ++i) notes.push_back({i % 4, from + 0.5 * i});
    return notes;
}

// Presses every note of the chart exactly on time through the keys.
void PlayPerfectly(GameplayTest& t, MngGameplay* gp, std::function<void()> step,
                   std::function<void(double)> runTo, ScriptedInput& feed) {
    // Rail, second and duration are copied first, so the loop that runs frames does not walk the
    // manager's own list while notes are being judged.
    std::vector<NotaDef> pending;
    for (const auto& n : *gp->notas) pending.push_back({n->posicion, n->segundo, n->duracion});
    for (const NotaDef& n : pending) {
        // Time is only run forward, so the chart must be in ascending order, with each long note
        // ending before the next note starts.
        runTo(n.segundo);
        KeyCode key = GameplayTest::KeyOfRail(n.rail);
        feed.KeyDown(key);
        // A long note is held 0.05 s past its end so that the completing frame still sees the key
        // down. A tap needs one frame for the press to arrive before the release is queued.
        if (n.duracion > 0) runTo(n.segundo + n.duracion + 0.05);
        else step();
        feed.KeyUp(key);
        step();
    }
    (void)t;
}

TEST_F(GameplayTest, ScoreKeeperRaisesLifeComboThenScoreAndStars) {
    Build({{0, 3.0}});
    std::vector<std::string> order;
    score->AlVariarVida.AddListener([&](int) { order.push_back("vida"); });
    score->AlVariarCombo.AddListener([&](int) { order.push_back("combo"); });
    score->AlVariarMaxCombo.AddListener([&](int) { order.push_back("max"); });
    score->AlVariarBonus.AddListener([&](auto, auto) { order.push_back("bonus"); });
    score->AlVariarPuntaje.AddListener([&](float) { order.push_back("puntaje"); });
    score->AlVariarEstrellas.AddListener([&](int, float) { order.push_back("estrella"); });
    score->combo = 9;  // the next hit enters tier x2
    gp->Tiempo(3.0);
    gp->KeyDown(0);
    EXPECT_FLOAT_EQ(score->puntos, 200.f);  // 100 x grade 100 % x tier 2
    // This single hit raises the star event five times, once for each star, and the new maximum
    // comes before the combo itself.
    EXPECT_EQ(order, (std::vector<std::string>{"vida", "bonus", "max", "combo", "puntaje", "estrella",
                                               "estrella", "estrella", "estrella", "estrella"}));
    // Breaking the combo drops the tier, plays the sound, and raises no new maximum.
    order.clear();
    score->OnAlFallarNota(2);
    EXPECT_EQ(score->combo, 0);
    EXPECT_EQ(score->vida, 1000 - 50 + 0);  // capped at the maximum before the wrong tap
    EXPECT_EQ(order, (std::vector<std::string>{"vida", "bonus", "combo"}));
}

TEST_F(GameplayTest, LongNoteScoresOnlyWhenItEndsAndHealsTheSameAtAnyFrameRate) {
    // The high life cap leaves room for healing to show. With life at the cap, the gains checked
    // below would be cut off.
    Build({{1, 3.0, 2.0}}, {.vidaMaxima = 100000});
    score->vida = 1000;
    RunTo(3.0);
    feed.KeyDown(KeyCode::S);
    Frames(1);
    EXPECT_FLOAT_EQ(score->puntos, 0.f);  // the press of a long note scores nothing
    EXPECT_EQ(score->combo, 0);
    RunTo(5.2);
    EXPECT_FLOAT_EQ(score->puntos, 120.f);  // 100 + 10 a second x 2 s
    // 30 a second while held (the completing frame scores instead of healing),
    // plus the note's own heal.
    EXPECT_NEAR(score->vida, 1000 + 60 + 10, 1);

    // The heal is the whole points earned, never a refund of a rewind.
    LevelData::Nota n;
    n.duracion = 2;
    int before = score->vida;
    double held = 0;
    // At 120 frames a second each call earns only 30 / 120 = 0.25 life, so fractions have to carry
    // over between calls. The 250 calls cover more than 2 s; once held reaches 2.0 the remaining
    // ones add nothing.
    for (int f = 0; f < 250; ++f) {  // 120 frames a second, to the end
        double prev = held;
        n.duracionTocado = held = std::min(2.0, held + 1.0 / 120);
        score->OnAlCargarNotaLarga(&n, prev);
    }
    EXPECT_EQ(score->vida - before, 60);
    // Held time goes back from 2.0 to 1.0, as in a rewind, and life must stay where it was.
    n.duracionTocado = 1.0;
    score->OnAlCargarNotaLarga(&n, 2.0);
    EXPECT_EQ(score->vida - before, 60);
}

TEST_F(GameplayTest, ShieldAbsorbsAMissAndAWrongTapOnlyInCampaignAndChallenge) {
    for (LevelMode mode : {LevelMode::Campaign, LevelMode::Challenge, LevelMode::Online, LevelMode::Custom}) {
        Build({{2, 2.0}}, {.mode = mode, .shields = 2});
        bool absorbs = mode == LevelMode::Campaign || mode == LevelMode::Challenge;
        int reanudar = 0;
        gp->AlReanudar.AddListener([&] { ++reanudar; });
        // An absorbed miss stops the song near 3.0, short of 3.1, so the wait also ends when a
        // shield is spent. That way the stop position is read before the rewind moves it.
        runner->RunUntil([&] { return Now() >= 3.1 || (absorbs && shieldStock->Equipados() < 2); }, 400);  // the note passes unhit
        Frames(1);
        EXPECT_EQ(score->cuentaMiss, absorbs ? 0 : 1) << static_cast<int>(mode);
        // An unabsorbed miss costs 300 life. The modes that do not absorb also report no worn
        // shield, although the level was built with two.
        EXPECT_EQ(score->vida, absorbs ? 1000 : 700);
        EXPECT_EQ(shieldStock->Equipados(), absorbs ? 1 : 0);
        if (absorbs) {
            EXPECT_FALSE(gp->TimelineTocando());
            double stopped = Now();
            Frames(30 + 84 + 5);  // 0.5 s, the rewind, a few frames
            EXPECT_EQ(reanudar, 1);
            EXPECT_TRUE(gp->TimelineTocando());
            // The few frames played after the rewind give back less than 0.1 s, hence a bound of
            // 1.6 s and not an exact length.
            EXPECT_LT(Now(), stopped - 1.6);
            // A wrong tap inside the beat grid takes the last worn shield.
            gp->KeyDown(0);
            gp->KeyUp(0);
            EXPECT_EQ(shieldStock->Equipados(), 0);
            EXPECT_EQ(score->vida, 1000);
        }
        TearDown();
    }
}

TEST_F(GameplayTest, RewindCoversTheSameSongLengthAtAnyFrameRate) {
    for (double fps : {60.0, 30.0, 144.0}) {
        Build({});
        runner = std::make_unique<platform::HeadlessRunner>(*engine, 1.0 / fps);
        // The replacement runner starts without a frame hook, so the input feed has to be attached
        // again.
        runner->SetBeforeFrame([this](int) { feed.Apply(); });
        RunTo(6.0);
        gp->Pause();
        Frames(1);
        double from = Now();
        int reanudar = 0;
        gp->AlReanudar.AddListener([&] { ++reanudar; });
        gp->ResumeFromPause();
        // Waits for the resume event because the number of frames in a rewind depends on the frame
        // rate. The 0.05 s tolerance is wider than one frame at 30 fps.
        runner->RunUntil([&] { return reanudar > 0; }, 2000);
        EXPECT_NEAR(from - Now(), MngGameplay::kSegundosRebobinados, 0.05) << fps;
        TearDown();
    }
    // From 0.5 s the rewind stops at 0 and plays from there.
    Build({});
    RunTo(0.5);
    gp->Pause();
    gp->ResumeFromPause();
    Frames(100);
    EXPECT_TRUE(gp->TimelineTocando());
    // Playing on from 0.5 without going back would already be past this bound.
    EXPECT_LT(Now(), 0.5);
}

TEST_F(GameplayTest, WinAndLossByModeAndObjective) {
    struct Case {
        LevelMode mode;
        TypeOfObjective objective;
        // Four notes make a combo of 4 reachable and a combo of 5 impossible, which gives the two
        // sides of ComboMayor.
        int amount;
        bool presses;  // hit every note, else miss them all
        bool wins;
    } cases[] = {
        {LevelMode::Campaign, TypeOfObjective::None, 0, false, true},
        {LevelMode::Campaign, TypeOfObjective::ComboMayor, 4, true, true},
        {LevelMode::Campaign, TypeOfObjective::ComboMayor, 5, true, false},
        {LevelMode::Challenge, TypeOfObjective::Estrellas, 5, true, true},
        {LevelMode::Challenge, TypeOfObjective::Estrellas, 1, false, false},
        {LevelMode::Custom, TypeOfObjective::None, 0, true, true},  // the rules' life: misses would kill
        {LevelMode::Online, TypeOfObjective::None, 0, false, true},
    };
    for (const Case& c : cases) {
        // Four misses cost 1200 life, so the raised cap keeps life from deciding the cases that
        // miss every note.
        Build(EveryHalfSecond(4), {.mode = c.mode, .objective = c.objective, .objectiveAmount = c.amount,
                                   .vidaMaxima = 100000});
        int ganar = 0, perder = 0, pausar = 0;
        gp->AlGanar.AddListener([&] { ++ganar; });
        gp->AlPerder.AddListener([&] { ++perder; });
        gp->AlPausar.AddListener([&] { ++pausar; });
        if (c.presses) PlayPerfectly(*this, gp, [&] { Frames(1); }, [&](double t) { RunTo(t); }, feed);
        RunTo(10.0);
        // Extra frames after the end give a repeated settlement the chance to show up in the
        // counters.
        Frames(10);
        EXPECT_EQ(ganar, c.wins ? 1 : 0) << static_cast<int>(c.mode) << "/" << static_cast<int>(c.objective);
        EXPECT_EQ(perder, c.wins ? 0 : 1) << static_cast<int>(c.mode) << "/" << static_cast<int>(c.objective);
        EXPECT_EQ(pausar, 1) << "the end is settled once";
        EXPECT_FALSE(gp->ganaste && gp->perdiste);
        TearDown();
    }
}

TEST_F(GameplayTest, ObjectivesBrokenDuringTheSong) {
    // ComboMenor 2: the third hit in a row loses at once, without a slow-down.
    Build(EveryHalfSecond(4), {.objective = TypeOfObjective::ComboMenor, .objectiveAmount = 2});
    int perder = 0;
    gp->AlPerder.AddListener([&] { ++perder; });
    PlayPerfectly(*this, gp, [&] { Frames(1); }, [&](double t) { RunTo(t); }, feed);
    EXPECT_EQ(perder, 1);
    // This flag tells a loss by objective from a loss by life, where it stays false.
    EXPECT_TRUE(score->perdioPorObjetivos);
    TearDown();

    // NotasPerdidas 1: the second miss fails it, slows the song for 3 s, then
    // loses; a revive starts the count again and plays on.
    Build(EveryHalfSecond(6), {.objective = TypeOfObjective::NotasPerdidas, .objectiveAmount = 1,
                               .vidaMaxima = 100000});
    perder = 0;
    gp->AlPerder.AddListener([&] { ++perder; });
    // perdiste is set when the objective fails, while AlPerder is raised only after the slow-down,
    // so the two are checked apart. 60 frames are 1 s in; 125 more make about 3.1 s, just past the
    // end.
    runner->RunUntil([&] { return gp->perdiste; }, 2000);
    EXPECT_EQ(ui->estadoObjetivo, "Fallado");
    EXPECT_EQ(score->cuentaMiss, 2);
    Frames(60);
    EXPECT_EQ(perder, 0);
    EXPECT_LT(director->speed(), 0.3);
    Frames(125);
    EXPECT_EQ(perder, 1);
    gp->Revivir();
    EXPECT_EQ(score->cuentaMiss, 0);
    EXPECT_FALSE(gp->perdiste);
    Frames(100);
    EXPECT_TRUE(gp->TimelineTocando());
    EXPECT_DOUBLE_EQ(director->speed(), 1.0);
}

TEST_F(GameplayTest, LifeAtZeroSlowsTheSongThenLosesAndTouchesAreIgnored) {
    // At 300 a miss, life goes from 500 to 200 and the second miss takes it to zero or below.
    Build(EveryHalfSecond(6), {.vidaMaxima = 500});
    int perder = 0;
    gp->AlPerder.AddListener([&] { ++perder; });
    runner->RunUntil([&] { return gp->perdiste; }, 2000);
    EXPECT_LE(score->vida, 0);
    EXPECT_FALSE(score->perdioPorObjetivos);
    gp->KeyDown(1);
    EXPECT_FALSE(gp->GetRailsController()->IsRailPressed(1));
    // 170 frames are about 2.8 s and 190 about 3.2 s, which brackets the 3 s slow-down.
    Frames(170);
    EXPECT_EQ(perder, 0);
    Frames(20);
    EXPECT_EQ(perder, 1);
    EXPECT_FALSE(gp->TimelineTocando());
}

TEST_F(GameplayTest, WholeLevelPlayedPerfectlyScoresTheChartMaximum) {
    std::vector<NotaDef> chart = EveryHalfSecond(12);
    // The twelve taps end at 7.5, so this long note starts on a free rail and ends at 9.2, before
    // the run to 10.0.
    chart.push_back({1, 8.2, 1.0});
    Build(chart);
    int ganar = 0;
    gp->AlGanar.AddListener([&] { ++ganar; });
    PlayPerfectly(*this, gp, [&] { Frames(1); }, [&](double t) { RunTo(t); }, feed);
    RunTo(10.0);
    Frames(2);
    EXPECT_EQ(ganar, 1);
    EXPECT_GT(score->puntajeMaximo, 0.f);
    // The tenth hit already enters tier x2, so the two totals agree only if the chart maximum
    // counts combo tiers as play does.
    EXPECT_FLOAT_EQ(score->puntos, score->puntajeMaximo);
    // Twelve taps plus the long note, which counts once.
    EXPECT_EQ(score->maxCombo, 13);
}

TEST_F(GameplayTest, BadChartModeIsAnErrorAndNotesBeyondTheRailsLandOnRealRails) {
    GlobalData::ModoDeNivel(static_cast<LevelMode>(7));
    // The engine is set up by hand because the error must appear as soon as the component is
    // added.
    engine = std::make_unique<platform::Engine>();
    auto* go = platform::GameObject::Create("Gameplay");
    go->AddComponent<MngGameplay>();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "El modo de nivel NO esta contemplado"));
    engine.reset();

    Build({});
    std::string json = ChartJson({{0, 2.0}}, 4);
    auto chart = LevelData::CrearFromJSON(json, nullptr);
    // Positions 1.7 and -0.4 lie on either side of the 0 to 1 range, so both ends of the rail
    // mapping are tried.
    chart.notasLevel[0]->posicionNormalizada = 1.7f;
    chart.notasLevel.push_back(std::make_unique<LevelData::Nota>());
    chart.notasLevel.back()->posicionNormalizada = -0.4f;
    chart.notasLevel.back()->segundo = 3;
    chart.RepartirNotasEnRielesYEliminarColisiones(4);
    for (const auto& n : chart.notasLevel) {
        EXPECT_GE(n->posicion, 0);
        EXPECT_LE(n->posicion, 3);
    }
}

}  // namespace
}  // namespace gameplaytest
