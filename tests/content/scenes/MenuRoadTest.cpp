// The menu's rewards as a player meets them, from the first scene on and by
// taps only, with the back end's clock scripted: the daily gift offered when
// the menu opens and claimed (and doubled), a free-stuff slot claimed, the
// gems exchanged for gold in the shop.
#include <gtest/gtest.h>

#include "backend/ServerTimeManager.h"
#include "core/state/MngCurrency.h"
#include "core/state/SaveData.h"
#include "menu/BotonCambiarGemas.h"
#include "menu/CosasGratisManager.h"
#include "menu/DailyRewardManager.h"
#include "menu/UICosasGratis.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "services/CurrencyFXManager.h"
#include "services/LanguageManager.h"
#include "services/PopupConfirm.h"
#include "services/UISuperiorManager.h"
#include "platform/ui/UiDrawList.h"
#include "services/PopupMessage.h"
#include "tests/content/scenes/MenuFixture.h"
#include "tests/support/SaveOnDisk.h"

namespace {

using namespace game;

// The back end's time in these tests. Fixing it lets a claim's stored time and the countdown texts
// be checked against known values, whatever the machine's own clock says.
const DateTime kNow = DateTime::FromCivil(2026, 12, 27, 18, 0, 0);

class MenuRoadTest : public boottest::MenuFixture {
protected:
    ControlSliderNiveles* BootWithClock(DateTime now = kNow) {
        LoadFirstScene();
        ScriptClock(now);
        return ReachMenu();
    }
    // The game closed and started again on the same files, the clock still
    // scripted, up to the menu.
    ControlSliderNiveles* RestartWithClock(DateTime now) {
        RestartOnSameFiles([] { MngCurrency::monedas = MngCurrency::gemas = 0; });
        platform::Preferences::Reload();
        ControlSliderNiveles* c = BootWithClock(now);
        // A later entry may offer the day's gift first: closed.
        platform::GameObject* daily = h->engine().FindObject("PopUpDiario");
        if (daily && daily->activeInHierarchy()) {
            Tap(daily->FindChild("Panel/Cerrar"));
            h->Seconds(0.5);
        }
        return c;
    }
    // The free-stuff panel opened from its chest, its slots laid out.
    UICosasGratis* OpenFreeStuff() {
        Tap(h->engine().FindObject("BtnCosasGratis"));
        UICosasGratis* panel = h->engine().FindObjectOfType<UICosasGratis>();
        EXPECT_NE(panel, nullptr);
        h->Frames(1);
        return panel;
    }
    std::string LastNotice() {
        const std::vector<testsupport::Notice> all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    bool AnyIconFlying() {
        CurrencyFXManager* fx = CurrencyFXManager::Instance();
        if (!fx) return false;
        for (auto& icon : fx->_allCurrency)
            if (icon && icon->gameObject()->activeSelf()) return true;
        return false;
    }
};

TEST_F(MenuRoadTest, TheGiftOffersItselfWhenTheMenuOpensIsClaimedDoubledAndThenWaits) {
    // A returning player: the news are read and the first entry is behind.
    platform::Preferences::SetInt("firstTime", 1);
    platform::Preferences::SetInt("updateSarvona", 0);
    ASSERT_NE(BootWithClock(), nullptr);
    EXPECT_FALSE(newsClosed);

    DailyRewardManager* daily = DailyRewardManager::Instance();
    ASSERT_NE(daily, nullptr);
    EXPECT_TRUE(MainMenuManager::showedDaily);
    // The test body has tapped nothing yet, so this one opening is the gift's own and not the menu
    // button's.
    EXPECT_EQ(daily->aperturas, 1);
    ASSERT_TRUE(daily->_popUpContainer->activeSelf()) << "the gift was not offered when the menu opened";
    EXPECT_EQ(daily->_popUpTimerText->text, LanguageManager::Trad("daily_claim"));
    DailyRewardButton* first = daily->_rewardButtons[0].Get();
    ASSERT_TRUE(first->CanGetReward());

    // The claim: its notice, the coins in the wallet and flying to the bar.
    Tap(first->gameObject());
    const int gold = first->GoldAmount();
    // Rules out a hollow pass: with a zero reward the wallet check below would hold even if
    // nothing had been claimed.
    ASSERT_GT(gold, 0);
    EXPECT_EQ(MngCurrency::Monedas(), gold);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_got") + " " + std::to_string(gold) + " " +
                                LanguageManager::Trad("coins") + "!");
    EXPECT_TRUE(AnyIconFlying());
    EXPECT_FALSE(first->CanGetReward());
    EXPECT_TRUE(first->_obtainedContainer->activeSelf());
    EXPECT_EQ(GlobalData::dailyRewardIndex, 1);
    // The stored time must come from the scripted clock. A minute's difference is allowed for the
    // time that passes between scripting the clock and the claim.
    EXPECT_LE(std::llabs(GlobalData::initialDailyRewardTime.seconds - kNow.seconds), 60);
    EXPECT_TRUE(daily->HasToWait());

