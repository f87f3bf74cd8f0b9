// The song scene as its builder makes it, entered as the command line does
// (`--song`, `--campaign-level`, `--chart`), on the authored content: scoring
// rules, campaign and songs. Played with the rail keys, Escape and taps on the
// HUD's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/AnalyticsManager.h"
#include "content/scenes/LoadScene.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/SongEntry.h"
#include "core/content/CampaniaData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "core/state/LoadScreen.h"
#include "core/state/MngCurrency.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "gameplay/UiPopPause.h"
#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"
#include "platform/serial/Json.h"
#include "platform/ui/EventSystem.h"
#include "services/LanguageManager.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;
using platform::KeyCode;

struct Nota {
    int rail;
    double segundo;
    double duracion = 0;
};

std::string ChartJson(const std::vector<Nota>& notas) {
    platform::Json list = platform::Json::array();
    for (const Nota& n : notas)
        list.push_back({{"posicionNormalizada", (n.rail + 0.5) / 4}, {"segundo", n.segundo}, {"duracion", n.duracion},
                        {"contVibracion", 0}, {"contEfectoParticulas", 0}});
    return platform::Json{{"versformat", 5}, {"songId", "song_neon"}, {"strName", "Prueba"},
                          {"cantRielesBase", 4}, {"notasLevel", list}}
        .dump();
}

class BuiltSongSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        h = std::make_unique<testsupport::Harness>();
        RegisterScenes(h->engine());
        MngInputBasico::Inicializar();
        AnalyticsManager::ClearLog();
    }
    void TearDown() override {
        h.reset();
        Clear();
    }
    static void Clear() {
        GlobalData::ResetCurrentPlay();
        GlobalData::SetCampania(nullptr);
        LoadScreen::logosShowed = false;
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
    }

    // Enters the song scene as `zunquenzo --song ...` does and waits for play.
    void Enter(SongEntry entry) {
        std::string scene, error;
        ASSERT_TRUE(entry.Entrar(scene, error)) << error;
        ASSERT_TRUE(h->LoadNow(scene));
        BuildPersistentServices();
        LanguageManager::StartManager();
        gp = MngGameplay::Singleton();
        ASSERT_NE(gp, nullptr);
        ui = gp->UiGameplay();
        score = gp->GetMngVidaYPuntos();
        ASSERT_TRUE(ui && score);
        ASSERT_TRUE(h->RunUntil([&] { return gp->TimelineTocando(); }, 30));
    }
    // A player-made level of the given notes, on song_neon.
    void EnterChart(const std::vector<Nota>& notas) {
        std::filesystem::path file = h->dataDir() / "prueba.json";
        std::ofstream(file) << ChartJson(notas);
        Enter({"song_neon", file.string(), 0});
    }

    // Plays the chart's notes with the rail keys, each key down in the frame that
    // reaches its note and up at the note's end, until `done` holds or every
    // note has been played.
    void Play(const std::function<bool()>& done = [] { return false; }) {
        const auto& keys = MngInputBasico::_keyboardInputs;
        std::vector<const LevelData::Nota*> notas;
        for (const auto& n : *gp->notas) notas.push_back(n.get());
        size_t next = 0;
        std::map<int, double> held;  // rail -> release time
        for (int f = 0; f < 60 * 120 && !done(); ++f) {
            if (next == notas.size() && held.empty()) break;
            double t = gp->Tiempo() + h->step();  // queued input acts in the next frame
            for (auto it = held.begin(); it != held.end();)
                if (t >= it->second) {
                    h->KeyUp(keys[static_cast<size_t>(it->first)]);
                    it = held.erase(it);
                } else {
                    ++it;
                }
            while (next < notas.size() && notas[next]->segundo <= t && !held.count(notas[next]->posicion)) {
                const LevelData::Nota& n = *notas[next++];
                h->KeyDown(keys[static_cast<size_t>(n.posicion)]);
                held[n.posicion] = std::max(n.segundo + n.duracion + h->step(), t + h->step() / 2);
            }
            h->Frames(1);
        }
    }
    void Tap(platform::Button* b) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(platform::EventSystem::current()->ClickObject(b->gameObject())) << b->gameObject()->name();
        h->Frames(1);
    }
    size_t DrawsWith(const std::string& material) const {
        size_t n = 0;
        for (const auto& e : platform::DrawList::LastFrame().entries()) n += e.material == material;
        return n;
    }

    std::unique_ptr<testsupport::Harness> h;
    platform::LogCapture log;
    MngGameplay* gp = nullptr;
    UIGameplay* ui = nullptr;
    MngVidaYPuntos* score = nullptr;
};

