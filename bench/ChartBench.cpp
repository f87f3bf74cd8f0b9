// Reading a full player-made chart and laying it on its rails: what a song
// scene does once before play.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/content/LevelData.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"

namespace {

std::string ChartText() {
    game::LevelData l;
    l.songId = "bench_song";
    l.strAuthor = "bench";
    l.strName = "420 notes";
    l.cantRielesBase = 4;
    for (int i = 0; i < game::LevelData::MAX_NOTAS_CUSTOM; ++i) {
        auto n = std::make_unique<game::LevelData::Nota>();
        n->posicionNormalizada = (static_cast<float>(i % 4) + 0.5f) / 4.0f;
        n->segundo = 0.37 * i;
        n->duracion = i % 5 == 0 ? 0.6 : 0.0;  // some long notes run into the next on their rail
        l.notasLevel.push_back(std::move(n));
    }
    return l.ToJsonText();
}

void BM_ChartFromJsonAndDistribute(benchmark::State& state) {
    auto songs = std::make_shared<game::SongList>();
    songs->canciones.push_back(std::make_unique<game::SongData>());
    songs->canciones[0]->name = "bench_song";
    game::GlobalData::SetSongs(songs);
    const std::string text = ChartText();
    for (auto _ : state) {
        game::LevelData l = game::LevelData::CrearFromJSON(text, nullptr);
        l.RepartirNotasEnRielesYEliminarColisiones(-1);
        benchmark::DoNotOptimize(l.notasLevel.data());
    }
    game::GlobalData::SetSongs(nullptr);
}
BENCHMARK(BM_ChartFromJsonAndDistribute);

}  // namespace
