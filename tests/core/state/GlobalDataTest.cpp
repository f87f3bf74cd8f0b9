// The persistent hub on the headless engine: the start-up load and its order,
// restarts on a replaced tree, the campaign unlock pass, the reward migration
// of old saves, the reconciliation of prizes and codes, and the profile values.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/AdManager.h"
#include "core/content/CodesToRedeem.h"
#include "core/content/ContentLoader.h"
#include "tests/core/state/StateFixture.h"
#include "tests/support/ScriptedClock.h"
#include "services/UISuperiorManager.h"

namespace game::statetest {
namespace {

// Names of the load steps, in the order the hub announces them through AlPasoDeCarga when the save
// needs the migration. Tests compare the whole vector, so a step that is added, dropped or moved
// in the hub has to change here at the same place.
const std::vector<std::string> kPasos = {
    "Perfil",
    "MngCurrency.LoadData",
    "CampaniaData.CargarData",
    "ChallengesList.LoadData",
    "TiemposDeRecompensas",
    "CosasGratisManager.Reset",
    "PetsManager.StartManager",
    "PowerupManager.Initialize",
    "ChallengesManager.Restart",
    "CodesToRedeem.CheckRemoteValue",
    "ChallengesList.GetRemoteValues",
    "CheckLevelsProgress",
    "CheckObtainedRewards",
    "CheckPremios",
    "CheckCodes",
    "Loaded",
};

// The list for a save that is already migrated. It is cut from a copy of kPasos, so the two
// expectations cannot drift apart when a step changes.
std::vector<std::string> SinMigracion() {
    std::vector<std::string> p = kPasos;
    std::erase(p, "CheckObtainedRewards");
    return p;
}

// Looks in the live tree, not in the file. The count must be exactly 1, so an outfit stored twice
// fails just as a missing one does.
bool Posee(const std::string& id) {
    const auto& ids = SaveManager::save->ropaData.ropasID;
    return std::count(ids.begin(), ids.end(), id) == 1;
}

using GlobalDataTest = StateTest;

TEST_F(GlobalDataTest, StartUpLoadsTheSaveFirstThenRunsEveryStepInOrder) {
    SaveData tree;
    tree.currencyData = {120, 7};
    tree.globalData.rankPoints = 40;
    WriteSave(tree);

    std::vector<std::string> pasos;
    // These flags are set inside the listener because the order shows nowhere else: once Boot
    // returns, every step has run and each condition could hold whatever the order was.
    bool saveListoAlEmpezar = false, monederoAntesDeLaCampania = false, mascotasAntesDeEscudos = false;
    GlobalData::AlPasoDeCarga.AddListener([&](const std::string& paso) {
        // The list is still empty at the first announced step only, so this samples the save
        // manager before the hub has reported anything else.
        if (pasos.empty()) saveListoAlEmpezar = SaveManager::initialized && SaveManager::save;
        // The wallet and the texts of the top bar are both checked, so the currency load must have
        // reached the screen too, not just the numbers, by the time the campaign step is
        // announced.
        if (paso == "CampaniaData.CargarData")
            monederoAntesDeLaCampania = MngCurrency::Monedas() == 120 &&
                                        UISuperiorManager::Instance()->oroText->text == "120" &&
                                        UISuperiorManager::Instance()->gemasText->text == "7";
        // The tree above names no pet, so "Basic" has to come from the pets' own start, which must
        // be done when the power-ups are announced.
        if (paso == "PowerupManager.Initialize")
            mascotasAntesDeEscudos = PetsManager::Instance()->CurrentPet() == std::optional<std::string>("Basic");
        pasos.push_back(paso);
    });
    Boot();
    EXPECT_EQ(pasos, kPasos);  // a save of version 0 is migrated
    EXPECT_TRUE(saveListoAlEmpezar);
    EXPECT_TRUE(monederoAntesDeLaCampania);
    EXPECT_TRUE(mascotasAntesDeEscudos);
    EXPECT_EQ(GlobalData::rankPoints, 40);
    EXPECT_TRUE(GlobalData::Singleton()->levelsChecked);
}

TEST_F(GlobalDataTest, ARestartThroughTheFirstSceneReloadsEveryOwnerAndNoneWritesTheOldTree) {
    Boot();
    GlobalData* hub = GlobalData::Singleton();
    // The shared pointer keeps the old tree alive after the manager has moved on to the new one,
    // and the copy by value records how it looked. An owner still holding the old tree would
    // change it without any other sign, and comparing the two at the end shows that.
    std::shared_ptr<SaveData> viejo = SaveManager::save;
    const SaveData copiaVieja = *viejo;

    SaveData nuevo;
    // Version 1 keeps the reward migration out of this load, which is why the steps are compared
    // with SinMigracion below.
    nuevo.globalData.version = 1;
    nuevo.globalData.rankPoints = 12;
    nuevo.globalData.authorName = "Old name";
    nuevo.currencyData = {77, 5};
    nuevo.ropaData.ropaEquipadaPorCategoria[0] = "top_star";
    nuevo.powerupData.powerUps = {{PowerUpType::Shield, 4, false}};
    ChallengeLevelSaveData progreso("tormenta", true, false);
    progreso.levelIndex = 1;
    progreso.actualScore = 500;
    nuevo.challengesData.challengeLevels = {progreso};
    // The outfit built from the old tree is in use when the restart comes.
    ASSERT_EQ(MngSkin::PrendaActual(RopaData::Categoria::Top)->ID(), "top_basic");

    // Added after the first Boot, so the list holds the steps of the restart alone.
    std::vector<std::string> pasos;
    GlobalData::AlPasoDeCarga.AddListener([&](const std::string& p) { pasos.push_back(p); });
    RestartWith(nuevo);

    EXPECT_EQ(pasos, SinMigracion());
    // The same hub object survives the return to the first scene and loads again, and the search
    // below proves that the scene did not leave a second one beside it.
    EXPECT_EQ(GlobalData::Singleton(), hub);
    EXPECT_EQ(h->engine().FindObjectsOfType<GlobalData>().size(), 1u);
    EXPECT_EQ(MngCurrency::Monedas(), 77);
    EXPECT_EQ(GlobalData::rankPoints, 12);
    EXPECT_EQ(GlobalData::legacyAuthorName, "Old name");
    EXPECT_EQ(PowerupManager::Instance()->Amount(), 4);
    EXPECT_FALSE(PowerupManager::Instance()->Shield()->active);
    ChallengeData* tormenta = GlobalData::Challenges()->GetChallenge("tormenta").get();
    EXPECT_TRUE(tormenta->Active());
    EXPECT_EQ(tormenta->CurrentLevelIndex(), 1);
    EXPECT_EQ(tormenta->AccumulatedScore(), 500);
    EXPECT_EQ(MngSkin::PrendaActual(RopaData::Categoria::Top)->ID(), "top_star");

    // Every owner now writes the new tree.
    MngCurrency::AddMonedas(1, true);
    // One shield on top of the 4 that were loaded gives the 5 expected in the tree below. An
    // amount left from the old tree would give another sum.
    PowerupManager::Instance()->AddShield(1);
    GlobalData::RopaList()->Buscar("hair_blue")->Adquirida(true);
    PetsManager::Instance()->SaveData();
    GlobalData::UnlockNewChallenge(1);
    GlobalData::TrophyHidden(true);
    MngSkin::CambiarRopa("bot_cargo", RopaData::Categoria::Bot, true, true);
    EXPECT_EQ(*viejo, copiaVieja);
    SaveData& t = Tree();
    // 77 coins from the new tree plus the 1 added above.
    EXPECT_EQ(t.currencyData.monedas, 78);
    EXPECT_EQ(t.powerupData.powerUps.at(0).amount, 5);
    EXPECT_TRUE(Posee("hair_blue"));
    EXPECT_EQ(t.petData.pets, std::vector<std::string>{"Basic"});
    EXPECT_TRUE(t.globalData.trophyHidden);
    EXPECT_EQ(t.ropaData.ropaEquipadaPorCategoria[1], "bot_cargo");
    // The new tree came with one challenge entry, "tormenta", and holds three after the unlock.
    EXPECT_EQ(t.challengesData.challengeLevels.size(), 3u);
    // Comparing the whole tree with the file shows that none of the changes above is left in
    // memory alone.
    EXPECT_EQ(OnDisk(), t);
}

// The duplicate has to take its GameObject with it, not just its component. The frame gives the
// engine the time to carry out the removal before the search.
TEST_F(GlobalDataTest, ASecondHubRemovesItsWholeObject) {
    Boot();
    GlobalData* hub = GlobalData::Singleton();
    platform::GameObject* otro = platform::GameObject::Create("Otro");
    otro->AddComponent<GlobalData>();
    h->Frames(1);
    EXPECT_EQ(GlobalData::Singleton(), hub);
    EXPECT_EQ(h->engine().FindObject("Otro"), nullptr);
    EXPECT_EQ(h->engine().FindObjectsOfType<GlobalData>().size(), 1u);
}

TEST_F(GlobalDataTest, TheUnlockPassFollowsTheDisplayOrderAndOnlySetsFlags) {
    // Display positions 5 and 6 show list indices 6 and 5.
    SaveData tree;
    tree.globalData.version = 1;
    // Every level starts as not completed; then list indices 0 and 6 are completed. Index 6 is the
    // one that tells display order from list order, since its neighbour differs between the two.
    tree.levelData.levelsResults.assign(12, Result(false));
    tree.levelData.levelsResults[0] = Result(true);
    tree.levelData.levelsResults[6] = Result(true);
    WriteSave(tree);
    Boot();
    CampaniaData* c = GlobalData::Campania();
    struct Caso {
        int lista;
        bool jugable;
    };
    // Level 0 opens the next position, list index 1, and nothing follows from there, so 2 and 4
    // stay shut. Level 6 stands at position 5, so its win opens position 6, which is list index 5.
    // A pass in list order would have opened index 7 instead.
    for (Caso caso : {Caso{0, true}, {1, true}, {2, false}, {4, false}, {6, true}, {5, true}, {7, false}})
        EXPECT_EQ(c->Item(caso.lista)->jugable, caso.jugable) << caso.lista;

    // A later pass never takes a level back.
    Tree().levelData.levelsResults[0] = Result(false);
    // Level 0 now reads as not completed, so nothing in the results would open level 1. The flag
    // set by hand must still be there after the pass.
    c->CargarData();
    c->Item(1)->jugable = true;
    GlobalData::Singleton()->CheckLevelsProgress();
    EXPECT_TRUE(c->Item(1)->jugable);
}

TEST_F(GlobalDataTest, OnlyAVersionZeroSaveHasItsChestsOpenedAndItsOutfitPrizesOwned) {
    // Both versions get the same results, so any difference in the outcome comes from the version
    // alone. The second round rebuilds the fixture by hand because Boot needs a new engine and
    // folder.
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        if (version == 1) {
            TearDown();
            SetUp();
        }
        SaveData tree;
        tree.globalData.version = version;
        tree.levelData.levelsResults.assign(12, Result(false));
        tree.levelData.levelsResults[0] = Result(true);  // coins
        tree.levelData.levelsResults[2] = Result(true);  // the "top_neon" jacket
        WriteSave(tree);
        std::vector<std::string> pasos;
        GlobalData::AlPasoDeCarga.AddListener([&](const std::string& p) { pasos.push_back(p); });
        Boot();
        bool migrada = version == 0;
        EXPECT_EQ(pasos, migrada ? kPasos : SinMigracion());
        // The migration has to reach both places: the text stored in the tree and the result held
        // by the live campaign item.
        for (int i : {0, 2}) {
            EXPECT_EQ(LevelResult::FromJsonText(Tree().levelData.levelsResults[i]).chestOpened, migrada) << i;
            EXPECT_EQ(GlobalData::Campania()->Item(i)->Resultados().chestOpened, migrada) << i;
        }
        // Level 1 was not completed, so its chest stays shut even in the migrated save.
        EXPECT_FALSE(LevelResult::FromJsonText(Tree().levelData.levelsResults[1]).chestOpened);
        // With version 1 the level is won but its chest is still closed, so the reconciliation of
        // prizes must not hand over the jacket.
        EXPECT_EQ(Posee("top_neon"), migrada);
        // The hub's first save marks the tree as migrated.
        GlobalData::SaveDataFromOutside();
        EXPECT_EQ(OnDisk().globalData.version, 1);
    }
}

// The cut of old scores outlives the session that made it, whoever saves next, and
// a cut score is never cut twice.
TEST_F(GlobalDataTest, OldScoresCutOnAVersionZeroSaveStayCut) {
    // The cut must hold whether the hub writes its own values first or some other owner saves the
    // tree directly, without going through the hub.
    for (bool hubSaves : {true, false}) {
        SCOPED_TRACE(hubSaves ? "the hub saves" : "another owner saves");
        if (!hubSaves) {
            TearDown();
            SetUp();
        }
        SaveData tree;
        tree.levelData.levelsResults.assign(5, Result(false));
        tree.levelData.levelsResults[0] = Result(true, false, 5000000);  // a level with a chest
        tree.levelData.levelsResults[1] = Result(false, false, 2000000);
        tree.levelData.levelsResults[3] = Result(true, false, 999999);
        tree.levelData.levelsResults[4] = Result(true, false, 500000000);
        WriteSave(tree);
        Boot();
        // Large scores are divided by 100: 5000000 gives 50000 and 2000000 gives 20000, while
        // 999999 stays as it is. The last one, 500000000, becomes 5000000, which is still large
        // enough to be cut again, so it is the value that would betray a second cut as 50000.
        const int cut[] = {50000, 20000, 1000, 999999, 5000000};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(GlobalData::Campania()->Item(i)->Resultados().puntajeFinal, cut[i]) << i;

        if (hubSaves) {
            GlobalData::SaveDataFromOutside();
        } else {
            SaveManager::Instance->SaveGameData(false);
        }
        // The next session starts from what is on disk.
        RestartWith(OnDisk());
        // After the second load, memory and file are both compared with the same numbers as
        // before: a lost cut would show the old score, a repeated one a smaller score.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(GlobalData::Campania()->Item(i)->Resultados().puntajeFinal, cut[i]) << i;
            EXPECT_EQ(LevelResult::FromJsonText(OnDisk().levelData.levelsResults[static_cast<std::size_t>(i)]).puntajeFinal,
                      cut[i])
                << i;
        }
        // The chest opened by the migration has to outlive the session as the scores do.
        EXPECT_TRUE(GlobalData::Campania()->Item(0)->Resultados().chestOpened);
    }
}