TEST_F(BuiltSongSceneTest, NotesTakeTheMaterialOfTheAuthoredComboTier) {
    Enter({"song_amanecer", "", 1});
    const DefinicionDePuntajesCombosEtc* rules = GlobalData::PuntosCombosEtc();
    ASSERT_GE(rules->comboBonus.size(), 2u);
    const int desde = rules->comboBonus[1].comboMinimo;
    EXPECT_EQ(DrawsWith(rules->comboBonus[1].materialDeNotas), 0u);
    Play([&] { return score->combo >= desde; });
    ASSERT_EQ(score->combo, desde);
    h->Frames(1);
    // Buttons and notes are drawn with the tier's material, no longer the plain one.
    EXPECT_GT(DrawsWith(rules->comboBonus[1].materialDeNotas), 4u);
    EXPECT_EQ(DrawsWith("nota"), 0u);
}

TEST_F(BuiltSongSceneTest, APerfectPlayScoresTheMaximumWhenALongNoteSpansLaterNotes) {
    // A 4 s long note held over 15 taps: it ends last, in a higher combo tier.
    std::vector<Nota> notas{{0, 1.0, 4.0}};
    for (int i = 0; i < 15; ++i) notas.push_back({1 + i % 3, 1.25 + 0.25 * i});
    EnterChart(notas);
    // No moment of the play scores above what the notes begun by then allow
    // (the bound a rival's running score is held to).
    float peor = 0;
    Play([&] {
        peor = std::max(peor, score->puntos - score->PuntajeMaximoHasta(gp->Tiempo() + 0.5));
        return false;
    });
    EXPECT_LE(peor, 0.f);
    EXPECT_GE(score->PuntajeMaximoHasta(1e9), score->puntajeMaximo);
    EXPECT_FLOAT_EQ(score->PuntajeMaximoHasta(0.5), 0);
    h->Frames(2);
    for (const auto& n : *gp->notas) ASSERT_GE(n->PrecisionToque(), 0.9f) << n->segundo;
    EXPECT_EQ(score->MaxCombo(), 16);
    EXPECT_FLOAT_EQ(score->puntos, 2700);  // 9 x 100 + 6 x 200 + (100 + 4 x 50) x 2
    EXPECT_FLOAT_EQ(score->puntajeMaximo, score->puntos);
    const DefinicionDePuntajesCombosEtc* rules = GlobalData::PuntosCombosEtc();
    EXPECT_FLOAT_EQ(rules->PorcentajeDeEstrella(4, score->puntos, score->puntajeMaximo, score->DificultadEstrellas()), 1);
}

TEST_F(BuiltSongSceneTest, ALossDuringTheRewindsAftermathKeepsPauseAway) {
    // Dense notes, all let go: life runs out within 3 s of the rewind's end.
    std::vector<Nota> notas;
    for (int i = 0; i < 40; ++i) notas.push_back({i % 4, 0.6 + 0.05 * i});
    EnterChart(notas);
    h->TapKey(KeyCode::Escape);
    h->Frames(1);
    UiPopPause* pausa = ui->popUpPausa.Get();
    ASSERT_TRUE(pausa && pausa->isOpened);
    Tap(ui->botonResumeFromPause.Get());
    ASSERT_FALSE(pausa->isOpened);
    UIPopLose* lose = ui->popUpPerdio.Get();
    ASSERT_TRUE(h->RunUntil([&] { return lose->isOpened; }, 60 * 10));
    ASSERT_TRUE(gp->Perdiste());

    h->Seconds(4);  // past the 3 s after the rewind
    EXPECT_FALSE(ui->BotonPausaMostrandose());
    h->TapKey(KeyCode::Escape);
    h->Frames(1);
    EXPECT_FALSE(pausa->isOpened) << "no pause dialog over the lose dialog";

    // Resuming a lost level neither rewinds nor plays its song.
    const double t = gp->Tiempo();
    gp->ResumeFromPause();
    h->Seconds(2);
    EXPECT_FALSE(gp->goingBackwards);
    EXPECT_FALSE(gp->TimelineTocando());
    EXPECT_DOUBLE_EQ(gp->Tiempo(), t);
}

