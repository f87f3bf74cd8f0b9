// The home screen's shield switch and trophy switch as a player uses them,
// from the first scene on: what each shows, what a tap turns, that "save.dat"
// keeps it across a restart, and what it does in a level (shields worn or not,
// the trophy on the avatar or not).
#include <gtest/gtest.h>

#include <string>

#include "core/state/GlobalData.h"
#include "core/state/PowerupManager.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/UIGameplay.h"
#include "menu/DailyRewardManager.h"
#include "menu/MenuButtons.h"
#include "menu/UICosasGratis.h"
#include "menu/ZunMeshReferences.h"
#include "platform/store/Files.h"
#include "services/Sprites.h"
#include "tests/content/scenes/MenuFixture.h"

namespace boottest {
namespace {

using namespace game;

class MenuButtonsRoadTest : public MenuFixture {
protected:
    // A returning player's save: a stock of shields and some trophies.
    void Saved(int shields, bool active, int trophies) {
        SaveData tree;
        if (shields > 0) tree.powerupData.powerUps = {{PowerUpType::Shield, shields, active}};
        tree.globalData.trophies = trophies;
        ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    }
    BtnPowerUp* ShieldSwitch() { return h->engine().FindObjectOfType<BtnPowerUp>(); }
    BtnTrophy* TrophySwitch() { return h->engine().FindObjectOfType<BtnTrophy>(true); }
    // What the switch shows: its state text (and the shadow repeating it), icon and count.
    void ExpectShieldSwitch(bool on, const std::string& count) {
        BtnPowerUp* b = ShieldSwitch();
        ASSERT_NE(b, nullptr);
        const std::string state = LanguageManager::Trad(on ? "shield_enabled" : "shield_disabled");
        EXPECT_EQ(b->textShield->text, state);
        EXPECT_EQ(b->textShadow->text, state);
        EXPECT_EQ(b->icon->sprite, on ? sprites::kEscudoOn : sprites::kEscudoOff);
        EXPECT_EQ(b->textAmount->text, count);
    }
    PowerUpItemData ShieldOnDisk() {
        SaveData disk = OnDisk();
        EXPECT_EQ(disk.powerupData.powerUps.size(), 1u);
        return disk.powerupData.powerUps.empty() ? PowerUpItemData{} : disk.powerupData.powerUps[0];
    }
    // Claims the free-stuff chain's first three slots, the third a shield,
    // from a save holding `stock` shields; `afterALevel` first plays a level
    // and comes back, so the menu met is a second one.
    void WinShieldsInTheMenu(int stock, bool afterALevel) {
        Saved(stock, true, 0);
        LoadFirstScene();
        ScriptClock(DateTime::FromCivil(2026, 12, 27, 18, 0, 0));
        ControlSliderNiveles* c = ReachMenu();
        ASSERT_NE(c, nullptr);
        if (afterALevel) {
            UIPuntajeFinal* results = WinFocusedLevel(c);
            ASSERT_NE(results, nullptr);
            ASSERT_NE(LeaveResults(results), nullptr);
            // This second entry offers the day's gift first: closed.
            DailyRewardManager* daily = DailyRewardManager::Instance();
            ASSERT_TRUE(daily && daily->_popUpContainer->activeSelf());
            Tap(daily->_popUpContainer->FindChild("Panel/Cerrar"));
            h->Seconds(0.5);
        }
        const std::string max = "/" + std::to_string(PowerupManager::Instance()->maxShields);
        ExpectShieldSwitch(stock > 0, std::to_string(stock) + max);
        Tap(Find("BtnCosasGratis"));
        UICosasGratis* panel = h->engine().FindObjectOfType<UICosasGratis>();
        ASSERT_NE(panel, nullptr);
        h->Frames(1);
        for (int i = 0; i < 3; ++i) {
            BotonDeCosasGratis* slot = panel->rewards[static_cast<size_t>(i)].Get();
            ASSERT_TRUE(slot->IsActive()) << "slot " << i;
            Tap(slot->gameObject());
            ASSERT_TRUE(h->RunUntil([&] { return Shown(PopupName::MESSAGE) != nullptr; }, 60 * 10)) << "slot " << i;
            AnswerNotice();
            h->Frames(1);
        }
        ASSERT_EQ(panel->rewards[2]->rewardEscudos, 1);
        Tap(panel->gameObject()->FindChild("Panel/Cerrar"));
        ExpectShieldSwitch(true, std::to_string(stock + 1) + max);
        EXPECT_EQ(ShieldOnDisk().amount, stock + 1);
        if (!afterALevel) return;
        // A language change reaches the new switch (and nothing of the old menu).
        OpenSettings();
        Tap(Options()->gameObject()->FindChild("BtnIdioma"));
        ExpectShieldSwitch(true, std::to_string(stock + 1) + max);
        Tap(Options()->gameObject()->FindChild("BtnIdioma"));
        ExpectShieldSwitch(true, std::to_string(stock + 1) + max);
    }
    // Shield icons the level's HUD shows.
    static int HudShields(MngGameplay* gp) {
        int n = 0;
        for (auto& a : gp->UiGameplay()->shieldsAnimators) n += a && a->gameObject()->activeSelf();
        return n;
    }
    // Starts the focused level and lets its first note pass unhit; stops once
    // the miss is counted or a worn shield took it.
    MngGameplay* MissTheFirstNote(ControlSliderNiveles* c) {
        MngGameplay* gp = StartFocusedLevel(c);
        if (!gp) return nullptr;
        const int worn = PowerupManager::Instance()->Equipados();
        const double first = (*gp->notas)[0]->segundo;
        MngVidaYPuntos* score = gp->GetMngVidaYPuntos();
        Play(gp, {0}, 60 * 60, [&] {
            return score->cuentaMiss > 0 || PowerupManager::Instance()->Equipados() < worn || gp->Tiempo() > first + 1;
        });
        return gp;
    }
};

TEST_F(MenuButtonsRoadTest, TheShieldSwitchTurnsIsKeptAndDecidesWhetherALevelWearsShields) {
    Saved(5, true, 0);
    ASSERT_NE(Boot(), nullptr);
    const std::string count = "5/" + std::to_string(PowerupManager::Instance()->maxShields);
    ExpectShieldSwitch(true, count);

    // Off: shown, saved, and still off after a restart.
    Tap(ShieldSwitch()->gameObject());
    ExpectShieldSwitch(false, count);
    EXPECT_FALSE(ShieldOnDisk().active);
    EXPECT_EQ(ShieldOnDisk().amount, 5);
    ControlSliderNiveles* c = RestartToMenu();
    ASSERT_NE(c, nullptr);
    ExpectShieldSwitch(false, count);

    // A level with the power-up off wears nothing: the miss counts.
    MngGameplay* gp = MissTheFirstNote(c);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(PowerupManager::Instance()->Equipados(), 0);
    EXPECT_EQ(HudShields(gp), 0);
    EXPECT_EQ(gp->GetMngVidaYPuntos()->cuentaMiss, 1);
    EXPECT_EQ(ShieldOnDisk().amount, 5);

    // On again (the game started anew): three of the five are worn, one takes the miss.
    c = RestartToMenu();
    ASSERT_NE(c, nullptr);
    Tap(ShieldSwitch()->gameObject());
    ExpectShieldSwitch(true, count);
    EXPECT_TRUE(ShieldOnDisk().active);
    int resumed = 0;
    gp = StartFocusedLevel(c);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(PowerupManager::Instance()->Equipados(), 3);
    EXPECT_EQ(HudShields(gp), 3) << "the HUD shows the worn shields";
    gp->AlReanudar.AddListener([&] { ++resumed; });
    const double first = (*gp->notas)[0]->segundo;
    Play(gp, {0}, 60 * 60, [&] { return PowerupManager::Instance()->Equipados() < 3 || gp->Tiempo() > first + 1; });
    EXPECT_EQ(gp->GetMngVidaYPuntos()->cuentaMiss, 0) << "the worn shield took the miss";
    EXPECT_EQ(PowerupManager::Instance()->Equipados(), 2);
    EXPECT_EQ(ShieldOnDisk().amount, 4);
    EXPECT_TRUE(ShieldOnDisk().active);
    // The song stops, rewinds and plays on.
    const double stopped = gp->Tiempo();
    EXPECT_TRUE(h->RunUntil([&] { return resumed > 0; }, 60 * 5));
    EXPECT_LT(gp->Tiempo(), stopped);
}

TEST_F(MenuButtonsRoadTest, WithoutAStockTheSwitchShowsOffAndItsTapDoesNothing) {
    ASSERT_NE(Boot(), nullptr);
    const std::string count = "0/" + std::to_string(PowerupManager::Instance()->maxShields);
    ExpectShieldSwitch(false, count);
    Tap(ShieldSwitch()->gameObject());
    ExpectShieldSwitch(false, count);
    EXPECT_TRUE(OnDisk().powerupData.powerUps.empty()) << "no stock is made by the tap";
}

// Shields won in the menu (the free-stuff chain's third slot) show on the
// switch at once; a first stock turns it on.
TEST_F(MenuButtonsRoadTest, ShieldsWonInTheMenuShowOnTheSwitchAtOnce) { WinShieldsInTheMenu(0, false); }
// The menu left for a level and entered again: only the new switch hears.
TEST_F(MenuButtonsRoadTest, ShieldsWonInAMenuEnteredAgainAddToTheStockOnTheSwitch) { WinShieldsInTheMenu(3, true); }

TEST_F(MenuButtonsRoadTest, TheTrophySwitchHidesAndShowsTheTrophyOnTheAvatarAndIsKept) {
    Saved(0, false, 2);
    ASSERT_NE(Boot(), nullptr);
    BtnTrophy* b = TrophySwitch();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->gameObject()->activeInHierarchy()) << "a player with trophies sees the switch";
    EXPECT_EQ(b->buttonText->text, LanguageManager::Trad("hide_trophy"));
    ASSERT_NE(ZunMeshReferences::Singleton(), nullptr);
    EXPECT_TRUE(ZunMeshReferences::Singleton()->trophy->activeSelf());