TEST_F(GlobalDataTest, WonPrizesAndRedeemedCodesGiveBackTheirOutfitsOnce) {
    // The real codes are loaded from the content and then extended, and the list is handed to the
    // hub before Boot so that the start-up pass works on it. The test keeps the shared pointer to
    // read the codes afterwards.
    auto codes = std::make_shared<CodesToRedeem>(CodesToRedeem::FromJson(*ContentLoader::Load("codes")));
    CodesData fantasma;
    fantasma.ID = "code_fantasma";
    fantasma.gift = TypeOfPremio::Ropa;
    fantasma.ropa = "ghost_item";  // not in the catalogue
    codes->data.push_back(fantasma);
    GlobalData::SetCodesToRedeem(codes);

    SaveData tree;
    tree.globalData.version = 1;
    tree.levelData.levelsResults.assign(12, Result(false));
    tree.levelData.levelsResults[8] = Result(true, true);    // "bot_neon", chest opened
    tree.levelData.levelsResults[11] = Result(true, false);  // "feet_storm", chest still closed
    // One redeemed code of each kind: one for an outfit, one for coins, the one above whose outfit
    // does not exist, and an id that no code has.
    tree.codesData.codesID = {"code_marca", "code_oro_500", "code_fantasma", "code_unknown"};
    tree.ropaData.ropasID = {"top_brand"};
    WriteSave(tree);
    Boot();
    // The vector is compared whole, so it also proves what is absent: no second "top_brand", no
    // "feet_storm" from the closed chest, and no "ghost_item".
    EXPECT_EQ(Tree().ropaData.ropasID, (std::vector<std::string>{"top_brand", "bot_neon"}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "ghost_item"));
    for (const CodesData& c : codes->data) EXPECT_TRUE(c.isAvailable) << c.ID;
    // Reconciliation saves nothing by itself.
    EXPECT_EQ(OnDisk().ropaData.ropasID, std::vector<std::string>{"top_brand"});
}

