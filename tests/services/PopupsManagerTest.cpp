// The popup layer on the scene's own dialogs: one dialog at a time, the close
// lock, not-closable notices underneath, force close, the back key, the notice
// styles, and the entry fee's charge, refusal and video paths.
#include <gtest/gtest.h>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/state/MngCurrency.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupAgreement.h"
#include "services/PopupComfirmAd.h"
#include "services/PopupConfirm.h"
#include "services/PopupMessage.h"
#include "services/PopupPaymethod.h"
#include "services/PopupShop.h"
#include "services/PopupsManager.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;
using platform::KeyCode;

class PopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Popups", [this] {
            auto* keep = platform::GameObject::Create("Servicios");
            ads = keep->AddComponent<AdManager>();
            analytics = keep->AddComponent<AnalyticsManager>();
            audio = keep->AddComponent<AudioManager>();
            keep->AddComponent<platform::EventSystem>();
            layer = BuildPopupLayer();
        });
        ASSERT_TRUE(h->LoadNow("Popups"));
        h->Frames(1);
        msg = layer->Get<PopupMessage>(PopupName::MESSAGE);
        conf = layer->Get<PopupConfirm>(PopupName::CONFIRMATION);
        pay = layer->Get<PopupPaymethod>(PopupName::PAYMETHOD);
    }
    void TearDown() override {
        h.reset();
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
    }
    void PastLock() { h->Seconds(PopupsManager::kCloseLockSeconds + 0.05); }
    void Back() {
        h->TapKey(KeyCode::Escape);
        h->Frames(2);
    }
    // Which dialogs show, by kind.
    std::vector<PopupName> Shown() const {
        std::vector<PopupName> out;
        for (int k = 0; k <= 9; ++k)
            if (PopupBase* p = layer->GetPopup(static_cast<PopupName>(k)); p && p->isOpened)
                out.push_back(static_cast<PopupName>(k));
        return out;
    }
    std::string ButtonLabel() const {
        return msg->buttonObject->gameObject()->FindChild("Label")->GetComponent<platform::Text>()->text;
    }
    // A tap where the button is; false when it is no longer shown.
    bool TryClick(const char* panel, const char* button) {
        return platform::EventSystem::current()->ClickObject(
            layer->gameObject()->FindChild(std::string(panel) + "/" + button));
    }
    void Click(const char* panel, const char* button) {
        ASSERT_TRUE(platform::EventSystem::current()->ClickObject(
            layer->gameObject()->FindChild(std::string(panel) + "/" + button)));
    }

    std::unique_ptr<testsupport::Harness> h;
    PopupsManager* layer = nullptr;
    AdManager* ads = nullptr;
    AnalyticsManager* analytics = nullptr;
    AudioManager* audio = nullptr;
    PopupMessage* msg = nullptr;
    PopupConfirm* conf = nullptr;
    PopupPaymethod* pay = nullptr;
};

TEST_F(PopupsTest, OneDialogAtATimeOverTheDimmerAndAClosableNoticeRunsItsActionWhenReplaced) {
    EXPECT_FALSE(layer->PopUpOpened());
    int closed = 0;
    layer->OpenPopUpMessage("first", [&] { ++closed; });
    EXPECT_TRUE(layer->PopUpOpened());
    EXPECT_TRUE(layer->_closePopUpImage->enabled());
    EXPECT_EQ(msg->menuText->text, "first");
    layer->OpenPopUpConfirm("sure?", {}, {});
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::CONFIRMATION});
    EXPECT_EQ(closed, 1);
    PastLock();
    Click("PopupConfirm", "No");
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(layer->PopUpOpened());
    EXPECT_FALSE(layer->_closePopUpImage->enabled());
}

TEST_F(PopupsTest, TheCloseLockHoldsForTheNewestOpenAndTheBackKeyClosesAfterIt) {
    int closed = 0;
    layer->OpenPopUpMessage("a", [&] { ++closed; });
    h->Seconds(0.5);
    // A second open restarts the lock: the first one's end must not lift it.
    layer->OpenPopUpMessage("b", [&] { closed += 10; });
    EXPECT_EQ(closed, 1);
    h->Seconds(0.4);
    layer->CloseLastPopUp();
    Back();
    EXPECT_TRUE(msg->isOpened);
    h->Seconds(0.4);
    Back();
    EXPECT_FALSE(msg->isOpened);
    EXPECT_EQ(closed, 11);
    EXPECT_FALSE(layer->PopUpOpened());
    // With nothing open the back key is left for the screen underneath.
    h->TapKey(KeyCode::Escape);
    h->Frames(1);
    EXPECT_TRUE(platform::Input::TakeBackKeyDown());
}

