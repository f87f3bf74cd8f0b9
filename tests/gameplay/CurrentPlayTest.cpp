// The current play written through the global state chooses the chart, song and
// difficulty the song scene's controller loads, in every level mode, on the
// authored content.
#include <gtest/gtest.h>

#include "core/content/LevelData.h"
#include "core/content/SongList.h"
#include "gameplay/MngGameplay.h"
#include "platform/timeline/Timeline.h"
#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

// Reduces a chart to its note start times in list order, so two charts can be compared with plain
// vector equality. Rails and durations take no part in that comparison.
std::vector<double> Segundos(LevelData& chart) {
    std::vector<double> out;
    for (const auto& n : chart.notasLevel) out.push_back(n->segundo);
    return out;
}

class CurrentPlayTest : public StateTest {
protected:
    // A song scene's controller, built on the current play; the chart it
    // loaded, as note times.
    std::vector<double> Controlador() {
        auto* director = platform::GameObject::Create("Director")->AddComponentWith<platform::Timeline>(
            [](platform::Timeline& t) { t.SetDuration(10); });
        escena = platform::GameObject::Create("Gameplay");
        gp = escena->AddComponentWith<MngGameplay>([&](MngGameplay& g) { g.director = director; });
        // The chart is read only after a frame has run. A controller without a chart yields an
        // empty list here instead of a null dereference, and the test's emptiness check reports
        // it.
        h->Frames(1);
        return gp->GetLevelData() ? Segundos(*gp->GetLevelData()) : std::vector<double>{};
    }
    // Builds the expected times straight from the JSON, without the controller. The times are
    // taken after the rail pass, so any change it makes to the note list is included.
    static std::vector<double> Esperado(const std::string& json) {
        LevelData chart = LevelData::CrearFromJSON(json, nullptr);
        chart.RepartirNotasEnRielesYEliminarColisiones(-1);
        return Segundos(chart);
    }
    void TearDown() override {
        // The mode is static and outlives the fixture, so it is put back for the tests that
        // follow.
        MngGameplay::elegirModoDeJuego = MngGameplay::ModoDeJuego::Jugando;
        StateTest::TearDown();
    }
    platform::GameObject* escena = nullptr;
    MngGameplay* gp = nullptr;
};

TEST_F(CurrentPlayTest, EveryModeLoadsTheChartItsScreenChose) {
    Boot();
    // Expectations are callables, so each lookup happens after elegir has set the state.
    struct Caso {
        const char* modo;
        std::function<void()> elegir;
        std::function<std::string()> chart;
        std::function<const DefinicionDificultad*()> dificultad;
        std::function<SongData*()> cancion;
    };
    // Declared before the table because the player-made case captures it by reference and fills it
    // when elegir runs.
    std::shared_ptr<LevelData> propio;
    const Caso casos[] = {
        {"campaign, display position 5 (list index 6)",
         [] {
             GlobalData::ModoDeNivel(LevelMode::Campaign);
             // Position 5 must resolve to list index 6, so using the position directly as an index
             // would pick Item(5) instead.
             GlobalData::NivelDeCampaniaActualIndex(5);
         },
         [] { return *GlobalData::Campania()->Item(6)->NivelJson(); },
         [] { return GlobalData::Campania()->Item(6)->Dificultad().get(); },
         [] { return GlobalData::Campania()->Item(6)->Song(); }},
        {"challenge, second stage",
         [] {
             GlobalData::ModoDeNivel(LevelMode::Challenge);
             GlobalData::UnlockNewChallenge(1);
             GlobalData::ProgressCurrentChallenge(100);
         },
         [] { return GlobalData::GetChallenge(1)->GetChallengeLevel(1)->SongJson(); },
         [] { return GlobalData::GetChallenge(1)->GetChallengeLevel(1)->Difficulty().get(); },
         [] { return GlobalData::GetChallenge(1)->GetChallengeLevel(1)->Song(); }},
        {"online, second song, hard",
         [] {
             GlobalData::ModoDeNivel(LevelMode::Online);
             GlobalData::SetOnlineSong(1);
             GlobalData::CurrentOnlineDifficulty(OnlineDifficulty::Hard);
         },
         [] { return *GlobalData::GetOnlineSong(1)->GetSong(OnlineDifficulty::Hard)->song; },
         [] { return GlobalData::GetOnlineSong(1)->GetSong(OnlineDifficulty::Hard)->songDifficulty.get(); },
         [] { return GlobalData::GetOnlineSong(1)->song; }},
        {"player-made level",
         [&] {
             GlobalData::ModoDeNivel(LevelMode::Custom);
             propio = std::make_shared<LevelData>(
                 LevelData::CrearFromJSON(*GlobalData::GetSong("song_brisa")->OriginalLevelData(), GlobalData::GetSong("song_brisa")));
             propio->strFileName = "nivelcustom_3.json";
             GlobalData::NivelDeUsuario(propio);
         },
         [] { return *GlobalData::GetSong("song_brisa")->OriginalLevelData(); },
         [] { return DefinicionDificultad::DificultadVacia(); },
         [] { return GlobalData::GetSong("song_brisa"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        // Drops the previous case's choice, so a mode cannot pass on leftover state.
        GlobalData::ResetCurrentPlay();
        c.elegir();
        std::vector<double> cargado = Controlador();
        // Two empty lists would compare equal, so a failed load has to be caught separately.
        EXPECT_FALSE(cargado.empty());
        EXPECT_EQ(cargado, Esperado(c.chart()));
        // Compares addresses: the controller must hold the same difficulty object, not an equal
        // copy.
        EXPECT_EQ(gp->dificultad.get(), c.dificultad());
        EXPECT_EQ(GlobalData::CurrentSong(), c.cancion());
        // The controller goes with its scene object, so gp is not read again until Controlador
        // assigns a new one.
        platform::Destroy(escena);
        h->Frames(1);
    }
}

}  // namespace
}  // namespace game::statetest