TEST_F(GlobalDataTest, TheHubsSaveKeepsTheLegacyNameUntilTheAccountsNameArrives) {
    SaveData tree;
    tree.globalData.authorName = "Player One";
    tree.globalData.InitialRewardTime = "2026-03-01T10:20:30";
    WriteSave(tree);
    Boot();
    // The stored name is not passed off as the account's name: it waits in legacyAuthorName while
    // AuthorName is empty.
    EXPECT_EQ(GlobalData::AuthorName(), "");
    EXPECT_EQ(GlobalData::legacyAuthorName, "Player One");
    EXPECT_EQ(GlobalData::initialRewardTime, DateTime::FromCivil(2026, 3, 1, 10, 20, 30));
    // The save must fall back on the legacy name here. Writing the empty AuthorName would wipe the
    // stored one.
    GlobalData::SaveDataFromOutside();
    EXPECT_EQ(OnDisk().globalData.authorName, "Player One");
    EXPECT_EQ(OnDisk().globalData.InitialRewardTime, "2026-03-01T10:20:30");
    // A time that was not set goes out as the zero date in full, not as an empty string.
    EXPECT_EQ(OnDisk().globalData.initialDailyRewardTime, "0001-01-01T00:00:00");

    int avisos = 0;
    GlobalData::onAuthorNameChange.AddListener([&] { ++avisos; });
    GlobalData::AuthorName("Renamed");
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(OnDisk().globalData.authorName, "Renamed");
}

