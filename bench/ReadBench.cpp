// Reading each kind of JSON file the game takes from the player or its content:
// "prefs.json", a player-made level file, the save's cloud body and the
// "Languages" table, at their normal size (x1) and at a hundred times it (x100);
// the time must grow with the size, not with its square. The "Wide" cases are
// the hostile shape that used to be quadratic: one object of 80,000 members.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/content/ContentLoader.h"
#include "core/content/LevelData.h"
#include "core/content/LevelResult.h"
#include "core/state/SaveData.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "services/LanguageManager.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "zq-readbench-XXXXXX").string();
        if (!mkdtemp(d.data())) abort();
        return std::filesystem::path(d);
    }();
    return dir;
}

void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The preferences a player's game keeps (about a dozen), repeated `scale` times.
std::string PrefsText(int scale) {
    std::string ints, strings;
    for (int k = 0; k < scale; ++k) {
        std::string s = k ? "_" + std::to_string(k) : "";
        for (const char* key : {"GraphicsQuality", "PostProcess", "AnchoRieles", "languageModify", "sfxOn", "musicOn",
                                "vibration", "reviewAsked", "tutorialDone", "notifications"})
            ints += (ints.empty() ? "\"" : ",\"") + std::string(key) + s + "\":1";
        for (const char* key : {"Email", "lastNews"})
            strings += (strings.empty() ? "\"" : ",\"") + std::string(key) + s + "\":\"player@example.org\"";
    }
    return "{\"ints\":{" + ints + "},\"floats\":{},\"strings\":{" + strings + "}}";
}

void BM_ReadPrefs(benchmark::State& state) {
    const std::string text = PrefsText(static_cast<int>(state.range(0)));
    platform::DataFolder::SetRoot(Folder());
    Write(Folder() / "prefs.json", text);
    for (auto _ : state) {
        platform::Preferences::Reload();
        benchmark::DoNotOptimize(platform::Preferences::GetInt("GraphicsQuality"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPrefs)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A level of 100 notes; x100 is far past what the level folder accepts (its
// reader refuses it by size), so the chart reader is timed on the text.
std::string ChartText(int notes) {
    game::LevelData l;
    l.songId = "song_neon";
    l.strAuthor = "bench";
    l.strName = "bench";
    l.cantRielesBase = 4;
    for (int i = 0; i < notes; ++i) {
        auto n = std::make_unique<game::LevelData::Nota>();
        n->posicionNormalizada = (static_cast<float>(i % 4) + 0.5f) / 4.0f;
        n->segundo = 0.37 * i;
        n->duracion = i % 5 == 0 ? 0.6 : 0.0;
        l.notasLevel.push_back(std::move(n));
    }
    return l.ToJsonText();
}

void BM_ReadLevelFile(benchmark::State& state) {
    const std::string text = ChartText(100 * static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::optional<game::LevelData> l = game::LevelData::CrearFromJSONSiEsNivel(text, nullptr);
        benchmark::DoNotOptimize(l->notasLevel.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLevelFile)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The save of a well-played game; x100 has a hundred times its lists.
std::string CloudText(int scale) {
    game::SaveData s;
    s.globalData.authorName = "bench player";
    for (int i = 0; i < 40 * scale; ++i) s.ropaData.ropasID.push_back("ropa_item_" + std::to_string(i));
    for (int i = 0; i < 60 * scale; ++i) {
        game::LevelResult r;
        r.levelID = "Level_" + std::to_string(i + 1);
        r.completado = true;
        r.puntajeFinal = 123456 + i;
        r.cantEstrellasFloat = 3.5f;
        s.levelData.levelsResults.push_back(r.ToJsonText());
    }
    for (int i = 0; i < 20 * scale; ++i)
        s.challengesData.challengeLevels.emplace_back("challenge_" + std::to_string(i), i % 2 == 0, false);
    for (int i = 0; i < 10 * scale; ++i) s.codesData.codesID.push_back("code_" + std::to_string(i));
    return s.ToCloudJson();
}

void BM_ReadCloudBody(benchmark::State& state) {
    const std::string text = CloudText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(game::SaveData::FromCloudJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCloudBody)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The authored table; x100 repeats every key a hundred times under new names.
void BM_ReadLanguages(benchmark::State& state) {
    std::optional<platform::Json> table = game::ContentLoader::Load("Languages");
    platform::Json big = platform::Json::object();
    for (int k = 0; k < state.range(0); ++k)
        for (const auto& [key, texts] : table->items())
            platform::JsonAppendNew(big, k ? key + "_" + std::to_string(k) : key, texts);
    const std::string text = platform::JsonCompact(big);
    std::filesystem::path content = Folder() / "content";
    std::filesystem::create_directories(content);
    Write(content / "LanguagesBench.json", text);
    setenv("ZQ_CONTENT_DIR", content.c_str(), 1);
    for (auto _ : state) {
        game::LanguageManager::LoadTable("LanguagesBench");
        benchmark::DoNotOptimize(game::LanguageManager::dicTranslation.size());
    }
    unsetenv("ZQ_CONTENT_DIR");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLanguages)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// One object of 80,000 members: 0 prefs.json, 1 a level file, 2 a cloud body.
void BM_ReadWide(benchmark::State& state) {
    std::string members;
    for (int i = 0; i < 80000; ++i) members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    const std::string text = state.range(0) == 0 ? "{\"ints\":{" + members + "}}" : "{" + members + "}";
    platform::DataFolder::SetRoot(Folder());
    Write(Folder() / "prefs.json", text);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            platform::Preferences::Reload();
            benchmark::DoNotOptimize(platform::Preferences::GetInt("k79999"));
        } else if (state.range(0) == 1) {
            benchmark::DoNotOptimize(game::LevelData::CrearFromJSONSiEsNivel(text, nullptr));
        } else {
            benchmark::DoNotOptimize(game::SaveData::FromCloudJson(text));
        }
    }
}
BENCHMARK(BM_ReadWide)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
