// The developer tools on the running game: unlock and reset everything from the
// menu, then the menu they go back to.
#include "core/state/MngDesbloqueo.h"

#include <gtest/gtest.h>

#include "menu/MainMenuManager.h"
#include "services/TransicionManager.h"
#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

class DesbloqueoTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        SaveData tree;
        tree.levelData.levelsResults = {Result(true, false, 5000), Result(true, false, 3000), Result(false, false, 200)};
        tree.globalData.currentLevelIndex = 2;
        tree.globalData.version = 1;
        WriteSave(tree);
        Boot();
        // The menu, once the transition into it has ended.
        ASSERT_TRUE(h->RunUntil([] { return MainMenuManager::Instance() && !TransicionManager::Bloqueado(); }, 900));
        h->Frames(2);
        tools = platform::GameObject::Create("Herramientas")->AddComponent<MngDesbloqueo>();
        ASSERT_GT(GlobalData::CampaniaCount(), 3);
    }
    // The tools end with a transition to the menu; wait for the new one.
    void BackInTheMenu() {
        MainMenuManager* antes = MainMenuManager::Instance();
        ASSERT_TRUE(h->RunUntil(
            [antes] { return MainMenuManager::Instance() && MainMenuManager::Instance() != antes && !TransicionManager::Bloqueado(); },
            900));
        h->Frames(3);
    }
    MngDesbloqueo* tools = nullptr;
};

TEST_F(DesbloqueoTest, UnlockCompletesEveryLevelFillsTheWalletAndGoesBackToTheFirstLevel) {
    GlobalData::NivelDeCampaniaActualIndex(3);
    tools->DesbloquearTodo();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    const SaveData disco = OnDisk();
    EXPECT_EQ(disco.globalData.currentLevelIndex, 0);
    EXPECT_EQ(disco.currencyData.monedas, MngDesbloqueo::kOroDesbloqueo);
    EXPECT_EQ(disco.currencyData.gemas, MngDesbloqueo::kGemasDesbloqueo);
    ASSERT_EQ(disco.levelData.levelsResults.size(), static_cast<size_t>(GlobalData::CampaniaCount()));
    for (int i = 0; i < GlobalData::CampaniaCount(); ++i) {
        EXPECT_TRUE(GlobalData::GetNivelDeCampania(i)->Completado()) << i;
        EXPECT_TRUE(LevelResult::CargarData(i).completado) << i;
    }
    EXPECT_EQ(LevelResult::CargarData(0).puntajeFinal, 5000);
    BackInTheMenu();
    for (int p = 0; p < GlobalData::CampaniaCount(); ++p)
        EXPECT_TRUE(GlobalData::GetNivelDeCampania(GlobalData::GetIndiceReordenado(p))->jugable) << p;
}

// The reset empties the wallet and the results in memory; the stored results stay,
// and the menu it returns to shows the save's own campaign again.
TEST_F(DesbloqueoTest, ResetEmptiesTheWalletGoesBackToTheFirstLevelAndKeepsTheStoredResults) {
    MngCurrency::AddMonedas(700, true);
    const std::vector<std::string> guardados = OnDisk().levelData.levelsResults;
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 2);
    tools->ResetearTodo();
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    EXPECT_TRUE(log.Contains("RESETEO NIVEL: 0 "));
    const SaveData disco = OnDisk();
    EXPECT_EQ(disco.globalData.currentLevelIndex, 0);
    EXPECT_EQ(disco.currencyData.monedas, 0);
    EXPECT_EQ(disco.currencyData.gemas, 0);
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    EXPECT_EQ(disco.levelData.levelsResults, guardados);

    BackInTheMenu();
    CampaniaData* c = GlobalData::Campania();
    EXPECT_TRUE(c->Item(0)->Completado());
    EXPECT_EQ(c->Item(0)->resultados.puntajeFinal, 5000);
    EXPECT_TRUE(c->Item(1)->Completado());
    EXPECT_FALSE(c->Item(2)->Completado());
    EXPECT_TRUE(c->Item(0)->jugable);
    EXPECT_TRUE(c->Item(GlobalData::GetIndiceReordenado(0))->jugable);
}

}  // namespace
}  // namespace game::statetest
