// The highway's per-frame work (the visible window moved by the song time, then
// every rail, button, marker and visible note drawn) on a short and on a very
// long chart at the same density: the cost must follow the visible notes, not
// the chart, and steady play must not allocate.
#include <benchmark/benchmark.h>

#include "ChartRatio.h"

#include <chrono>

#include "bench/AllocationCounter.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/GameRielesRenderer.h"
#include "gameplay/MngGameplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/serial/Json.h"
#include "platform/timeline/Timeline.h"

namespace {

using namespace game;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kPaso = 0.125;  // a note every eighth of a second, a long one in five

std::string Chart(int notes) {
    platform::Json list = platform::Json::array();
    for (int i = 0; i < notes; ++i) {
        int rail = i % 4;
        list.push_back({{"posicionNormalizada", (rail + 0.5) / 4},
                        {"segundo", 1.0 + kPaso * i},
                        {"duracion", i % 5 == 0 ? 0.4 : 0.0},
                        {"contVibracion", 0},
                        {"contEfectoParticulas", 0}});
    }
    platform::Json j{{"songId", "bench"}, {"cantRielesBase", 4}, {"notasLevel", list}};
    return j.dump();
}

struct Highway {
    platform::Engine engine;
    SongData song;
    platform::Timeline* director = nullptr;
    MngGameplay* gp = nullptr;
    GameRielesRenderer* renderer = nullptr;
    double end = 0;

    explicit Highway(int notes) {
        platform::Log::SetPrintLevel(2);
        auto nivel = std::make_shared<CampaniaData::NivelDeCampania>();
        nivel->jsonNivel = Chart(notes);
        nivel->cancion = &song;
        auto campania = std::make_shared<CampaniaData>();
        campania->nivelesDeCampania = {nivel};
        GlobalData::SetCampania(campania);
        GlobalData::ModoDeNivel(LevelMode::Campaign);
        GlobalData::NivelDeCampaniaActualIndex(0);
        end = 1.0 + kPaso * notes + 2.0;
        auto* cam = platform::GameObject::Create("Camera");
        cam->transform().localPosition = {0, 2, -2};
        cam->transform().localRotation = platform::Quaternion::Euler({30, 0, 0});
        cam->AddComponent<platform::Camera>();
        double duration = end + 10;
        director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [duration](platform::Timeline& t) { t.SetDuration(duration); });
        auto* zero = platform::GameObject::Create("PosicionTiempoCero");
        gp = platform::GameObject::Create("Gameplay")->AddComponentWith<MngGameplay>([&](MngGameplay& g) {
            g.director = director;
            g.posicionTiempoCero = zero;
        });
        renderer = platform::GameObject::Create("Autopista")->AddComponentWith<GameRielesRenderer>([](GameRielesRenderer& r) {
            r.topeDeNota = std::make_shared<platform::Mesh>(platform::Mesh::NoteCap());
            r.cuerpoDeNota = std::make_shared<platform::Mesh>(platform::Mesh::NoteBody());
            r.materialNota = std::make_shared<platform::Material>("nota");
            r.materialRiel = std::make_shared<platform::Material>("riel");
            r.materialPuntoCero = std::make_shared<platform::Material>("punto");
            r.spritePuntoCero = std::make_shared<Sprite>(Sprite::Quad("marcador"));
        });
        engine.Step(kFrame);
        renderer->OnControlTimeStart();
    }
    ~Highway() { GlobalData::ResetCurrentPlay(); }

    // One frame of the highway: the time pushed in, the draw, the list closed.
    void Frame() {
        double t = director->time() + kFrame;
        if (t >= end) t = 0;  // the song from the top again
        director->SetTime(t);
        renderer->SetTime(t);
        renderer->Dibujar();
        platform::DrawList::Current().Clear();
    }
};

void RunFrames(benchmark::State& state, int notes) {
    Highway h(notes);
    // Warm up over the whole short song, so every buffer has reached its size.
    for (int i = 0; i < 3300; ++i) h.Frame();
    long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        h.Frame();
        ++frames;
    }
    long long allocations = bench::Allocations() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["visible"] = h.renderer->CountVisibles();
    state.SetItemsProcessed(frames);
}

void BM_HighwayFrame400Notes(benchmark::State& state) { RunFrames(state, 400); }
void BM_HighwayFrame100000Notes(benchmark::State& state) { RunFrames(state, 100000); }
BENCHMARK(BM_HighwayFrame400Notes);
BENCHMARK(BM_HighwayFrame100000Notes);

// Both charts timed over the same stretch of song, reported as their ratio.
// 40 s of song: the short chart loops, as the long one never does.
void BM_HighwayFrameRatio(benchmark::State& state) { MeasureChartRatio<Highway>(state, 2400); }
BENCHMARK(BM_HighwayFrameRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