    // Closing the notice offers the double; the video doubles the claim.
    AnswerNotice();
    // The double is offered only after the notice is answered, so AnswerNotice has to come first.
    ASSERT_TRUE(daily->_duplicateContainer->activeSelf());
    Tap(daily->_duplicateContainer->FindChild("Video"));
    // The video pays the same amount again: a gift of 50 would leave 100 in the wallet. The run
    // stops as soon as that total is reached, and fails if it never is.
    ASSERT_TRUE(h->RunUntil([&] { return MngCurrency::Monedas() == 2 * gold; }, 60 * 10));
    EXPECT_FALSE(daily->_duplicateContainer->activeSelf());
    AnswerNotice();

    // Closed; the menu's button counts down the 22 hours.
    Tap(daily->_popUpContainer->FindChild("Panel/Cerrar"));
    EXPECT_FALSE(daily->_popUpContainer->activeSelf());
    h->Frames(2);
    // Only hours and minutes are compared, since the seconds depend on how long the steps above
    // took. With 10 seconds gone, 22:00:00 has become 21:59:50.
    EXPECT_EQ(daily->_openButtonText->text.substr(0, 5), "21:59");
    EXPECT_FALSE(daily->_availableIcon->activeSelf());
    // The index already points at this second gift, but the wait still holds it back.
    EXPECT_FALSE(daily->_rewardButtons[1]->CanGetReward());
}

TEST_F(MenuRoadTest, AFreeStuffSlotIsClaimedWithAVideoAndTheChainMovesOn) {
    ASSERT_NE(BootWithClock(), nullptr);
    Tap(h->engine().FindObject("BtnCosasGratis"));
    UICosasGratis* panel = h->engine().FindObjectOfType<UICosasGratis>();
    ASSERT_NE(panel, nullptr);
    h->Frames(1);
    BotonDeCosasGratis* slot = panel->rewards[0].Get();
    ASSERT_TRUE(slot->IsActive());
    ASSERT_GT(slot->rewardOro, 0);

    Tap(slot->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return MngCurrency::Monedas() == slot->rewardOro; }, 60 * 10))
        << "the video's reward never came";
    EXPECT_EQ(LastNotice(), BotonDeCosasGratis::RewardText(slot->rewardOro, slot->rewardGemas, slot->rewardEscudos,
                                                           slot->AdBlock));
    EXPECT_TRUE(AnyIconFlying());
    // The chain moves on with the claim, before its notice closes.
    EXPECT_EQ(GlobalData::currentRewardIndex, 1);
    AnswerNotice();
    h->Frames(1);
    EXPECT_TRUE(GlobalData::rewardChainActivated);
    EXPECT_EQ(GlobalData::currentRewardIndex, 1);
    EXPECT_FALSE(slot->IsActive());
    EXPECT_TRUE(panel->rewards[1]->IsActive());
    CosasGratisManager* chain = CosasGratisManager::Instance();
    ASSERT_NE(chain, nullptr);
    const std::int64_t elapsed = ServerTimeManager::Instance()->STime().seconds - GlobalData::initialRewardTime.seconds;
    EXPECT_GE(elapsed, 0);
    EXPECT_EQ(panel->restartText->text, LanguageManager::Trad("free_stuff_restarts_in") + " " +
                                            CosasGratisManager::FormatRemaining(chain->timeToRestart * 3600 - elapsed));
    EXPECT_TRUE(panel->restartText->enabled());
}

