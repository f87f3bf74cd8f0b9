// The menu's small controls: the gem exchange's question, charge and refusals,
// the shield toggle and its counter, the trophy switch, the web links, the
// spray title and the news popup's timing.
#include <gtest/gtest.h>

#include <memory>

#include "backend/AnalyticsManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "menu/AnnouncementsManager.h"
#include "menu/BotonCambiarGemas.h"
#include "menu/MenuButtons.h"
#include "menu/ZunMeshReferences.h"
#include "platform/anim/Animator.h"
#include "platform/ui/EventSystem.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "tests/support/Harness.h"

namespace {

using namespace game;

// Fixture for controls that work through static state and scene services. A test calls Open with a
// function that creates its controls, then drives them and reads notices, sounds, analytics and
// currency.
class MenuButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageManager::currentLang = "en";
        LanguageManager::LoadTable();
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
        // The exchange is also checked against the saved currency, so each test starts with an
        // empty save.
        SaveManager::save = std::make_shared<SaveData>();
        GlobalData::trophies = 0;
        GlobalData::trophyHidden = false;
        AnalyticsManager::ClearLog();
    }
    void TearDown() override {
        // The scene is destroyed first, while the save it may still use exists.
        h.reset();
        SaveManager::save.reset();
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
        GlobalData::trophies = 0;
        GlobalData::trophyHidden = false;
        LanguageManager::currentLang = "en";
    }
    // The services and popup layer are created before build runs, so the controls under test come
    // up in a scene that already has them. Calling it again destroys the previous scene, and
    // pointers taken from that one must not be used.
    void Open(const std::function<void()>& build) {
        // The assignment below would construct the new harness before releasing the old one, so
        // two engines would overlap without this reset.
        h.reset();  // one engine at a time
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Menu", [this, build] {
            auto* keep = platform::GameObject::Create("Servicios");
            audio = keep->AddComponent<AudioManager>();
            powerups = keep->AddComponent<PowerupManager>();
            keep->AddComponent<platform::EventSystem>();
            layer = BuildPopupLayer();
            build();
        });
        ASSERT_TRUE(h->LoadNow("Menu"));
        h->Frames(2);
    }
    // The path is relative to the popup layer, for example "PopupConfirm/Si". Returns false when
    // the click is not taken, as with a button of a dialog that has already been answered.
    bool Click(const std::string& path) {
        return platform::EventSystem::current()->ClickObject(layer->gameObject()->FindChild(path));
    }
    // Gives an empty text when nothing was shown, so a missing notice fails a comparison instead
    // of calling back() on an empty list.
    std::string LastNotice() const { return h->Notices().empty() ? "" : h->Notices().back().text; }

    std::unique_ptr<testsupport::Harness> h;
    // Owned by the scene and replaced on each Open.
    AudioManager* audio = nullptr;
    PowerupManager* powerups = nullptr;
    PopupsManager* layer = nullptr;
};

platform::Text* Label(const char* name) {
    return platform::GameObject::Create(name)->AddComponent<platform::Text>();
}

TEST_F(MenuButtonsTest, ExchangeQuestionNamesPriceAndPlural) {
    struct Case {
        int gems;
        int gold;
        const char* en;
        const char* es;
    };
    // One gem takes the singular in both languages (gem, gema) and ten takes the plural (gems,
    // gemas).
    const Case cases[] = {
        {1, 50, "Exchange 1 gem for 50 gold?", "¿Cambiar 1 gema por 50 de oro?"},
        {10, 1200, "Exchange 10 gems for 1200 gold?", "¿Cambiar 10 gemas por 1200 de oro?"},
    };
    BotonCambiarGemas* b = nullptr;
    platform::Text *gt = nullptr, *ot = nullptr;
    Open([&] {
        gt = Label("G");
        ot = Label("O");
        b = platform::GameObject::Create("Cambio")->AddComponentWith<BotonCambiarGemas>([&](BotonCambiarGemas& c) {
            c.GemasPrice = 10;
            c.OroAmount = 1200;
            c.gemasText = gt;
            c.oroText = ot;
        });
    });
    EXPECT_EQ(gt->text, "10");
    EXPECT_EQ(ot->text, "X1200");
    for (const Case& c : cases) {
        // QuestionText reads price, amount and language at the time of the call, so the same
        // button serves all the cases without reopening the scene or announcing the language
        // change.
        b->GemasPrice = c.gems;
        b->OroAmount = c.gold;
        LanguageManager::currentLang = "en";
        EXPECT_EQ(b->QuestionText(), c.en);
        LanguageManager::currentLang = "es";
        EXPECT_EQ(b->QuestionText(), c.es);
    }
}