    Tap(b->gameObject());
    EXPECT_EQ(b->buttonText->text, LanguageManager::Trad("show_trophy"));
    EXPECT_FALSE(ZunMeshReferences::Singleton()->trophy->activeSelf());
    EXPECT_TRUE(OnDisk().globalData.trophyHidden);
    EXPECT_EQ(OnDisk().globalData.trophies, 2);

    // The texts follow a language change made in the settings.
    OpenSettings();
    Tap(Options()->gameObject()->FindChild("BtnIdioma"));
    const std::string other = LanguageManager::GetCurrentLanguage();
    EXPECT_EQ(b->buttonText->text, LanguageManager::Trad("show_trophy")) << other;
    EXPECT_EQ(ShieldSwitch()->textShield->text, LanguageManager::Trad("shield_disabled")) << other;
    Tap(Options()->gameObject()->FindChild("BtnIdioma"));
    EXPECT_NE(LanguageManager::GetCurrentLanguage(), other);
    Tap(Options()->gameObject()->FindChild("CerrarAjustes"));

    // Started again: still hidden, in the menu and on the level's avatar.
    ControlSliderNiveles* c = RestartToMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(TrophySwitch()->buttonText->text, LanguageManager::Trad("show_trophy"));
    EXPECT_FALSE(ZunMeshReferences::Singleton()->trophy->activeSelf());
    Tap(TrophySwitch()->gameObject());
    EXPECT_TRUE(ZunMeshReferences::Singleton()->trophy->activeSelf());
    EXPECT_FALSE(OnDisk().globalData.trophyHidden);
    Tap(TrophySwitch()->gameObject());
    ASSERT_NE(StartFocusedLevel(c), nullptr);
    ASSERT_NE(ZunMeshReferences::Singleton(), nullptr);
    EXPECT_FALSE(ZunMeshReferences::Singleton()->trophy->activeSelf()) << "hidden on the level's avatar too";
}

}  // namespace
}  // namespace boottest