TEST_F(GlobalDataTest, OnlyTheTrophySetterForcesACloudCopy) {
    Boot();
    // Drops what the start-up logged, so the checks below see just the setters' own messages.
    log.Clear();
    GlobalData::TrophyHidden(true);
    GlobalData::AuthorName("Someone");
    EXPECT_FALSE(log.Contains("Fuerzo un save a la nube"));
    GlobalData::Trophies(2);
    EXPECT_TRUE(log.Contains("Fuerzo un save a la nube"));
    EXPECT_EQ(OnDisk().globalData.trophies, 2);
}

TEST_F(GlobalDataTest, AStoredCampaignPositionPastTheEndIsKeptAndClampedWhereItIsRead) {
    SaveData tree;
    // Far past the 12 levels of the campaign, whose last position is 11.
    tree.globalData.currentLevelIndex = 40;
    WriteSave(tree);
    Boot();
    // Loading keeps the stored number as it is; the bound is applied by the readers below and by
    // the setter.
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 40);
    GlobalData::ModoDeNivel(LevelMode::Campaign);
    // The last displayed level, which is list index 11.
    EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), GlobalData::Campania()->Item(11));
    EXPECT_NE(GlobalData::CurrentSong(), nullptr);
    EXPECT_EQ(GlobalData::GetIndiceReordenado(-3), 0);
    // The setter, unlike the load, clamps before it stores: 40 becomes 11 in memory and on disk,
    // and -2 becomes 0.
    GlobalData::NivelDeCampaniaActualIndex(40);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 11);
    EXPECT_EQ(OnDisk().globalData.currentLevelIndex, 11);
    GlobalData::NivelDeCampaniaActualIndex(-2);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
}

