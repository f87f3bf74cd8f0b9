// The results of a campaign level as a player leaves them, headless from the
// first scene: the triple offer taken pays into the wallet and "save.dat",
// "Repetir" plays the same level again, "Siguiente" the next one.
#include <gtest/gtest.h>

#include <string>

#include "backend/AnalyticsManager.h"
#include "core/content/LevelResult.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveData.h"
#include "gameplay/UiPopPause.h"
#include "services/Sprites.h"
#include "tests/content/scenes/Dibujado.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/support/SaveOnDisk.h"

namespace {

using namespace game;
using boottest::Dibujado;
using boottest::DibujadoBajo;

// Plays the first campaign level to its results screen, then leaves it by the tripled offer, the
// refusal button or the countdown. Expected amounts are read from the screen itself and compared
// with the wallet, the notices, the analytics log and the save file. The log is shared state, so
// the tests that check events clear it just before the step they measure. Pointers to campaign
// levels are taken from the carousel before play starts and serve later to tell which level is
// running.
class ResultsRoadTest : public boottest::RoadFixture {
protected:
    // With no notice shown yet this gives an empty string, so a comparison fails with a readable
    // message where back() on an empty vector would be undefined.
    std::string LastNotice() const {
        const std::vector<testsupport::Notice> all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    // Gives the first entry of that name in log order, or null, which the tests also use to prove
    // that an event was not sent. The pointer goes to an entry of the log: read it before the log
    // is cleared or grows.
    static const AnalyticsEvent* Event(const std::string& name) {
        for (const AnalyticsEvent& e : AnalyticsManager::Log())
            if (e.name == name) return &e;
        return nullptr;
    }
    // A snapshot of the file at the moment of the call; call it again after a step that should
    // have saved.
    SaveData Disk() { return testsupport::SaveOnDisk(h->dataDir()); }
};

// The first win and its repeat, each tripled: coins x3 at the tap, and the gems
// (2 or 3 on the first completion, 1 on a repeat) by the time their notice is
// answered, in the wallet and on disk.
TEST_F(ResultsRoadTest, TheTripleOfferPaysCoinsAndGemsOnceAndRepetirPlaysTheSameLevelAgain) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    const std::string scene = SongScene::Nombre(*nivel->Song());
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    // The note count of the first play, which the replays must match.
    const size_t notas = gp->notas->size();

    // The first pass plays the level as new, the second as already completed. The gameplay that
    // "Repetir" opens at the end of a pass is the one won in the next.
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "the repeat" : "the first win");
        UIPuntajeFinal* results = WinLevel(gp);
        ASSERT_NE(results, nullptr);
        MngVidaYPuntos* score = gp->GetMngVidaYPuntos();
        const int coins = results->cantCoinsToWin;
        EXPECT_EQ(coins, UIPuntajeFinal::MonedasGanadas(score->DificultadEstrellas(), score->puntos,
                                                        score->puntajeMaximo, repeat));
        // The first win may give 2 or 3, so the amount shown is taken as the reference for the
        // checks that follow.
        const int gems = results->cantGemas;
        if (repeat)
            EXPECT_EQ(gems, 1);
        else
            EXPECT_TRUE(gems == 2 || gems == 3) << gems;
        ASSERT_TRUE(results->btnTriplicar->gameObject()->activeInHierarchy());
        // The coins are shown tripled, the gems as they are: 40 coins and 2 gems read "+ 120" and
        // "+ 2".
        EXPECT_EQ(results->textBtnCoins->text, "+ " + std::to_string(coins * 3));
        EXPECT_EQ(results->textBtnGems->text, "+ " + std::to_string(gems));
        // As drawn: a video gives the coins and the gems, each beside its picture.
        const Dibujado oferta = DibujadoBajo(results->btnTriplicar->gameObject());
        EXPECT_TRUE(oferta.Muestra(sprites::kVideo));
        EXPECT_TRUE(oferta.Muestra(sprites::kMoneda) && oferta.Dice("+ " + std::to_string(coins * 3)));
        EXPECT_TRUE(oferta.Muestra(sprites::kGema) && oferta.Dice("+ " + std::to_string(gems)));