TEST_F(PopupsTest, ANotClosableNoticeStaysUnderneathUntilItsOwnButtonOrAForcedClose) {
    int cancelled = 0;
    layer->OpenPopUpMessage("waiting", [&] { ++cancelled; }, false, "activar_message_cancel");
    h->Frames(1);
    EXPECT_EQ(ButtonLabel(), LanguageManager::Trad("popup_cancel"));
    layer->OpenPopUpConfirm("sure?", {}, {});
    EXPECT_EQ(Shown(), (std::vector<PopupName>{PopupName::MESSAGE, PopupName::CONFIRMATION}));
    PastLock();
    // The most recent dialog goes first, then the notice refuses.
    Back();
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::MESSAGE});
    Back();
    layer->CloseLastPopUp();
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::MESSAGE});
    EXPECT_TRUE(layer->PopUpOpened());
    EXPECT_EQ(cancelled, 0);
    // Its own button closes it, lock or not, and runs its action once.
    layer->OpenPopUpMessage("still waiting", [&] { ++cancelled; }, false, "activar_message_cancel");
    EXPECT_EQ(cancelled, 0);  // the replaced action never runs
    Click("PopupMessage", "Boton");
    EXPECT_FALSE(TryClick("PopupMessage", "Boton"));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(layer->PopUpOpened());

    // A forced close removes it without its action.
    layer->OpenPopUpMessage("connecting", [&] { cancelled += 10; }, false, "activar_message_sin_boton");
    h->Frames(1);
    EXPECT_FALSE(msg->buttonObject->gameObject()->activeSelf());
    layer->ForceCloseLastPopUp();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(layer->PopUpOpened());
    EXPECT_EQ(cancelled, 1);
}

TEST_F(PopupsTest, TheNoticeStylesPickItsButton) {
    struct Case {
        const char* anim;
        bool button, coins;
        const char* label;
    };
    for (const Case& c : {Case{"activar_message_gral", true, false, "popup_ok"},
                          Case{"activar_message_coin", true, true, "popup_ok"},
                          Case{"activar_message_sin_boton", false, false, nullptr},
                          Case{"activar_message_cancel", true, false, "popup_cancel"}}) {
        SCOPED_TRACE(c.anim);
        layer->OpenPopUpMessage("text", {}, true, c.anim);
        h->Frames(1);
        EXPECT_EQ(msg->buttonObject->gameObject()->activeSelf(), c.button);
        EXPECT_EQ(msg->gameObject()->FindChild("Monedas")->activeSelf(), c.coins);
        if (c.label) {
            EXPECT_EQ(ButtonLabel(), LanguageManager::Trad(c.label));
        }
        layer->ForceCloseLastPopUp();
    }
}

TEST_F(PopupsTest, AQuestionsAnswerRunsOncePerOpeningAndADialogItOpensStaysUp) {
    int yes = 0;
    layer->OpenPopUpConfirm("buy?", [&] { ++yes; });
    // A double tap inside the lock: one action, and the question goes away.
    Click("PopupConfirm", "Si");
    EXPECT_FALSE(TryClick("PopupConfirm", "Si"));
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(layer->PopUpOpened());

    // An action that opens a notice: the notice stays, the question is gone.
    layer->OpenPopUpConfirm("exchange?", [&] {
        ++yes;
        layer->OpenPopUpMessage("done");
    });
    PastLock();
    Click("PopupConfirm", "Si");
    EXPECT_EQ(yes, 2);
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::MESSAGE});
    // An action that asks the same question again keeps the new one open.
    layer->OpenPopUpConfirm("again?", [&] {
        ++yes;
        layer->OpenPopUpConfirm("really?", [&] { yes += 10; });
    });
    PastLock();
    Click("PopupConfirm", "Si");
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::CONFIRMATION});
    EXPECT_EQ(conf->menuText->text, "really?");
    PastLock();
    Click("PopupConfirm", "Si");
    EXPECT_EQ(yes, 13);
}

TEST_F(PopupsTest, AReplacedNoticesActionRunsAfterTheNewDialogIsUpSoOnlyOneShows) {
    layer->OpenPopUpMessage("login failed", [&] { layer->OpenPopUpConfirm("retry?", {}); });
    layer->OpenPopUpShop(CurrencyType::Oro);
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::CONFIRMATION});
    EXPECT_TRUE(layer->PopUpOpened());
}

TEST_F(PopupsTest, AKindMissingFromTheSceneChangesNothing) {
    platform::LogCapture log;
    layer->OpenPopUpOptions();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "OPTIONS"));
    EXPECT_FALSE(layer->PopUpOpened());
    EXPECT_FALSE(layer->_closePopUpImage->enabled());
}

