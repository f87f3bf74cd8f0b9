// The menu hub as a player meets it, from the first scene on: the back key
// (Escape) that goes home and then asks whether to quit, and asks nothing on
// the way to a level; the "new" badge of the challenges tab, counted over menu
// entries per catalogue version; the not-enough-currency notice's button that
// takes the player to the shop.
#include <gtest/gtest.h>

#include <string>

#include "backend/AdManager.h"
#include "core/content/ChallengeData.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "menu/BotonDeRopa.h"
#include "menu/ControlSliderRopa.h"
#include "menu/MainMenuManager.h"
#include "platform/input/Input.h"
#include "platform/store/Preferences.h"
#include "services/PopupComfirmAd.h"
#include "services/PopupShop.h"
#include "tests/content/scenes/MenuFixture.h"

namespace boottest {
namespace {

using namespace game;

class MenuHubRoadTest : public MenuFixture {
protected:
    void TearDown() override {
        MenuFixture::TearDown();
        GlobalData::QuitarCatalogos();  // a test may have changed the challenges' version
    }
    MainMenuManager* Hub() { return MainMenuManager::Instance(); }
    void Back() {
        h->TapKey(platform::KeyCode::Escape);
        h->Frames(1);
    }
    PopupBase* QuitQuestion() { return Shown(PopupName::CONFIRMATION_AD); }
    bool BadgeShown() {
        platform::GameObject* badge = Hub() ? Hub()->challengeNew.Get() : nullptr;
        EXPECT_NE(badge, nullptr);
        return badge && badge->activeInHierarchy();
    }
    std::string BadgeKey() { return "challenge_" + std::to_string(GlobalData::Challenges()->challengesVersion); }
};

TEST_F(MenuHubRoadTest, TheBackKeyGoesHomeThenAsksToQuitAndNoKeepsTheGame) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_EQ(Hub()->ActualScreenIndex(), MainMenuManager::kHomeScreen);

    // From another screen the back key goes home, and asks nothing.
    for (const char* tab : {"Pestania_menu_tab_shop", "Pestania_menu_tab_rankings"}) {
        Tap(Find(tab));
        h->Seconds(0.5);
        ASSERT_NE(Hub()->ActualScreenIndex(), MainMenuManager::kHomeScreen) << tab;
        Back();
        h->Seconds(0.5);
        EXPECT_EQ(Hub()->ActualScreenIndex(), MainMenuManager::kHomeScreen) << tab;
        EXPECT_EQ(QuitQuestion(), nullptr) << tab;
    }

    // At home: the question, a moment after the key.
    Back();
    EXPECT_EQ(QuitQuestion(), nullptr) << "asked at once";
    h->Seconds(0.2);
    PopupBase* ask = QuitQuestion();
    ASSERT_NE(ask, nullptr) << "the back key at home did not ask to quit";
    EXPECT_EQ(Popups()->Get<PopupComfirmAd>(PopupName::CONFIRMATION_AD)->menuText->text,
              LanguageManager::Trad("popup_close_app"));
    ASSERT_NE(AdManager::Instance(), nullptr);
    EXPECT_NE(AdManager::Instance()->banner, 0) << "the question shows its banner";
    Tap(ask->gameObject()->FindChild("No"));
    h->Seconds(0.5);
    EXPECT_EQ(QuitQuestion(), nullptr);
    EXPECT_EQ(AdManager::Instance()->banner, 0) << "and takes it away";
    EXPECT_FALSE(h->engine().QuitRequested()) << "no keeps the game";
    EXPECT_EQ(Hub()->ActualScreenIndex(), MainMenuManager::kHomeScreen);

    // With the question open the key closes it (once its lock is over) and asks nothing more.
    Back();
    h->Seconds(0.2);
    ASSERT_NE(QuitQuestion(), nullptr);
    h->Seconds(PopupsManager::kCloseLockSeconds);
    Back();
    h->Seconds(0.5);
    EXPECT_EQ(QuitQuestion(), nullptr);
    EXPECT_FALSE(Popups()->PopUpOpened());
    EXPECT_EQ(AdManager::Instance()->banner, 0);
    EXPECT_FALSE(h->engine().QuitRequested());