// A purchase has three stages: OnBuy either refuses at once or opens the question, "Si" accepts
// it, and the charge follows after a short delay. The cases stop at each stage to check that the
// balances move only at the end.
TEST_F(MenuButtonsTest, ExchangeChargesOnceAndNeverGoesNegative) {
    struct Case {
        int gems;
        bool affordable;
    };
    // Against a price of 10, the first case is exactly enough and ends at 0 gems, while 9 is one
    // short.
    const Case cases[] = {{10, true}, {25, true}, {9, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        BotonCambiarGemas* b = nullptr;
        Open([&] {
            b = platform::GameObject::Create("Cambio")->AddComponentWith<BotonCambiarGemas>([](BotonCambiarGemas& x) {
                x.GemasPrice = 10;
                x.OroAmount = 500;
            });
        });
        MngCurrency::gemas = c.gems;
        // Starting from 7 instead of 0 shows that the gold is added to the balance: 7 + 500 = 507.
        MngCurrency::monedas = 7;
        AnalyticsManager::ClearLog();
        b->OnBuy();
        h->Frames(1);
        if (!c.affordable) {
            EXPECT_EQ(LastNotice(), "You don't have enough gems.");
            EXPECT_EQ(h->Notices().back().anim, "activar_message_gral");
            // Longer than the charge delay, so a late charge after the refusal would show up here.
            h->Seconds(0.5);
            EXPECT_EQ(MngCurrency::gemas, c.gems);
            EXPECT_EQ(MngCurrency::monedas, 7);
            continue;
        }
        ASSERT_TRUE(Click("PopupConfirm/Si"));
        EXPECT_FALSE(Click("PopupConfirm/Si"));  // one answer per opening
        EXPECT_EQ(MngCurrency::gemas, c.gems);   // charged after the delay
        // Outlasts the 0.1 s delay between the answer and the charge.
        h->Seconds(0.3);
        EXPECT_EQ(MngCurrency::gemas, c.gems - 10);
        EXPECT_EQ(MngCurrency::monedas, 507);
        // The purchase has to reach the save as well as the live balances.
        EXPECT_EQ(SaveManager::save->currencyData.gemas, c.gems - 10);
        EXPECT_EQ(SaveManager::save->currencyData.monedas, 507);
        EXPECT_EQ(LastNotice(), "You got 500 coins!");
        EXPECT_EQ(h->Notices().back().anim, "activar_message_coin");
        // Stops the test on an empty log, since the lines below call back() on it.
        ASSERT_FALSE(AnalyticsManager::Log().empty());
        EXPECT_EQ(AnalyticsManager::Log().back().name, "MonedasCompradas");
        EXPECT_EQ(AnalyticsManager::Log().back().Param("OroValue"), "500");
    }
}

// The balance is checked twice, on OnBuy and again when the delay ends. Here 10 gems pass the
// first check and 4 fail the second. Without the second one the total would drop to -6 or the gold
// would be given unpaid.
TEST_F(MenuButtonsTest, GemsSpentBeforeTheDelayEndsAreNotChargedAgain) {
    BotonCambiarGemas* b = nullptr;
    Open([&] {
        b = platform::GameObject::Create("Cambio")->AddComponentWith<BotonCambiarGemas>([](BotonCambiarGemas& x) {
            x.GemasPrice = 10;
            x.OroAmount = 500;
        });
    });
    MngCurrency::gemas = 10;
    b->OnBuy();
    h->Frames(1);
    ASSERT_TRUE(Click("PopupConfirm/Si"));
    MngCurrency::gemas = 4;  // spent elsewhere inside the 0.1 s
    h->Seconds(0.3);
    EXPECT_EQ(MngCurrency::gemas, 4);
    EXPECT_EQ(MngCurrency::monedas, 0);
    EXPECT_EQ(LastNotice(), "You don't have enough gems.");
}

TEST_F(MenuButtonsTest, ExchangeDeclinedChangesNothing) {
    BotonCambiarGemas* b = nullptr;
    // Left at the component's default price, which 50 gems have to cover, or no question would
    // open and there would be no "No" to click.
    Open([&] { b = platform::GameObject::Create("Cambio")->AddComponent<BotonCambiarGemas>(); });
    MngCurrency::gemas = 50;
    b->OnBuy();
    h->Frames(1);
    ASSERT_TRUE(Click("PopupConfirm/No"));
    h->Seconds(0.5);
    EXPECT_EQ(MngCurrency::gemas, 50);
    EXPECT_EQ(MngCurrency::monedas, 0);
}

// The parts of one shield button, kept together so a test can read what it shows. All of them
// belong to the current scene.
struct Toggle {
    platform::Text *amount, *shadow, *state;
    platform::Image* icon;
    BtnPowerUp* button;
};

// Creates scene objects, so it is called from inside the function passed to Open.
Toggle MakeToggle() {
    Toggle t{Label("A"), Label("S"), Label("T"), nullptr, nullptr};
    t.icon = platform::GameObject::Create("I")->AddComponent<platform::Image>();
    // The callback copies from t, so the labels and the icon must be filled in before this call.
    t.button = platform::GameObject::Create("Escudo")->AddComponentWith<BtnPowerUp>([&](BtnPowerUp& b) {
        b.textAmount = t.amount;
        b.textShadow = t.shadow;
        b.textShield = t.state;
        b.icon = t.icon;
        // Order matters: the first sprite is shown while the shield is on, the second while it is
        // off.
        b.spIcon = {"on", "off"};
    });
    return t;
}

TEST_F(MenuButtonsTest, ShieldToggleFollowsStockSwitchAndLanguage) {
    Toggle t{};
    Open([&] { t = MakeToggle(); });
    // Read from the component, so the expected counters follow the limit if it changes.
    const std::string max = std::to_string(powerups->maxShields);
    // No stock: disabled, taps do nothing, and the language still relabels it.
    EXPECT_EQ(t.amount->text, "0/" + max);
    EXPECT_EQ(t.state->text, "Shield off");
    EXPECT_EQ(t.shadow->text, "Shield off");
    EXPECT_EQ(t.icon->sprite, "off");
    t.button->ToggleButton();
    EXPECT_EQ(t.state->text, "Shield off");
    LanguageManager::currentLang = "es";
    // The button keeps the text it last wrote. Setting currentLang alone does not redraw it; the
    // event does.
    LanguageManager::onChangeLanguage.Invoke();
    EXPECT_EQ(t.state->text, "Escudo desactivado");
    // No event this time: the label stays Spanish until the stock change below makes the button
    // write it again.
    LanguageManager::currentLang = "en";

    powerups->AddShield(3);
    powerups->AddShield(0);  // a stock that already exists reports its change
    EXPECT_EQ(t.amount->text, "3/" + max);
    // Getting stock turns the shield on without a tap.
    EXPECT_EQ(t.state->text, "Shield on");
    EXPECT_EQ(t.icon->sprite, "on");
    powerups->AddShield(2);
    EXPECT_EQ(t.amount->text, "5/" + max);

    struct Step {
        bool activeAfter;
        const char* en;
        const char* es;
        const char* sprite;
    };
    // The shield is on at this point, so the first tap switches it off and the second brings it
    // back.
    const Step steps[] = {{false, "Shield off", "Escudo desactivado", "off"},
                          {true, "Shield on", "Escudo activado", "on"}};
    for (const Step& s : steps) {
        t.button->ToggleButton();
        // The switch is checked in the power-up itself and not just in the label, which could
        // change on its own.
        EXPECT_EQ(powerups->Shield()->active, s.activeAfter);
        EXPECT_EQ(t.state->text, s.en);
        EXPECT_EQ(t.icon->sprite, s.sprite);
        LanguageManager::currentLang = "es";
        LanguageManager::onChangeLanguage.Invoke();
        EXPECT_EQ(t.state->text, s.es);
        EXPECT_EQ(t.shadow->text, s.es);
        LanguageManager::currentLang = "en";
        LanguageManager::onChangeLanguage.Invoke();
    }
}

// onChangeLanguage is static and outlives every scene, so a button that did not unsubscribe would
// leave a callback to a destroyed object. The test compares listener counts before, during and
// after a scene.
TEST_F(MenuButtonsTest, LeavingTheMenuLeavesNoListener) {
    const int lang = LanguageManager::onChangeLanguage.ListenerCount();
    // An empty scene gives the popup layer's own share, which is subtracted from the count below.
    Open([] {});
    const int scene = LanguageManager::onChangeLanguage.ListenerCount();  // the popup layer's labels
    h.reset();
    EXPECT_EQ(LanguageManager::onChangeLanguage.ListenerCount(), lang);
    Open([&] {
        MakeToggle();
        // At zero trophies the button hides itself, so one is granted to have it active.
        GlobalData::trophies = 1;
        platform::GameObject::Create("Trofeo")->AddComponent<BtnTrophy>();
    });
    // The shield and trophy buttons together add two listeners to the popup layer's own.
    EXPECT_EQ(LanguageManager::onChangeLanguage.ListenerCount(), scene + 2);
    h.reset();
    EXPECT_EQ(LanguageManager::onChangeLanguage.ListenerCount(), lang);
}

TEST_F(MenuButtonsTest, TrophyButtonHidesWithoutTrophiesAndSwitchesTheTrophy) {
    struct Case {
        int trophies;
        bool shown;
    };
    // Covers both sides of the rule: no trophies hides the whole button, any positive count such
    // as 2 shows it.
    for (const Case c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(c.trophies);
        GlobalData::trophies = c.trophies;
        // The switch is static, so each round puts it back before the scene is built.
        GlobalData::trophyHidden = false;
        BtnTrophy* b = nullptr;
        platform::Text* label = nullptr;
        ZunMeshReferences* rig = nullptr;
        Open([&] {
            label = Label("L");
            rig = platform::GameObject::Create("Zun")->AddComponent<ZunMeshReferences>();
            rig->trophy = platform::GameObject::Create("Copa");
            // The button is given only its label. The avatar's rig is not linked to it here, yet
            // has to follow the switch.
            b = platform::GameObject::Create("Trofeo")->AddComponentWith<BtnTrophy>(
                [&](BtnTrophy& x) { x.buttonText = label; });
        });
        EXPECT_EQ(b->gameObject()->activeSelf(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(label->text, "Hide trophy");
        b->OnButton();
        EXPECT_TRUE(GlobalData::trophyHidden);
        // The label names what the next tap will do, not the current state: once hidden, it offers
        // to show.
        EXPECT_EQ(label->text, "Show trophy");
        EXPECT_FALSE(rig->trophy->activeSelf()) << "the avatar's trophy hides with the switch";
        LanguageManager::currentLang = "es";
        LanguageManager::onChangeLanguage.Invoke();
        EXPECT_EQ(label->text, "Mostrar trofeo");
        LanguageManager::currentLang = "en";
        b->OnButton();
        EXPECT_FALSE(GlobalData::trophyHidden);
        EXPECT_EQ(label->text, "Hide trophy");
        EXPECT_TRUE(rig->trophy->activeSelf());
    }
}

TEST_F(MenuButtonsTest, LinksOpenTheirAddressWithTheirEvent) {
    struct Case {
        BtnExteralLink::Link link;
        // Refers to the button class's own constant, so the test checks that each enum value opens
        // the matching address without repeating the address itself.
        const std::string& url;
        const char* event;  // "" for none
    };
    const Case cases[] = {
        {BtnExteralLink::Link::LINK_QUIB, BtnExteralLink::LINK_QUIB, ""},
        {BtnExteralLink::Link::LINK_PRIVACYPOLICY, BtnExteralLink::LINK_PRIVACYPOLICY, ""},
        {BtnExteralLink::Link::LINK_EVENT, BtnExteralLink::LINK_EVENT, "Boton_EventoEnVivo"},
        {BtnExteralLink::Link::LINK_WENDMOOR, BtnExteralLink::LINK_WENDMOOR, "OpenWeb_wendmoor"},
    };
    BtnExteralLink* b = nullptr;
    Open([&] { b = platform::GameObject::Create("Link")->AddComponent<BtnExteralLink>(); });
    // Opened addresses and sound counts build up over the whole loop, while the analytics log is
    // cleared each round. This running total is what the first two are compared with.
    int clicks = 0;
    for (const Case& c : cases) {
        AnalyticsManager::ClearLog();
        b->linkUrl = c.link;
        b->OpenLink();
        // Uses clicks + 1 because the counter is raised only in the sound check two lines below;
        // the two checks cannot swap places as written.
        ASSERT_EQ(h->openedUrls().size(), static_cast<size_t>(clicks + 1));
        EXPECT_EQ(h->openedUrls().back(), c.url);
        EXPECT_EQ(audio->TimesPlayed(AudioId::SettingsButton), ++clicks);
        if (std::string(c.event).empty()) {
            EXPECT_TRUE(AnalyticsManager::Log().empty());
        } else {
            ASSERT_EQ(AnalyticsManager::Log().size(), 1u);
            EXPECT_EQ(AnalyticsManager::Log().back().name, c.event);
        }
    }
    // Holds because the last case in the table is one that logs an event, and the log was cleared
    // just before it.
    EXPECT_EQ(AnalyticsManager::Log().size(), 1u);
    AnalyticsManager::ClearLog();
    b->linkUrl = BtnExteralLink::Link::LINK_EVENT;
    b->OpenLink();
    // The live event's entry also carries the name of the event, which the loop above does not
    // look at.
    EXPECT_EQ(AnalyticsManager::Log().back().Param("EventName"), "Vivo_24_10_20");
}

// One title has an Animator on its own object and the other has none. The first finds and uses its
// own; the second must do nothing when asked to animate.
TEST_F(MenuButtonsTest, SprayTitleUsesTheSetAnimatorOrItsOwn) {
    AnimatorEntradaDeDatosSpray *own = nullptr, *none = nullptr;
    platform::Animator* animOwn = nullptr;
    Open([&] {
        auto* o = platform::GameObject::Create("Titulo");
        animOwn = o->AddComponent<platform::Animator>();
        own = o->AddComponent<AnimatorEntradaDeDatosSpray>();
        none = platform::GameObject::Create("Sin")->AddComponent<AnimatorEntradaDeDatosSpray>();
    });
    EXPECT_EQ(own->Animator(), animOwn);
    // The animator that was found is also kept in the field.
    EXPECT_EQ(own->animatorPropio.Get(), animOwn);
    own->Animar();
    EXPECT_EQ(audio->TimesPlayed(AudioId::TituloGraffiti), 1);
    EXPECT_EQ(none->Animator(), nullptr);
    none->Animar();
    // Still 1 after the second call: without an animator the title sound is skipped too.
    EXPECT_EQ(audio->TimesPlayed(AudioId::TituloGraffiti), 1);
}

TEST_F(MenuButtonsTest, NewsPopupHidesPlayControlsAndAClosedOneStaysClosed) {
    AnnouncementsManager* news = nullptr;
    platform::GameObject* play = nullptr;
    platform::Animator* anim = nullptr;
    Open([&] {
        play = platform::GameObject::Create("Jugar");
        auto* panel = platform::GameObject::Create("PanelNovedades");
        anim = panel->AddComponent<platform::Animator>();
        // A minimal controller with a hidden and a visible state, driven by the appear and
        // disappear triggers, so the current state tells whether the panel has come up.
        auto c = std::make_shared<platform::AnimatorController>();
        c->AddParameter("appear", platform::AnimatorParameterType::Trigger);
        c->AddParameter("disappear", platform::AnimatorParameterType::Trigger);
        c->AddState("Oculto", 1, true);
        c->AddState("Visible", 1, true);
        c->AddTransition("", "Visible").If("appear").canTransitionToSelf = true;
        c->AddTransition("", "Oculto").If("disappear").canTransitionToSelf = true;
        anim->SetController(c);
        news = platform::GameObject::Create("Novedades")->AddComponentWith<AnnouncementsManager>(
            [&](AnnouncementsManager& a) {
                a.playThings = play;
                a.anim = anim;
            });
    });
    auto shown = [&] { return anim->GetCurrentAnimatorStateInfo().IsName("Visible"); };
    // Left open, it appears once the delay has passed.
    news->OpenPopup();
    // The play controls go at once, before the panel itself appears.
    EXPECT_FALSE(play->activeSelf());
    EXPECT_EQ(news->aperturas, 1);
    // Stops 0.1 s short of the delay; the 0.2 s step after it ends 0.1 s past it, so both sides of
    // the limit are checked.
    h->Seconds(AnnouncementsManager::kAppearDelay - 0.1);
    EXPECT_FALSE(shown());
    h->Seconds(0.2);
    EXPECT_TRUE(shown());
    news->ClosePopup();
    h->Frames(2);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(play->activeSelf());

    // Closed inside the delay: no late appear.
    news->OpenPopup();
    // Must stay below kAppearDelay, or the popup would already be visible when it is closed and
    // the pending appear would go untested.
    h->Seconds(0.2);
    news->ClosePopup();
    // Leaves time for a pending appear to fire if closing had not cancelled it.
    h->Seconds(1.0);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(play->activeSelf());
}

}  // namespace