TEST_F(BuiltSongSceneTest, LevelBeginReportsTheCampaignLevelsDifficulty) {
    // Campaign levels 1, 4 and 11 are authored at difficulties 0, 1 and 3.
    struct Case {
        const char* song;
        int level;
        const char* difficulty;
    };
    for (Case c : {Case{"song_amanecer", 1, "1"}, Case{"song_amanecer", 4, "2"}, Case{"song_neon", 11, "4"}}) {
        SCOPED_TRACE(c.level);
        Enter({c.song, "", c.level});
        std::vector<AnalyticsEvent> begins;
        for (const AnalyticsEvent& e : AnalyticsManager::Log())
            if (e.name == "LevelBegin") begins.push_back(e);
        ASSERT_EQ(begins.size(), 1u);
        EXPECT_EQ(begins[0].Param("level"), std::to_string(c.level));
        EXPECT_EQ(begins[0].Param("difficulty"), c.difficulty);
        EXPECT_EQ(begins[0].Param("song"), GlobalData::NivelDeCampaniaActual()->Song()->strSongName);
        TearDown();
        SetUp();
    }
    // A player-made level reports no level begin.
    EnterChart({{0, 1.0}});
    for (const AnalyticsEvent& e : AnalyticsManager::Log()) EXPECT_NE(e.name, "LevelBegin");
}

TEST_F(BuiltSongSceneTest, ALostCampaignLevelReportsItsCause) {
    // Every note let go: life runs out on level 1; level 4 allows 10 misses.
    struct Case {
        int level;
        const char* event;
    };
    for (Case c : {Case{1, "PerdioPorVida"}, Case{4, "PerdioObjNotasPerdidas"}}) {
        SCOPED_TRACE(c.level);
        Enter({"song_amanecer", "", c.level});
        ASSERT_TRUE(h->RunUntil([&] { return gp->Perdiste(); }, 60 * 120));
        std::vector<AnalyticsEvent> losses;
        for (const AnalyticsEvent& e : AnalyticsManager::Log())
            if (e.name.rfind("Perdio", 0) == 0) losses.push_back(e);
        ASSERT_EQ(losses.size(), 1u);
        EXPECT_EQ(losses[0].name, c.event);
        EXPECT_EQ(losses[0].Param("LevelNum"), "Level_" + std::to_string(c.level));
        TearDown();
        SetUp();
    }
}

TEST_F(BuiltSongSceneTest, TheResultsAndTheLoseDialogReportWithoutAnyAnalyticsComponent) {
    auto sinComponente = [&] {
        if (AnalyticsManager* a = AnalyticsManager::Instance()) platform::Destroy(a);
        h->Frames(1);
        ASSERT_EQ(AnalyticsManager::Instance(), nullptr);
    };
    auto eventos = [](const std::string& name) {
        std::vector<AnalyticsEvent> out;
        for (const AnalyticsEvent& e : AnalyticsManager::Log())
            if (e.name == name) out.push_back(e);
        return out;
    };
    // Level 1 won: its result is reported as it is stored.
    Enter({"song_amanecer", "", 1});
    sinComponente();
    Play();
    ASSERT_TRUE(h->RunUntil([&] { return gp->Ganaste(); }, 60 * 60));
    UIPuntajeFinal* results = ui->popupWin.Get();
    ASSERT_TRUE(h->RunUntil([&] { return !eventos("LevelEnd").empty(); }, 60 * 10));
    std::vector<AnalyticsEvent> ends = eventos("LevelEnd");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Param("level"), "1");
    EXPECT_EQ(ends[0].Param("score"), std::to_string(results->resultado.puntajeFinal));
    TearDown();
    SetUp();

    // Level 1 lost, the revive declined: both are reported.
    Enter({"song_amanecer", "", 1});
    sinComponente();
    UIPopLose* lose = ui->popUpPerdio.Get();
    ASSERT_TRUE(h->RunUntil([&] { return lose->EstadoActual() == UIPopLose::Estado::Oferta; }, 60 * 120));
    Tap(lose->btnNoRevivir.Get());
    ASSERT_EQ(eventos("Revivir_Declined").size(), 1u);
    EXPECT_EQ(eventos("Revivir_Declined")[0].Param("LevelNum"), "Level_1");
    ASSERT_EQ(eventos("LevelLose").size(), 1u);
    EXPECT_EQ(eventos("LevelLose")[0].Param("level"), "1");
}

TEST_F(BuiltSongSceneTest, TheHudShowsThePlayersNameAsWrittenAndFollowsItsChanges) {
    GlobalData::AuthorName("Zoe");
    Enter({"song_amanecer", "", 1});
    TextUserName* name = ui->mainUserText.Get();
    ASSERT_NE(name, nullptr);
    platform::Text* label = name->text.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->gameObject()->activeInHierarchy());
    EXPECT_EQ(label->text, "Zoe");
    GlobalData::AuthorName("<b>Ana</b>");
    EXPECT_EQ(label->text, "<b>Ana</b>");
    EXPECT_FALSE(label->supportRichText);
    GlobalData::AuthorName("");
}

}  // namespace