        // Both balances are read anew in each pass, as the second starts with what the first paid.
        // The cleared log likewise keeps the first pass's events from satisfying the second's
        // checks.
        const int wallet = MngCurrency::Monedas(), gemsBefore = MngCurrency::Gemas();
        AnalyticsManager::ClearLog();
        Tap(results->btnTriplicar->gameObject());
        EXPECT_TRUE(results->GetIsTriplicated());
        h->Frames(1);
        const Dibujado pagado = DibujadoBajo(results->contOnTriplicated.Get());
        EXPECT_TRUE(pagado.Muestra(sprites::kMoneda) && pagado.Dice(std::to_string(coins * 3)));
        EXPECT_TRUE(pagado.Muestra(sprites::kGema) && pagado.Dice(std::to_string(gems)));
        // The triple replaces the base reward and is not added to it: from 100 with 40 coins won
        // the wallet holds 220, not 260.
        EXPECT_EQ(MngCurrency::Monedas(), wallet + 3 * coins);
        EXPECT_EQ(Disk().currencyData.monedas, wallet + 3 * coins);
        const AnalyticsEvent* touched = Event("Duplicar_BtnTouched");
        ASSERT_NE(touched, nullptr);
        EXPECT_EQ(touched->Param("LevelNum"), "Level_1");
        const AnalyticsEvent* obtained = Event("Duplicar_Obtained");
        ASSERT_NE(obtained, nullptr);
        EXPECT_EQ(obtained->Param("CantGemas"), "Gemas_" + std::to_string(gems));
        EXPECT_EQ(Event("Duplicar_Declined"), nullptr);

        // The notices tell of the coins, then of the gems.
        EXPECT_EQ(LastNotice(), LanguageManager::Trad("score_tripled"));
        AnswerNotice();
        // The repeat's single gem takes the singular word, the first win's 2 or 3 the plural.
        EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_got") + " " + std::to_string(gems) + " " +
                                    LanguageManager::Trad(gems == 1 ? "shop_gem" : "shop_gems"));
        AnswerNotice();
        EXPECT_EQ(MngCurrency::Monedas(), wallet + 3 * coins);
        EXPECT_EQ(MngCurrency::Gemas(), gemsBefore + gems);
        SaveData disk = Disk();
        EXPECT_EQ(disk.currencyData.monedas, wallet + 3 * coins);
        EXPECT_EQ(disk.currencyData.gemas, gemsBefore + gems);
        EXPECT_TRUE(results->contOnTriplicated->activeSelf());
        EXPECT_EQ(results->textCoinsDuplicated->text, std::to_string(coins * 3));
        EXPECT_EQ(results->textGemsObtained->text, std::to_string(gems));
        EXPECT_FALSE(results->contBtnTriplicar->activeSelf());
        ASSERT_TRUE(results->contBtnsCampania->activeSelf());

        // The countdown stopped with the choice: no later grant of the base coins.
        h->Seconds(12);
        EXPECT_EQ(MngCurrency::Monedas(), wallet + 3 * coins);
        EXPECT_EQ(MngCurrency::Gemas(), gemsBefore + gems);
        // The log was last cleared before the tap, so this covers the whole wait as well.
        EXPECT_EQ(Event("Duplicar_Declined"), nullptr);

        // "Repetir": the same song scene afresh, on the same campaign level.
        Tap(results->contBtnsCampania->FindChild("Repetir"));
        // The replay's scene has the same name as the one being left, so the old gameplay is
        // handed over along with the name.
        gp = ReachLevel(scene, gp);
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
        // Winning must not move the position on when the level is repeated: index 0 is still level
        // 1, in memory and on disk.
        EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
        EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), nivel);
        EXPECT_EQ(Disk().globalData.currentLevelIndex, 0);
        // Checked before the loop below, which would pass without testing anything on an empty
        // list.
        ASSERT_EQ(gp->notas->size(), notas);
        EXPECT_FLOAT_EQ(gp->GetMngVidaYPuntos()->puntos, 0);
        for (const auto& n : *gp->notas) EXPECT_FALSE(n->Tocada());
        // Starting the level afresh leaves its stored completion in place.
        EXPECT_TRUE(LevelResult::CargarData(nivel->Indice()).completado);
    }
}

