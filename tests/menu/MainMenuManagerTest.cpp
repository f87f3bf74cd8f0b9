#include <gtest/gtest.h>

#include <cmath>

#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "menu/AnnouncementsManager.h"
#include "menu/DailyRewardManager.h"
#include "platform/render/Material.h"
#include "platform/store/Preferences.h"
#include "services/PopupComfirmAd.h"
#include "services/UIEstadoGenerico.h"
#include "tests/menu/MenuFixture.h"

namespace menutest {
namespace {

using game::MainMenuManager;

class HubTest : public MenuFixture {
protected:
    platform::Component* Screen(int i) const { return menu->_activarDesactivarEstos[static_cast<size_t>(i)].Get(); }
    bool TabOn(int i) const { return menu->_screenSelectors[static_cast<size_t>(i)]->EstadoBool(); }
    float ContainerX() const { return menu->_screensContainer->anchoredPosition.x; }
    // Where the container rests with screen i centred.
    float Rest(int i) const { return -(i + 0.5f) * menu->_screensContainer->rect().width / 5; }
    void Settle() { h->Seconds(0.5); }
    void ExpectOnly(int active) {
        EXPECT_EQ(menu->ActualScreenIndex(), active);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Screen(i)->gameObject()->activeSelf(), i == active) << "screen " << i;
            EXPECT_EQ(TabOn(i), i == active) << "tab " << i;
        }
    }
    // A horizontal drag on the home screen's title strip (over the hub, not
    // the carousel), `steps` frames long.
    void Drag(float fromX, float toX, int steps) {
        const float y = 600;
        h->TouchDown(1, {fromX, y});
        h->Frames(1);
        for (int i = 1; i <= steps; ++i) {
            h->TouchMove(1, {fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(steps), y});
            h->Frames(1);
        }
        h->TouchUp(1, {toX, y});
        h->Frames(1);
    }
};

TEST_F(HubTest, OpensOnHomeAndTabsSlideToTheirScreen) {
    Open();
    ExpectOnly(MainMenuManager::kHomeScreen);
    EXPECT_FLOAT_EQ(ContainerX(), Rest(2));
    // The tab bar, through the UI.
    ASSERT_TRUE(platform::EventSystem::current()->ClickObject("Pestania_menu_tab_rankings"));
    h->Frames(1);
    ExpectOnly(4);
    Settle();
    EXPECT_FLOAT_EQ(ContainerX(), Rest(4));
    EXPECT_NEAR(menu->OffsetColorFondo(), 1.0f, 1e-5);
    EXPECT_TRUE(menu->CanSwipe());

    // The fill ends at i / (N - 1); unchanged and out-of-range indices do nothing.
    for (int i : {0, 3, 1}) {
        menu->ChangeActiveScreen(i);
        Settle();
        ExpectOnly(i);
        EXPECT_NEAR(menu->OffsetColorFondo(), i / 4.0f, 1e-5);
    }
    for (int bad : {-1, 5, 1}) menu->ChangeActiveScreen(bad);
    ExpectOnly(1);
}

TEST_F(HubTest, DragsReleaseOnTheNearestScreenAndFlicksMoveOne) {
    Open();
    // Slow and short (under half a screen): back to home, centred.
    Drag(900, 500, 150);
    Settle();
    ExpectOnly(2);
    EXPECT_FLOAT_EQ(ContainerX(), Rest(2));
    // Slow and past half a screen to the left: the next screen.
    Drag(1100, 300, 60);
    Settle();
    ExpectOnly(3);
    EXPECT_FLOAT_EQ(ContainerX(), Rest(3));
    // A quick short flick to the right: the previous screen.
    Drag(500, 700, 3);
    Settle();
    ExpectOnly(2);
    // A quick long flick whose release already lands on the next screen moves
    // one screen, not two.
    Drag(1200, 200, 4);
    Settle();
    ExpectOnly(3);
    // On the first screen a rightward flick stays there.
    menu->ChangeActiveScreen(0);
    Settle();
    Drag(400, 600, 3);
    Settle();
    ExpectOnly(0);
    // The container never leaves the first..last screen band.
    h->TouchDown(1, {200, 600});
    h->Frames(1);
    h->TouchMove(1, {1200, 600});
    h->Frames(1);
    h->TouchMove(1, {1270, 600});
    h->Frames(1);
    EXPECT_FLOAT_EQ(ContainerX(), Rest(0));
    h->TouchUp(1, {1270, 600});
    h->Frames(1);
}

