// The level's frame step (hit zone, misses, held notes, objective check) with
// four presses a frame, on a short and on a very long chart: the cost must not
// grow with the chart, and steady play must not allocate.
#include <benchmark/benchmark.h>

#include "ChartRatio.h"

#include <chrono>

#include "bench/AllocationCounter.h"

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/serial/Json.h"
#include "platform/timeline/Timeline.h"

namespace {

using namespace game;
using TipoDeNota = LevelData::TipoDeNota;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kPaso = 0.25;  // a group of four notes every quarter second

std::shared_ptr<DefinicionDePuntajesCombosEtc> Rules() {
    auto r = std::make_shared<DefinicionDePuntajesCombosEtc>();
    // Called by hand because these rules are built in code and not deserialised; the tables are
    // filled after it.
    r->OnAfterDeserialize();
    auto grade = [](float min, float pct) {
        DefinicionDePuntajesCombosEtc::ValorDePrecision v;
        v.precisionMinimaNecesaria = min;
        v.porcentajePuntaje = pct;
        return v;
    };
    // Listed from the highest minimum down. The last entry, at -1, matches the precision Restart
    // gives to a note that has not been hit.
    r->valorDePrecisions = {grade(0.95f, 1), grade(0.8f, 0.7f), grade(0, 0.4f), grade(-1, 0)};
    r->comboBonus = {{0, 1, ""}, {10, 2, ""}, {20, 3, ""}};
    r->curacion->EsRelativo(false);
    r->puntos->Set(TipoDeNota::Simple, 100);
    r->puntos->Set(TipoDeNota::Larga, 100);
    r->puntos->Set(TipoDeNota::ColaDeLarga, 10);
    r->dano->Set(TipoDeNota::Simple, 10);
    r->dano->Set(TipoDeNota::Larga, 10);
    r->curacion->Set(TipoDeNota::ColaDeLarga, 30);
    r->comboDa->Set(TipoDeNota::Simple, 1);
    r->comboDa->Set(TipoDeNota::Larga, 1);
    r->comboQuita->Set(TipoDeNota::Simple, 1);
    return r;
}

// Rails 0 to 2 tap notes, rail 3 a short long note, every quarter second.
std::string Chart(int notes) {
    platform::Json list = platform::Json::array();
    for (int i = 0; i < notes; ++i) {
        int rail = i % 4;
        // The integer division puts four notes on the same instant: note 9 is on rail 1 in group
        // 2, at 1.0 + 0.25 * 2 = 1.5 seconds.
        double t = 1.0 + kPaso * (i / 4);
        // The half aims at the middle of the rail, so rail 1 of 4 gives 0.375. The 0.2 second
        // notes on rail 3 end before the next one there, 0.25 seconds later.
        list.push_back({{"posicionNormalizada", (rail + 0.5) / 4},
                        {"segundo", t},
                        {"duracion", rail == 3 ? 0.2 : 0.0},
                        {"contVibracion", 0},
                        {"contEfectoParticulas", 0}});
    }
    platform::Json j{{"songId", "bench"}, {"cantRielesBase", 4}, {"notasLevel", list}};
    return j.dump();
}

struct Level {
    // The first member is destroyed last, so the engine outlives the song and the raw pointers
    // below, which own nothing.
    platform::Engine engine;
    std::unique_ptr<SongData> song = std::make_unique<SongData>();
    platform::Timeline* director = nullptr;
    MngGameplay* gp = nullptr;
    double end = 0;