// A quit with the claim's notice still open: the next start offers the next
// slot, and the coins are there once.
TEST_F(MenuRoadTest, AFreeStuffClaimIsSavedWithItsStepAndNeverPaidTwice) {
    ASSERT_NE(BootWithClock(), nullptr);
    UICosasGratis* panel = OpenFreeStuff();
    ASSERT_NE(panel, nullptr);
    BotonDeCosasGratis* slot = panel->rewards[0].Get();
    const int gold = slot->rewardOro;
    ASSERT_GT(gold, 0);
    Tap(slot->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return Shown(PopupName::MESSAGE) != nullptr; }, 60 * 10));
    EXPECT_EQ(MngCurrency::Monedas(), gold);
    const SaveData kept = OnDisk();
    EXPECT_EQ(kept.currencyData.monedas, gold);
    EXPECT_EQ(kept.globalData.currentRewardIndex, 1);
    EXPECT_TRUE(kept.globalData.rewardChainActivated);

    ASSERT_NE(RestartWithClock(kNow.AddSeconds(10 * 60)), nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), gold);
    panel = OpenFreeStuff();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->rewards[0]->IsActive()) << "the slot already paid is offered again";
    EXPECT_TRUE(panel->rewards[1]->IsActive());
    Tap(panel->rewards[0]->gameObject());
    h->Seconds(1);
    EXPECT_EQ(MngCurrency::Monedas(), gold);
}

// The clock lost after the chain came up: a claim is refused with a notice,
// as the chain could not move on and would pay the slot again.
TEST_F(MenuRoadTest, WithoutTheServerClockAFreeStuffSlotIsNotClaimed) {
    ASSERT_NE(BootWithClock(), nullptr);
    UICosasGratis* panel = OpenFreeStuff();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->rewards[0]->IsActive());
    BackendManager::Instance->timeService = [](BackendManager& b) { b.AnswerServerTime(std::nullopt); };
    ServerTimeManager::Instance()->CheckAgain();
    ASSERT_TRUE(h->RunUntil([] { return !ServerTimeManager::Instance()->Online(); }, 60));
    Tap(panel->rewards[0]->gameObject());
    h->Seconds(1);
    EXPECT_EQ(NoticeText(), LanguageManager::Trad("check_internet_connection"));
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    EXPECT_EQ(GlobalData::currentRewardIndex, 0);
}

// The slots' descriptions follow a language change like every other text.
TEST_F(MenuRoadTest, TheFreeStuffDescriptionsFollowTheLanguage) {
    ASSERT_NE(BootWithClock(), nullptr);
    UICosasGratis* panel = OpenFreeStuff();
    ASSERT_NE(panel, nullptr);
    // Each slot's card names what it gives in the language in force.
    auto expectTexts = [&] {
        for (auto& r : panel->rewards) {
            BotonDeCosasGratis* slot = r.Get();
            const std::string text = slot->gameObject()->FindChild("Premio")->GetComponent<platform::Text>()->text;
            SCOPED_TRACE(LanguageManager::currentLang + ": " + text);
            auto names = [&](int amount, const char* key) {
                if (amount <= 0) return;
                EXPECT_NE(text.find(std::to_string(amount) + " " + LanguageManager::Trad(key)), std::string::npos)
                    << key;
            };
            names(slot->rewardOro, "coins");
            names(slot->rewardGemas, "gems");
            names(slot->rewardEscudos, "shield");
            if (slot->AdBlock) {
                EXPECT_NE(text.find(LanguageManager::Trad("ads_block")), std::string::npos);
            }
        }
    };
    expectTexts();
    const std::string coins = LanguageManager::Trad("coins");
    Tap(panel->gameObject()->FindChild("Panel/Cerrar"));
    OpenSettings();
    Tap(Options()->gameObject()->FindChild("BtnIdioma"));
    ASSERT_NE(LanguageManager::Trad("coins"), coins) << "the two languages name coins alike";
    h->Seconds(1);
    Tap(Options()->gameObject()->FindChild("CerrarAjustes"));
    ASSERT_EQ(Shown(PopupName::OPTIONS), nullptr);
    h->Seconds(0.5);
    panel = OpenFreeStuff();
    expectTexts();
}

