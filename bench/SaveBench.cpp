// A save of a well-played game: the tree to and from "save.dat" and the cloud
// body, the file write itself, and reading a full player-made chart file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/content/LevelData.h"
#include "core/content/LevelResult.h"
#include "core/content/MngFiles.h"
#include "core/state/SaveData.h"
#include "platform/store/Files.h"

namespace {

// The contents depend on loop indices and constants alone, so each call gives an equal tree and
// the benchmarks that write it and those that read it back work on the same data.
game::SaveData FilledTree() {
    game::SaveData s;
    s.globalData.authorName = "bench player";
    s.globalData.dremloChallengePlayerInfo.userName = "bench";
    for (int i = 0; i < 40; ++i) s.ropaData.ropasID.push_back("ropa_item_" + std::to_string(i));
    for (int i = 0; i < 60; ++i) {
        game::LevelResult r;
        r.levelID = "Level_" + std::to_string(i + 1);
        r.completado = true;
        r.puntajeFinal = 123456 + i;
        r.cantEstrellasFloat = 3.5f;
        r.precision = 0.87f;
        r.maxCombo = 140;
        // The result goes into the list as its own JSON text, made here, so turning results into
        // text is not part of the timed loops.
        s.levelData.levelsResults.push_back(r.ToJsonText());
    }
    s.petData.pets = {"Basic"};
    for (int i = 0; i < 20; ++i) {
        // The flag alternates, true for challenge_0 and false for challenge_1, and the scores run
        // from 0 to 19000, so the entries are not all alike.
        game::ChallengeLevelSaveData c("challenge_" + std::to_string(i), i % 2 == 0, false);
        c.highScore = 1000 * i;
        c.startedTime = "05/06/2024 10:11:12";
        s.challengesData.challengeLevels.push_back(c);
    }
    for (int i = 0; i < 10; ++i) s.codesData.codesID.push_back("code_" + std::to_string(i));
    s.powerupData.powerUps = {game::PowerUpItemData{game::PowerUpType::Shield, 3, true}};
    return s;
}

// Makes a new folder on each call and points the data root at it. mkdtemp writes the final name
// over the six X characters in place, hence the local, writable string. The caller must remove the
// folder when done.
std::filesystem::path TempFolder() {
    std::string dir = (std::filesystem::temp_directory_path() / "zq-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    platform::DataFolder::SetRoot(dir);
    return dir;
}

void BM_SaveToNrbf(benchmark::State& state) {
    const game::SaveData s = FilledTree();
    for (auto _ : state) benchmark::DoNotOptimize(s.ToNrbf());
    // One more serialisation, after the timed loop, gives the size of a single result.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.ToNrbf().size()));
}
BENCHMARK(BM_SaveToNrbf);

void BM_SaveFromNrbf(benchmark::State& state) {
    // Serialised once before the loop, so the timing covers the parsing alone.
    const std::vector<std::uint8_t> bytes = FilledTree().ToNrbf();
    for (auto _ : state) benchmark::DoNotOptimize(game::SaveData::FromNrbf(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveFromNrbf);

void BM_SaveToCloudJson(benchmark::State& state) {
    const game::SaveData s = FilledTree();
    for (auto _ : state) benchmark::DoNotOptimize(s.ToCloudJson());
}
BENCHMARK(BM_SaveToCloudJson);

void BM_SaveFromCloudJson(benchmark::State& state) {
    const std::string text = FilledTree().ToCloudJson();
    for (auto _ : state) benchmark::DoNotOptimize(game::SaveData::FromCloudJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveFromCloudJson);

// What every save costs on the main thread: serialise and write atomically.
void BM_SaveWriteFile(benchmark::State& state) {
    std::filesystem::path dir = TempFolder();
    const game::SaveData s = FilledTree();
    // The tree is serialised again in each iteration, and from the second one on the write
    // replaces the "save.dat" left by the one before.
    for (auto _ : state) benchmark::DoNotOptimize(platform::Files::WriteBytes(dir / "save.dat", s.ToNrbf()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveWriteFile);

// Fills a chart to the custom note limit and saves it once; each iteration then loads the text and
// parses it, so the figure covers both steps.
void BM_ChartFileRead(benchmark::State& state) {
    std::filesystem::path dir = TempFolder();
    game::LevelData l;
    l.songId = "bench_song";
    l.cantRielesBase = 4;
    for (int i = 0; i < game::LevelData::MAX_NOTAS_CUSTOM; ++i) {
        auto n = std::make_unique<game::LevelData::Nota>();
        // Puts the note in the middle of one of four equal lanes: i = 0, 1, 2, 3 give 0.125,
        // 0.375, 0.625 and 0.875, then the cycle repeats.
        n->posicionNormalizada = (static_cast<float>(i % 4) + 0.5f) / 4.0f;
        n->segundo = 0.25 * i;
        n->duracion = i % 7 == 0 ? 0.5 : 0.0;
        l.notasLevel.push_back(std::move(n));
    }
    game::MngFiles::GuardarNivelEnDisco("nivelcustom_0.json", l.ToJsonText());
    for (auto _ : state) {
        std::optional<std::string> text = game::MngFiles::CargarNivelDeDisco("nivelcustom_0.json");
        game::LevelData read = game::LevelData::CrearFromJSON(*text, nullptr);
        benchmark::DoNotOptimize(read.notasLevel.data());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ChartFileRead);

}  // namespace