    // Yes quits.
    Back();
    h->Seconds(0.2);
    ASSERT_NE(QuitQuestion(), nullptr);
    Tap(QuitQuestion()->gameObject()->FindChild("Si"));
    EXPECT_TRUE(h->engine().QuitRequested());
}

TEST_F(MenuHubRoadTest, TheChallengesBadgeShowsOnTheFirstFourMenuEntriesOfEachCatalogueVersion) {
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(GlobalData::Challenges(), nullptr);
    EXPECT_TRUE(BadgeShown()) << "a fresh install shows it";
    EXPECT_EQ(platform::Preferences::GetInt(BadgeKey(), -1), 1);
    // Entries two to four show it; from the fifth on, on the same files, it is gone.
    for (int entry = 2; entry <= 6; ++entry) {
        ASSERT_NE(RestartToMenu(), nullptr);
        EXPECT_EQ(BadgeShown(), entry <= 4) << "entry " << entry;
        EXPECT_EQ(platform::Preferences::GetInt(BadgeKey(), -1), std::min(entry, 4)) << "entry " << entry;
    }
    // Coming back from a level is a menu entry too: still gone.
    UIPuntajeFinal* results = WinFocusedLevel(ReachMenu());
    ASSERT_NE(results, nullptr);
    ASSERT_NE(LeaveResults(results), nullptr);
    EXPECT_FALSE(BadgeShown());

    // An update brings a new catalogue version: shown again, counted afresh.
    const int version = GlobalData::Challenges()->challengesVersion;
    ASSERT_NE(RestartToMenu([version] { GlobalData::Challenges()->challengesVersion = version + 1; }), nullptr);
    EXPECT_TRUE(BadgeShown());
    EXPECT_EQ(platform::Preferences::GetInt(BadgeKey(), -1), 1);
}

// While the menu leaves for a level the back key asks nothing: the level
// comes up as it would without it.
TEST_F(MenuHubRoadTest, TheBackKeyAsksNothingWhileTheMenuLeavesForALevel) {
    ControlSliderNiveles* c = Boot();
    ASSERT_NE(c, nullptr);
    Tap(Focused(c)->gameObject());
    h->Frames(1);
    ASSERT_TRUE(TransicionManager::bloqueada);
    Back();
    h->Seconds(0.3);
    EXPECT_EQ(QuitQuestion(), nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return MngGameplay::Singleton() && !TransicionManager::bloqueada; }, 60 * 20));
    h->Seconds(0.5);
    EXPECT_EQ(QuitQuestion(), nullptr);
    EXPECT_FALSE(h->engine().QuitRequested());
}

TEST_F(MenuHubRoadTest, TheNotEnoughNoticeTakesThePlayerToTheShop) {
    ASSERT_NE(Boot(), nullptr);
    Tap(Find("Pestania_menu_tab_wardrobe"));
    h->Seconds(0.5);
    ASSERT_EQ(Hub()->ActualScreenIndex(), 1);
    auto* carrusel = h->engine().FindObjectOfType<ControlSliderRopa>();
    ASSERT_NE(carrusel, nullptr);
    auto settled = [&] {
        return h->RunUntil([&] { return !carrusel->Navegando() && !carrusel->CambiandoCategoria(); }, 600);
    };
    Tap(Find("Tab_wardrobe_top"));
    ASSERT_TRUE(settled());
    // Along the tops to one sold for gold; the wallet is empty.
    const int centre = carrusel->RopaMostradaTotal() / 2;
    auto forGold = [&] {
        BotonDeRopa* b = carrusel->SlotEnPosicion(centre);
        return !b->Ropa()->Adquirida() && b->TipoDePrecioActual() == CurrencyType::Oro;
    };
    for (int i = 0; i < 12 && !forGold(); ++i) {
        Tap(carrusel->SlotEnPosicion(centre + 1)->gameObject());
        ASSERT_TRUE(settled());
    }
    ASSERT_TRUE(forGold()) << "no top is sold for gold";

    Tap(carrusel->SlotEnPosicion(centre)->gameObject());
    auto* notice = dynamic_cast<PopupShop*>(Shown(PopupName::SHOP));
    ASSERT_NE(notice, nullptr) << "no not-enough notice";
    EXPECT_EQ(notice->text->text, LanguageManager::Trad("shop_not_gold"));
    EXPECT_EQ(notice->buttonText->text, LanguageManager::Trad("get_more"));
    h->Seconds(PopupsManager::kCloseLockSeconds);
    Tap(notice->gameObject()->FindChild("Tienda"));
    h->Seconds(0.5);
    EXPECT_EQ(Hub()->ActualScreenIndex(), PopupShop::kShopScreen) << "the button leads to the shop";
    EXPECT_TRUE(Find("PantallaTienda")->activeSelf());
    EXPECT_FALSE(Find("PantallaRopa")->activeSelf());
    EXPECT_EQ(Shown(PopupName::SHOP), nullptr) << "and closes the notice";
    EXPECT_FALSE(Popups()->PopUpOpened());
    EXPECT_TRUE(Find("BotonCambiarGemas1")->activeInHierarchy()) << "the gem exchange is in front of the player";
}

}  // namespace
}  // namespace boottest
