// The road of one campaign level, headless from the first scene: the boot
// reaches the menu, the carousel's focused card starts its level, the song is
// played with the rail keys on the chart's notes, and the results lead back to
// the menu; then a repeat of the won level and a lost play with its revive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <memory>
#include <set>

#include "content/scenes/SongScene.h"
#include "core/content/CampaniaData.h"
#include "core/content/LevelData.h"
#include "core/content/LevelResult.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "menu/AnimZunMenu.h"
#include "platform/engine/Log.h"
#include "menu/BotonDeNivel.h"
#include "menu/ControlSliderNiveles.h"
#include "platform/ui/EventSystem.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class CampaignRoadTest : public boottest::RoadFixture {};

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(CampaignRoadTest, FirstWinPaysStoresAndAdvancesARepeatPaysHalfALossRevivesOnce) {
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    MngInputBasico::Inicializar();
    ControlSliderNiveles* carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    ASSERT_EQ(nivel, GlobalData::NivelDeCampaniaActual());
    const int indice = nivel->Indice();
    EXPECT_FALSE(nivel->Completado());
    EXPECT_EQ(Focused(carrusel)->Estrellas(), 0);
    const std::filesystem::path saveFile = h->dataDir() / "save.dat";
    ASSERT_TRUE(std::filesystem::exists(saveFile));
    const std::string savedBefore = Contents(saveFile);

    // The first win: full coins, stars, precision, the stored result, the save.
    UIPuntajeFinal* results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    MngVidaYPuntos* score = MngGameplay::Singleton()->GetMngVidaYPuntos();
    const int coins = UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos,
                                                     score->puntajeMaximo, false);
    EXPECT_GT(coins, 0);
    EXPECT_EQ(results->cantCoinsToWin, coins);
    EXPECT_EQ(results->resultado.puntajeFinal, static_cast<int>(score->puntos));
    EXPECT_GT(results->resultado.precision, 0.9f);
    EXPECT_EQ(results->resultado.CantEstrellas(), 5);
    EXPECT_TRUE(GlobalData::animarPasoAlSigNivel);
    const LevelResult stored = LevelResult::CargarData(indice);
    EXPECT_TRUE(stored.completado);
    EXPECT_EQ(stored.puntajeFinal, results->resultado.puntajeFinal);
    EXPECT_EQ(stored.CantEstrellas(), 5);
    EXPECT_NE(Contents(saveFile), savedBefore) << "save.dat was not rewritten";

    // Back to the menu: the base coins in the wallet, the carousel on the next level.
    std::optional<platform::LogCapture> log(std::in_place);
    carrusel = LeaveResults(results);
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    EXPECT_FALSE(GlobalData::animarPasoAlSigNivel);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    EXPECT_TRUE(log->Contains(AnimZunMenu::kLogFestejo)) << "the avatar celebrates the first win";
    EXPECT_TRUE(Focused(carrusel)->Jugable());
    EXPECT_NE(Focused(carrusel)->Nivel(), nivel);

    // The won level again, from the card on the left: half the coins, no advance.
    Tap(carrusel->SlotEnPosicion(carrusel->NivelesMostradosTotal() / 2 - 1)->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return !carrusel->Navegando(); }, 600));
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    EXPECT_EQ(Focused(carrusel)->Estrellas(), 5);
    results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    score = MngGameplay::Singleton()->GetMngVidaYPuntos();
    const int half = UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos,
                                                    score->puntajeMaximo, true);
    EXPECT_EQ(results->cantCoinsToWin, half);
    EXPECT_LT(half, coins);
    EXPECT_FALSE(GlobalData::animarPasoAlSigNivel);
    log.emplace();
    carrusel = LeaveResults(results);
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), coins + half);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    EXPECT_FALSE(log->Contains(AnimZunMenu::kLogFestejo));
    log.reset();

    // A loss with every note let go: one revive, then the final buttons.
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    UIPopLose* lose = LoseLevel(gp);
    ASSERT_TRUE(lose && lose->isOpened);
    ASSERT_EQ(lose->EstadoActual(), UIPopLose::Estado::Oferta);
    Tap(lose->btnRevivir->gameObject());
    AnswerNotice();
    EXPECT_TRUE(lose->GetIsRevived());
    EXPECT_FALSE(lose->isOpened);
    EXPECT_FALSE(gp->Perdiste());
    score = gp->GetMngVidaYPuntos();
    EXPECT_EQ(score->vida, score->VidaMaxima());

    ASSERT_EQ(LoseLevel(gp), lose);
    EXPECT_EQ(lose->EstadoActual(), UIPopLose::Estado::Final) << "no second offer";
    EXPECT_FALSE(lose->contRevivir->activeSelf());
    platform::Button* menu = lose->btnMenu->gameObject()->activeInHierarchy() ? lose->btnMenu.Get()
                                                                              : lose->btnMenuCentrado.Get();
    Tap(menu->gameObject());
    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    // The losses changed neither the wallet nor the stored best.
    EXPECT_EQ(MngCurrency::Monedas(), coins + half);
    EXPECT_EQ(LevelResult::CargarData(indice).puntajeFinal, stored.puntajeFinal);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
}

