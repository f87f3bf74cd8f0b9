// The popup layer on the scene's own dialogs: one dialog at a time, the close
// lock, not-closable notices underneath, force close, the back key, the notice
// styles, and the entry fee's charge, refusal and video paths.
#include <gtest/gtest.h>

#include <set>

#include "backend/AdManager.h"
#include "backend/AnalyticsManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/state/MngCurrency.h"
#include "platform/engine/Log.h"
#include "platform/hosted/Ads.h"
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
        platform::Ads::Embedded().Reset();
        AnalyticsManager::ClearLog();
        LanguageManager::currentLang = "en";
        LanguageManager::LoadTable();
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Popups", [this] {
            auto* keep = platform::GameObject::Create("Servicios");
            ads = keep->AddComponent<AdManager>();
            // No analytics component: the spends reach the hooks all the same.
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
        platform::Ads::Embedded().Reset();
        LanguageManager::currentLang = "en";
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
    }
    // The spends reported, as "currency:item:value".
    static std::vector<std::string> Spends() {
        std::vector<std::string> out;
        for (const AnalyticsEvent& e : AnalyticsManager::Log())
            if (e.name == "SpendVirtualCurrency")
                out.push_back(e.Param("currency") + ":" + e.Param("item") + ":" + e.Param("value"));
        return out;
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

TEST_F(PopupsTest, EveryOpenRunsItsOwnLockSoAnEarlierOneMayLiftItEarly) {
    int closed = 0;
    layer->OpenPopUpMessage("a", [&] { ++closed; });
    h->Seconds(0.5);
    layer->OpenPopUpMessage("b", [&] { closed += 10; });
    EXPECT_EQ(closed, 1);
    h->Seconds(0.1);
    layer->CloseLastPopUp();
    Back();
    EXPECT_TRUE(msg->isOpened);
    // The first open's lock ends at 0.75 s and lifts the lock, 0.25 s after
    // the second open.
    h->Seconds(0.15);
    Back();
    EXPECT_FALSE(msg->isOpened);
    EXPECT_EQ(closed, 11);
    EXPECT_FALSE(layer->PopUpOpened());
    // With nothing open the back key is left for the screen underneath.
    h->TapKey(KeyCode::Escape);
    h->Frames(1);
    EXPECT_TRUE(platform::Input::TakeBackKeyDown());

    // A notice opened as not closable keeps the lock shut when its own routine ends.
    layer->OpenPopUpConfirm("sure?", {}, {});
    h->Seconds(0.5);
    layer->OpenPopUpMessage("waiting", {}, false, "activar_message_sin_boton");
    h->Seconds(0.4);
    EXPECT_TRUE(layer->canClose);  // the question's routine, ended at 0.75 s
    h->Seconds(0.5);
    EXPECT_FALSE(layer->canClose);  // the notice's, ended at 1.25 s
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

TEST_F(PopupsTest, AReplacedNoticesActionRunsBeforeTheNewDialogIsFilledSoTheCallersOneShows) {
    std::vector<std::string> heard;
    // The notice on show closes to open another one...
    layer->OpenPopUpMessage("session closed", [&] {
        heard.push_back("closed");
        layer->OpenPopUpMessage("from its action", [&] { heard.push_back("its action's notice"); });
    });
    // ...while the caller asks for its own.
    layer->OpenPopUpMessage("asked for", [&] { heard.push_back("asked for"); });
    EXPECT_EQ(heard, std::vector<std::string>{"closed"});
    EXPECT_EQ(Shown(), std::vector<PopupName>{PopupName::MESSAGE});
    EXPECT_EQ(msg->menuText->text, "asked for");
    PastLock();
    Click("PopupMessage", "Boton");
    EXPECT_EQ(heard, (std::vector<std::string>{"closed", "asked for"}));
    EXPECT_FALSE(layer->PopUpOpened());

    // The action runs before the new dialog is filled: it sees the question unfilled.
    std::string seen;
    layer->OpenPopUpMessage("first", [&] { seen = conf->menuText->text; });
    conf->menuText->text = "old";
    layer->OpenPopUpConfirm("new", {}, {});
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(conf->menuText->text, "new");
}

TEST_F(PopupsTest, AKindMissingFromTheSceneChangesNothing) {
    // A scene whose settings dialog is gone (the layer keeps its row).
    auto* options = layer->Get<PopupBase>(PopupName::OPTIONS);
    ASSERT_NE(options, nullptr);
    platform::Destroy(options->gameObject());
    h->Frames(1);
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
    layer->OpenPopUpAgreement("ignored", {});
    auto* agree = layer->Get<PopupAgreement>(PopupName::AGREEMENT);
    EXPECT_EQ(agree->menuText->text, LanguageManager::Trad("agreement_text"));
    layer->ForceCloseLastPopUp();

    layer->OpenPopUpConfirmAd(LanguageManager::Trad("popup_close_app"), {});
    EXPECT_EQ(platform::Ads::Embedded().banners.size(), 1u);
    EXPECT_EQ(platform::Ads::Embedded().banners.begin()->second, BannerPosition::Center);
    layer->ForceCloseLastPopUp();
    EXPECT_TRUE(platform::Ads::Embedded().banners.empty());
}

TEST_F(PopupsTest, TheAgreementsNoStillClosesAfterAYesWhoseActionOpenedNothing) {
    int agreed = 0;
    layer->OpenPopUpAgreement("ignored", [&] { ++agreed; });
    auto* agree = layer->Get<PopupAgreement>(PopupName::AGREEMENT);
    PastLock();
    Click("PopupAgreement", "Si");
    EXPECT_EQ(agreed, 1);
    EXPECT_TRUE(agree->isOpened);  // the action decides what comes next
    Click("PopupAgreement", "No");
    EXPECT_FALSE(agree->isOpened);
    EXPECT_FALSE(layer->PopUpOpened());
    EXPECT_EQ(agreed, 1);
}

TEST_F(PopupsTest, TheAgreementsYesRunsEveryTimeAndItsNoWaitsForTheLock) {
    int agreed = 0;
    layer->OpenPopUpAgreement("ignored", [&] { ++agreed; });
    auto* agree = layer->Get<PopupAgreement>(PopupName::AGREEMENT);
    Click("PopupAgreement", "No");
    EXPECT_TRUE(agree->isOpened);  // a close inside the lock is ignored
    Click("PopupAgreement", "Si");
    Click("PopupAgreement", "Si");
    EXPECT_EQ(agreed, 2);
    PastLock();
    Click("PopupAgreement", "No");
    EXPECT_FALSE(agree->isOpened);
}

TEST_F(PopupsTest, TheQuestionButtonsAndTheAgreementTextFollowTheLanguage) {
    auto label = [&](const std::string& path) {
        return layer->gameObject()->FindChild(path)->GetComponent<platform::Text>()->text;
    };
    std::set<std::string> yes;
    for (const char* lang : {"es", "en"}) {
        SCOPED_TRACE(lang);
        LanguageManager::currentLang = lang;
        LanguageManager::onChangeLanguage.Invoke();
        for (const char* panel : {"PopupConfirm", "PopupComfirmAd", "PopupAgreement"}) {
            EXPECT_EQ(label(std::string(panel) + "/Si/Label"), LanguageManager::Trad("popup_yes")) << panel;
            EXPECT_EQ(label(std::string(panel) + "/No/Label"), LanguageManager::Trad("popup_no")) << panel;
        }
        EXPECT_EQ(label("PopupAgreement/Text"), LanguageManager::Trad("agreement_text"));
        yes.insert(label("PopupConfirm/Si/Label"));
    }
    EXPECT_EQ(yes.size(), 2u);  // the languages differ, so the labels did change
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
    EXPECT_EQ(Spends(), std::vector<std::string>{"monedas:otros:100"});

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
    EXPECT_EQ(Spends().size(), 1u);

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
        platform::Ads::Embedded().nextOutcome = c.outcome;
        const int shows = platform::Ads::Embedded().shows;
        open(CurrencyType::Gemas, 10, false);
        Click("PopupPaymethod", "Video");
        Click("PopupPaymethod", "Video");
        h->Frames(2);
        EXPECT_EQ(platform::Ads::Embedded().shows, shows + 1);
        EXPECT_EQ(watched, c.watched);
        if (c.notice) {
            EXPECT_EQ(msg->menuText->text, LanguageManager::Trad(c.notice));
        }
        EXPECT_EQ(MngCurrency::gemas, 50);
        layer->ForceCloseLastPopUp();
        layer->ForceCloseLastPopUp();
    }
}

}  // namespace