// "Siguiente" after the first win: the next campaign level's scene, the
// position one on (and saved), and the menu does not slide on a second time.
TEST_F(ResultsRoadTest, SiguientePlaysTheNextCampaignLevelAndTheMenuStaysOnIt) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    // Integer division gives the middle slot: with 5 shown, 5 / 2 = 2 is the focused one and slot
    // 3 holds the next level.
    const int centro = carrusel->NivelesMostradosTotal() / 2;
    CampaniaData::NivelDeCampania* primero = Focused(carrusel)->Nivel();
    CampaniaData::NivelDeCampania* siguiente = carrusel->SlotEnPosicion(centro + 1)->Nivel();
    ASSERT_TRUE(primero && siguiente && primero != siguiente);
    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    UIPuntajeFinal* results = WinLevel(gp);
    ASSERT_NE(results, nullptr);
    // The win leaves this step pending for the menu. "Siguiente" makes the step itself and must
    // clear the flag, or the menu would move on once more, to the third level.
    EXPECT_TRUE(GlobalData::animarPasoAlSigNivel);
    Tap(results->btnNoTriplicar->gameObject());
    AnswerNotice();
    const int coins = results->cantCoinsToWin;
    // The whole wallet equals this reward because the run began with none.
    EXPECT_EQ(MngCurrency::Monedas(), coins);

    Tap(results->contBtnsCampania->FindChild("Siguiente"));
    gp = ReachLevel(SongScene::Nombre(*siguiente->Song()), gp);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
    // The index counts from 0 and the label from 1, so index 1 is shown as level 2.
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), siguiente);
    EXPECT_FALSE(GlobalData::animarPasoAlSigNivel);
    EXPECT_EQ(Disk().globalData.currentLevelIndex, 1);
    EXPECT_EQ(gp->UiGameplay()->textLevelName->text, LanguageManager::Trad("level") + " 2");
    EXPECT_EQ(GlobalData::CurrentObjective(), siguiente->Objetivo());
    EXPECT_FLOAT_EQ(gp->GetMngVidaYPuntos()->puntos, 0);

    // Left from the pause: the carousel is on the level it was playing.
    h->Seconds(0.5);
    TapOpen(gp->UiGameplay()->botonPausa->gameObject());
    UiPopPause* pause = gp->UiGameplay()->popUpPausa.Get();
    ASSERT_TRUE(pause && pause->isOpened);
    EXPECT_EQ(pause->textNivelCancion->text,
              LanguageManager::Trad("level") + " 2: " + siguiente->Song()->strSongName);
    Tap(pause->btnMenu->gameObject());
    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 1);
    // Leaving from the pause neither completes the level nor pays for it: the focus stays here,
    // the wallet is unchanged and only the first level counts as completed.
    EXPECT_EQ(Focused(carrusel)->Nivel(), siguiente);
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    EXPECT_TRUE(LevelResult::CargarData(primero->Indice()).completado);
    EXPECT_FALSE(LevelResult::CargarData(siguiente->Indice()).completado);
}

// Left alone, the offer's countdown runs out: the base coins once, no gems.
TEST_F(ResultsRoadTest, TheCountdownRunningOutPaysTheBaseCoinsOnceAndNoGems) {
    ControlSliderNiveles* carrusel = Boot();
    ASSERT_NE(carrusel, nullptr);
    UIPuntajeFinal* results = WinFocusedLevel(carrusel);
    ASSERT_NE(results, nullptr);
    const int coins = results->cantCoinsToWin;
    // With a reward of 0 the wallet checks below would hold even if nothing were paid.
    ASSERT_GT(coins, 0);
    AnalyticsManager::ClearLog();
    // The limit follows the screen's own countdown plus 4 seconds of margin, at 60 frames a
    // second: a countdown of 10 gives 60 * 14 = 840 frames.
    ASSERT_TRUE(h->RunUntil([&] { return results->contBtnsCampania->activeSelf(); },
                            60 * (results->segundosTriplicar + 4)));
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_got") + " " + std::to_string(coins) + " " +
                                LanguageManager::Trad("score_coins"));
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    EXPECT_EQ(MngCurrency::Gemas(), 0);
    EXPECT_EQ(Disk().currencyData.monedas, coins);
    EXPECT_FALSE(results->GetIsTriplicated());
    EXPECT_FALSE(results->contBtnTriplicar->activeSelf());
    // Asserted first because the next line dereferences the event.
    ASSERT_NE(Event("Duplicar_Declined"), nullptr);
    EXPECT_EQ(Event("Duplicar_Declined")->Param("LevelNum"), "Level_1");
    AnswerNotice();
    h->Seconds(3);
    // Neither the time after the notice nor the way back to the menu may pay the coins a second
    // time.
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    Tap(results->contBtnsCampania->FindChild("Menu"));
    carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    EXPECT_EQ(Disk().currencyData.monedas, coins);
}

}  // namespace