TEST_F(GlobalDataTest, RegainingFocusAsksTheServerTimeUnlessAnAdWasShowing) {
    Boot();
    platform::GameObject::Create("Ads")->AddComponent<AdManager>();
    ASSERT_TRUE(BackendManager::Instance);
    // Stands in for the server's clock and counts how often it is asked, which is all this test
    // looks at.
    testsupport::ScriptedClock reloj(*BackendManager::Instance, DateTime::FromCivil(2026, 3, 4, 12, 0, 0));
    h->engine().SetApplicationFocus(true);
    EXPECT_EQ(reloj.asks, 0);  // never went to the background
    h->engine().SetApplicationPaused(true);
    h->engine().SetApplicationFocus(true);
    EXPECT_EQ(reloj.asks, 1);
    h->engine().SetApplicationFocus(true);  // once per stay in the background
    EXPECT_EQ(reloj.asks, 1);
    // An ad also sends the game to the background. The return then clears the mark instead of
    // asking for the time, so the count stays at 1 and the next real return is not swallowed.
    AdManager::Instance()->ViewingAds = true;
    h->engine().SetApplicationPaused(true);
    h->engine().SetApplicationFocus(true);
    EXPECT_FALSE(AdManager::Instance()->ViewingAds);
    EXPECT_EQ(reloj.asks, 1);
}

TEST(DateTimeText, WritesIsoUtcAndReadsOnlyThatForm) {
    EXPECT_EQ(DateTime::Zero().ToText(), "0001-01-01T00:00:00");
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToText(), "1970-01-01T00:00:00");
    EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 23, 59, 59).ToText(), "2024-02-29T23:59:59");
    // Parsing and writing back must give the same text, for a leap day and for both ends of the
    // range.
    for (const char* text : {"2024-02-29T23:59:59", "0001-01-01T00:00:00", "9999-12-31T23:59:59"})
        EXPECT_EQ(DateTime::Parse(text).ToText(), text);
    // Each text breaks one rule: no 29 February in 2023, no month 13, a space instead of the T,
    // hour 24, a trailing Z, year 0, and a sign among the digits. A failed parse returns Zero, so
    // callers cannot tell it from the valid text of year 1.
    for (const char* bad : {"", "garbage", "2023-02-29T10:00:00", "2024-13-01T00:00:00", "2024-01-01 00:00:00",
                            "2024-01-01T24:00:00", "2024-01-01T00:00:00Z", "0000-01-01T00:00:00", "+024-01-01T00:00:00"})
        EXPECT_TRUE(DateTime::Parse(bad).IsZero()) << bad;
}

}  // namespace
}  // namespace game::statetest