// The ads client hears the menu's return to focus and every leave of a level
// that was not tripled: the results' next button, the pause dialog's replay
// and menu buttons. It shows nothing, and each leave goes on.
TEST_F(CampaignRoadTest, TheAdsClientHearsTheMenusFocusAndEveryLeaveOfALevel) {
    platform::LogCapture log;
    auto veces = [&](const std::string& linea) {
        int n = 0;
        for (const auto& e : log.Entries()) n += e.text.find(linea) != std::string::npos;
        return n;
    };
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(veces("RequestInterstitial"), 0);
    h->engine().SetApplicationFocus(false);
    h->engine().SetApplicationFocus(true);
    h->Frames(1);
    EXPECT_EQ(veces("RequestInterstitial"), 1);

    // The results of a first win, the triple declined: on to the next level.
    UIPuntajeFinal* results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    Tap(results->btnNoTriplicar.Get()->gameObject());
    AnswerNotice();
    ASSERT_EQ(veces("ShowInterstitial"), 0);
    Tap(results->contBtnsCampania->FindChild("Siguiente"));
    EXPECT_EQ(veces("ShowInterstitial"), 1);
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    MngGameplay* gp = ReachLevel(SongScene::Nombre(*GlobalData::CurrentSong()), MngGameplay::Singleton());
    ASSERT_NE(gp, nullptr);

    // The pause dialog's replay, then its menu button.
    auto enPausa = [&](std::vector<platform::Ref<platform::Button>>& botones) {
        h->TapKey(platform::KeyCode::Escape);
        h->Frames(1);
        for (auto& b : botones)
            if (b && b->gameObject()->activeInHierarchy()) return Tap(b->gameObject());
        ADD_FAILURE() << "no button of the pause dialog shows";
    };
    enPausa(gp->UiGameplay()->botonReplay);
    EXPECT_EQ(veces("ShowInterstitial"), 2);
    gp = ReachLevel(SongScene::Nombre(*GlobalData::CurrentSong()), gp);
    ASSERT_NE(gp, nullptr);
    h->Seconds(0.5);
    enPausa(gp->UiGameplay()->botonVolver);
    EXPECT_EQ(veces("ShowInterstitial"), 3);
    EXPECT_NE(ReachMenu(), nullptr);
}

}  // namespace

namespace {

using namespace game;

// The first four levels won in order, every note hit: the fourth, the first
// with long notes, held each to its end, scores the chart's maximum, as the
// three before it do.
TEST_F(CampaignRoadTest, LongNotesHeldToTheirEndsScoreTheChartsMaximum) {
    ControlSliderNiveles* carrusel = Boot();
    for (int level = 0; level < 3 && carrusel; ++level) {
        SCOPED_TRACE(level);
        UIPuntajeFinal* results = WinFocusedLevel(carrusel);
        ASSERT_NE(results, nullptr);
        carrusel = LeaveResults(results);
    }
    ASSERT_NE(carrusel, nullptr);
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 3);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    const auto longs = std::count_if(gp->notas->begin(), gp->notas->end(), [](const auto& n) { return n->duracion > 0; });
    ASSERT_GT(longs, 0);
    UIPuntajeFinal* results = PlayToResults(gp);
    ASSERT_NE(results, nullptr);
    for (const auto& n : *gp->notas)
        if (n->duracion > 0) {
            EXPECT_DOUBLE_EQ(n->duracionTocado, n->duracion) << "held to its end at " << n->segundo;
        }
    h->Frames(2);
    // The results count the score again from the notes: the same maximum.
    EXPECT_EQ(results->resultado.puntajeFinal, static_cast<int>(gp->GetMngVidaYPuntos()->puntajeMaximo));
}

}  // namespace