TEST_F(MenuRoadTest, GemsAreExchangedForGoldInTheShopAfterTheQuestion) {
    SaveData tree;
    // Gold first, then gems: an empty gold purse and 25 gems. The save must be on disk before
    // BootWithClock, so that the game starts with this wallet.
    tree.currencyData = {0, 25};
    ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    ASSERT_NE(BootWithClock(), nullptr);
    Tap(h->engine().FindObject("Pestania_menu_tab_shop"));
    h->Seconds(0.5);
    ASSERT_EQ(MainMenuManager::Instance()->ActualScreenIndex(), 0);
    BotonCambiarGemas* ten = h->engine().FindObject("BotonCambiarGemas2")->GetComponent<BotonCambiarGemas>();
    // The sums below rest on this price: 25 - 10 leaves 15 gems, enough for this exchange but too
    // few for the next button's.
    ASSERT_EQ(ten->GemasPrice, 10);

    Tap(ten->gameObject());
    auto* ask = PopupsManager::Instance()->Get<PopupConfirm>(PopupName::CONFIRMATION);
    ASSERT_TRUE(ask && ask->isOpened);
    EXPECT_EQ(ask->menuText->text, ten->QuestionText());
    EXPECT_EQ(MngCurrency::Gemas(), 25) << "nothing is taken before the answer";
    Tap(ask->gameObject()->FindChild("Si"));
    h->Seconds(0.2);
    EXPECT_EQ(MngCurrency::Gemas(), 15);
    // The gold started at zero, so the whole balance is what this exchange paid.
    EXPECT_EQ(MngCurrency::Monedas(), ten->OroAmount);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_got") + " " + std::to_string(ten->OroAmount) + " " +
                                LanguageManager::Trad("coins") + "!");
    EXPECT_TRUE(AnyIconFlying());
    EXPECT_EQ(UISuperiorManager::Instance()->gemasText->text, "15");
    AnswerNotice();

    // Fifty gems are more than the wallet holds: a notice and nothing else.
    h->Seconds(1);
    Tap(h->engine().FindObject("BotonCambiarGemas3"));
    // The refusal comes straight from the tap, with no question to answer first, and both balances
    // stay as the first exchange left them.
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_not_gems"));
    EXPECT_EQ(MngCurrency::Gemas(), 15);
    EXPECT_EQ(MngCurrency::Monedas(), ten->OroAmount);
}

}  // namespace

namespace {

// A claim's coins never cover its notice's text: every frame of their flight
// they are drawn before it wherever they cross it.
TEST_F(MenuRoadTest, AClaimsFlyingCoinsNeverCoverItsNoticesText) {
    ASSERT_NE(BootWithClock(), nullptr);
    UICosasGratis* panel = OpenFreeStuff();
    ASSERT_NE(panel, nullptr);
    BotonDeCosasGratis* slot = panel->rewards[0].Get();
    Tap(slot->gameObject());
    ASSERT_TRUE(h->RunUntil([&] { return AnyIconFlying(); }, 60 * 10));
    PopupMessage* notice = PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE);
    ASSERT_NE(notice, nullptr);
    int crossings = 0;
    for (int frame = 0; frame < 90 && AnyIconFlying(); ++frame) {
        const auto draw = platform::BuildUiDrawList();
        int text = -1;
        for (size_t i = 0; i < draw.size(); ++i)
            if (draw[i].kind == platform::UiDrawItem::Kind::Text && draw[i].source &&
                draw[i].source->GetComponentInParent<PopupMessage>() == notice)
                text = static_cast<int>(i);
        ASSERT_GE(text, 0) << "the notice's text is shown while the coins fly";
        const platform::Rect t = draw[static_cast<size_t>(text)].rect;
        for (size_t i = 0; i < draw.size(); ++i) {
            const platform::Rect& c = draw[i].rect;
            const bool coin = draw[i].source && draw[i].source->GetComponent<CurrencyFXObject>();
            const bool crosses = c.xMax() > t.xMin() && c.xMin() < t.xMax() && c.yMax() > t.yMin() && c.yMin() < t.yMax();
            if (!coin || !crosses) continue;
            ++crossings;
            EXPECT_LT(static_cast<int>(i), text) << "frame " << frame << ": a coin drawn over the notice's text";
        }
        h->Frames(1);
    }
    EXPECT_GT(crossings, 0) << "the coins fly out from behind the notice";
}

}  // namespace