    explicit Level(int notes) {
        platform::Log::SetPrintLevel(2);
        GlobalData::SetPuntosCombosEtc(Rules());
        // Leaves a little over 2 seconds after the last group. For 400 notes that group is at
        // 25.75 and the end at 28 seconds; for 100,000 notes the end is at 6,253 seconds.
        end = 1.0 + kPaso * (notes / 4) + 2.0;
        for (double t = 0.5; t < end; t += 0.5) song->songBeats.push_back(t);
        auto nivel = std::make_shared<CampaniaData::NivelDeCampania>();
        nivel->jsonNivel = Chart(notes);
        auto dif = std::make_shared<DefinicionDificultad>();
        // Misses cost 10 each, so it would take a hundred million of them to use up this life and
        // end the play.
        dif->vidaMaxima = 1000000000;
        // The level's difficulty is the campaign's first.
        auto campania = std::make_shared<CampaniaData>();
        campania->dificultades = {dif};
        campania->nivelesDeCampania = {nivel};
        GlobalData::SetCampania(campania);
        nivel->dificultad = 0;
        // The campaign level gets a plain pointer while this struct keeps ownership, so the
        // campaign must be dropped from GlobalData before the song is freed.
        nivel->cancion = song.get();
        nivel->objetivo = TypeOfObjective::ComboMayor;
        nivel->objetivoCantidad = 1 << 30;  // checked every frame, never met
        GlobalData::ModoDeNivel(LevelMode::Campaign);
        GlobalData::NivelDeCampaniaActualIndex(0);
        // The timeline is 10 seconds longer than the part played, so Frame restarts the song well
        // before the timeline runs out.
        double duration = end + 10;
        director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [duration](platform::Timeline& t) { t.SetDuration(duration); });
        auto* go = platform::GameObject::Create("Gameplay");
        gp = go->AddComponentWith<MngGameplay>([this](MngGameplay& g) { g.director = director; });
        go->AddComponentWith<MngVidaYPuntos>([this](MngVidaYPuntos& s) { s.gameplay = gp; });
        // The new components get a first frame before StartGame, and another one after it before
        // any measuring begins.
        engine.Step(kFrame);
        gp->StartGame();
        engine.Step(kFrame);
    }
    ~Level() {
        // GlobalData outlives this struct. Clearing it here, before the members are destroyed,
        // keeps it from holding a level whose song is gone, and lets the next Level start afresh.
        GlobalData::ResetCurrentPlay();
        GlobalData::SetCampania(nullptr);
        GlobalData::SetPuntosCombosEtc(nullptr);
    }

    // The song from the top again, every note unhit.
    void Restart() {
        // Clears what the last pass left on the notes. Without it a second pass would run over
        // notes already played, and its frames would no longer do the same work.
        for (auto& n : *gp->notas) {
            n->bloqueada = false;
            n->precisionToque = -1;
            n->duracionTocado = 0;
        }
        // The zone indices and the last recorded time have to go back together with the director,
        // or they would still point at the end of the chart while the song is at 0.
        gp->indiceMenorEnLaZona = gp->indiceMayorEnLaZona = 0;
        gp->ultimoTiempoRegistrado = 0;
        director->SetTime(0);
    }

    void Frame() {
        // A 400-note chart restarts about every 1,680 frames. In the ratio run the long chart
        // plays only some 343 of its 6,253 seconds, so resetting its 100,000 notes is not part of
        // that figure.
        if (director->time() + kFrame >= end) Restart();
        director->SetTime(director->time() + kFrame);
        // Keys go down before the step and up after it, so each step sees four fresh presses and
        // the releases are part of the frame's cost.
        for (int r = 0; r < 4; ++r) gp->KeyDown(r);
        gp->PasoDeFrame();
        for (int r = 0; r < 4; ++r) gp->KeyUp(r);
    }
};

void RunFrames(benchmark::State& state, int notes) {
    Level level(notes);
    for (int i = 0; i < 600; ++i) level.Frame();  // warm up: every buffer at its size
    // Read after the warm-up, so that building the level and growing the buffers do not count as
    // allocations of steady play.
    long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        level.Frame();
        ++frames;
    }
    long long allocations = bench::Allocations() - before;
    // The counter covers the whole program, so anything allocated inside the loop shows up: 50
    // allocations over 1,000 frames give 0.05. The check avoids dividing by zero when no frame
    // ran.
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.SetItemsProcessed(frames);
}

void BM_GameplayFrame400Notes(benchmark::State& state) { RunFrames(state, 400); }
void BM_GameplayFrame100000Notes(benchmark::State& state) { RunFrames(state, 100000); }
BENCHMARK(BM_GameplayFrame400Notes);
BENCHMARK(BM_GameplayFrame100000Notes);

// Both charts timed the same way, reported as their ratio.
void BM_GameplayFrameRatio(benchmark::State& state) { MeasureChartRatio<Level>(state, 20000); }
// A single iteration, since MeasureChartRatio already runs 20,000 timed frames for each chart.
BENCHMARK(BM_GameplayFrameRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