TEST_F(HubTest, BackKeyGoesHomeThenAsksToQuit) {
    Open();
    auto* ask = popups->Get<game::PopupComfirmAd>(game::PopupName::CONFIRMATION_AD);
    ASSERT_NE(ask, nullptr);
    menu->ChangeActiveScreen(3);
    Settle();
    h->TapKey(platform::KeyCode::Escape);
    h->Frames(2);
    ExpectOnly(2);
    Settle();
    EXPECT_FALSE(popups->AnyOpen());
    h->TapKey(platform::KeyCode::Escape);
    h->Frames(2);
    EXPECT_FALSE(popups->AnyOpen());  // after 0.15 s
    h->Seconds(0.2);
    ASSERT_EQ(popups->LastOpenPopup(), ask);
    EXPECT_EQ(ask->menuText->text, "Do you want to leave the game?");
    // With the dialog open the hub leaves the key to the popup layer: under
    // the close lock nothing happens, after it the press closes the dialog
    // and does not also reach the hub.
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(0.3);
    EXPECT_EQ(popups->LastOpenPopup(), ask);
    h->Seconds(1.0);
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(0.3);
    EXPECT_FALSE(popups->AnyOpen());
    EXPECT_FALSE(h->engine().QuitRequested());
    // Asked again, and answered yes through the dialog's button.
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(0.3);
    ASSERT_EQ(popups->LastOpenPopup(), ask);
    EXPECT_FALSE(h->engine().QuitRequested());
    EXPECT_TRUE(platform::EventSystem::current()->ClickObject(ask->gameObject()->FindChild("Si")));
    h->Frames(1);
    EXPECT_TRUE(h->engine().QuitRequested());
}

TEST_F(HubTest, OpeningMessagesShowAtMostOne) {
    struct Row {
        const char* what;
        game::BackendManager::PopUpToShowAtStart pending;
        int firstTime;  // stored before the entry; -1 = fresh install
        bool giftReady;
        int news, gifts;
        std::vector<std::string> notices;
    };
    using P = game::BackendManager::PopUpToShowAtStart;
    const Row rows[] = {
        {"fresh install", P::Nothing, -1, true, 1, 0, {}},
        {"session closed first", P::SessionClosed, 1, true, 0, 0, {"session_closed"}},
        {"gift on a later entry", P::Nothing, 1, true, 0, 1, {}},
        {"gift whose wait is unknown", P::Nothing, 1, false, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MainMenuManager::showedDaily = false;
        game::DailyRewardManager* daily = nullptr;
        game::BackendManager* backend = nullptr;
        Open([&] {
            // Each harness has its own data folder, so the stored values go in here.
            if (r.firstTime >= 0) {
                platform::Preferences::SetInt("firstTime", r.firstTime);
                platform::Preferences::SetInt("updateSarvona", r.pending == P::Nothing ? 0 : 1);
            }
            auto* o = platform::GameObject::Create("Otros");
            backend = o->AddComponent<game::BackendManager>();
            backend->currentPopUpToShow = r.pending;
            // The back end tells the time, or cannot be reached.
            if (r.giftReady)
                backend->timeService = [](game::BackendManager& b) {
                    b.AnswerServerTime(game::DateTime::FromCivil(2024, 3, 10, 12, 0, 0));
                };
            o->AddComponent<game::ServerTimeManager>();
            game::GlobalData::dailyRewardIndex = 0;
            game::GlobalData::initialDailyRewardTime = game::DateTime::Zero();
            daily = o->AddComponent<game::DailyRewardManager>();
        });
        EXPECT_EQ(h->engine().FindObjectOfType<game::AnnouncementsManager>()->aperturas, r.news);
        std::vector<std::string> shown;
        for (const auto& m : h->Notices()) shown.push_back(m.text);
        std::vector<std::string> expected;
        for (const auto& k : r.notices) expected.push_back(game::LanguageManager::Trad(k));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(backend->currentPopUpToShow, P::Nothing);
        EXPECT_EQ(daily->aperturas, r.gifts);
        EXPECT_EQ(platform::Preferences::GetInt("firstTime", 0), 1);
    }
}

TEST(HubFill, SingleTabNeverDividesByZero) {
    testsupport::Harness h;
    h.Scene("S", [] {
        auto* o = platform::GameObject::Create("Hub");
        auto* tab = platform::GameObject::Create("Tab", o)->AddComponent<game::UIEstadoGenerico>();
        auto* screen = platform::GameObject::Create("Screen", o)->AddComponent<game::AnnouncementsManager>();
        o->AddComponentWith<MainMenuManager>([&](MainMenuManager& m) {
            m._screenSelectors = {tab};
            m._activarDesactivarEstos = {platform::Ref<platform::Component>(screen)};
            m._activoInicial = screen;
        });
    });
    ASSERT_TRUE(h.LoadNow("S"));
    h.Frames(2);
    MainMenuManager* m = MainMenuManager::Instance();
    ASSERT_NE(m, nullptr);
    m->OffsetColorFondo(0.7f);
    EXPECT_EQ(m->OffsetColorFondo(), 0.0f);
    EXPECT_FALSE(std::isnan(platform::Shader::GetGlobalVector(MainMenuManager::SHADER_FONDO_OFFSET).x));
}

}  // namespace
}  // namespace menutest