TEST_F(PopupsTest, ShopAgreementAndBannerDialogs) {
    for (auto [currency, key] : {std::pair{CurrencyType::Oro, "shop_not_gold"},
                                 std::pair{CurrencyType::Gemas, "shop_not_gems"},
                                 std::pair{CurrencyType::OroGemas, "shop_not_gold_gems"}}) {
        layer->OpenPopUpShop(currency);
        EXPECT_EQ(layer->Get<PopupShop>(PopupName::SHOP)->text->text, LanguageManager::Trad(key));
    }
    int agreed = 0;
    layer->OpenPopUpAgreement("ignored", [&] { ++agreed; });
    auto* agree = layer->Get<PopupAgreement>(PopupName::AGREEMENT);
    EXPECT_EQ(agree->menuText->text, LanguageManager::Trad("agreement_text"));
    Click("PopupAgreement", "Si");
    Click("PopupAgreement", "Si");
    EXPECT_EQ(agreed, 1);
    EXPECT_TRUE(agree->isOpened);  // the action decides what comes next

    layer->OpenPopUpConfirmAd(LanguageManager::Trad("popup_close_app"), {});
    EXPECT_TRUE(ads->bannerShown);
    layer->ForceCloseLastPopUp();
    EXPECT_FALSE(ads->bannerShown);
}

TEST_F(PopupsTest, TheEntryFeeChargesOnceRefusesWithoutFundsAndTheVideoNeverCharges) {
    int entered = 0, watched = 0;
    auto open = [&](CurrencyType currency, int price, bool notPay) {
        layer->OpenPopupPaymethod("Enter", [&] { ++entered; }, [&] { ++watched; }, currency, price, notPay);
    };
    // Exactly the price in gold: paid once however often the button is tapped.
    MngCurrency::monedas = 100;
    open(CurrencyType::Oro, 100, false);
    EXPECT_EQ(pay->priceText->text, "100");
    EXPECT_EQ(pay->currencyImage->sprite, pay->currencies[0]);
    Click("PopupPaymethod", "Pagar");
    Click("PopupPaymethod", "Pagar");
    EXPECT_EQ(MngCurrency::monedas, 0);
    EXPECT_EQ(entered, 0);
    h->Seconds(PopupsManager::kPayActionDelay + 0.02);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(analytics->spends, 1);
    EXPECT_EQ(analytics->lastValue, "monedas:otros:100");

    // One gem short: the notice, nothing charged, no action.
    MngCurrency::gemas = 9;
    open(CurrencyType::Gemas, 10, false);
    Click("PopupPaymethod", "Pagar");
    h->Seconds(0.3);
    EXPECT_EQ(MngCurrency::gemas, 9);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::MESSAGE});
    EXPECT_EQ(msg->menuText->text, LanguageManager::Trad("shop_not_gems"));

    // Charged later by the caller: nothing taken now, no spend reported, the action runs.
    MngCurrency::gemas = 50;
    open(CurrencyType::Gemas, 10, true);
    Click("PopupPaymethod", "Pagar");
    h->Seconds(0.2);
    EXPECT_EQ(MngCurrency::gemas, 50);
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(analytics->spends, 1);

    // A free entry just enters.
    open(CurrencyType::Gratis, 0, false);
    Click("PopupPaymethod", "Pagar");
    h->Seconds(0.2);
    EXPECT_EQ(entered, 3);

    // The video: granted on completion, never charged; failure and cancel notices.
    struct Case {
        AdManager::VideoOutcome outcome;
        int watched;
        const char* notice;
    };
    for (const Case& c : {Case{AdManager::VideoOutcome::Finished, 1, nullptr},
                          Case{AdManager::VideoOutcome::Error, 0, "shop_no_video"},
                          Case{AdManager::VideoOutcome::Cancelled, 0, "shop_video_before"}}) {
        watched = 0;
        ads->nextVideo = c.outcome;
        open(CurrencyType::Gemas, 10, false);
        Click("PopupPaymethod", "Video");
        Click("PopupPaymethod", "Video");
        h->Frames(2);
        EXPECT_EQ(ads->videosAsked, 1);
        EXPECT_EQ(watched, c.watched);
        if (c.notice) {
            EXPECT_EQ(msg->menuText->text, LanguageManager::Trad(c.notice));
        }
        EXPECT_EQ(MngCurrency::gemas, 50);
        ads->videosAsked = 0;
        layer->ForceCloseLastPopUp();
        layer->ForceCloseLastPopUp();
    }
}

}  // namespace
