// The contest's unlock as a player meets it, from the first scene on by taps,
// with the embedded back end: the contest cannot be entered while the device
// reports no network, so its card shows the unlock; logged out, the unlock
// asks to log in and leads to the log-in form; logged in, the terms, the
// country question and the contact form follow, and the entrant ends ready.
#include <gtest/gtest.h>

#include "core/content/ChallengeData.h"
#include "core/state/NetworkReachability.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "menu/PopupPlayerData.h"
#include "platform/render/Camera.h"
#include "services/PopupAgreement.h"
#include "services/PopupConfirm.h"
#include "tests/content/scenes/AccountFixture.h"

namespace {

using namespace game;
using boottest::kEmail;
using boottest::kPassword;

class ContestRoadTest : public boottest::AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
        // The device reports no network; the embedded back end still answers.
        NetworkReachability::probe = [] { return false; };
    }
    void TearDown() override {
        NetworkReachability::probe = nullptr;
        AccountFixture::TearDown();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
    }
    // A press in the right sixth of the screen shows the next challenge.
    void PressRightEdge() {
        const float w = static_cast<float>(platform::Screen::width());
        const float y = static_cast<float>(platform::Screen::height()) / 2;
        h->TouchDown(1, {w - 20, y});
        h->Frames(1);
        h->TouchUp(1, {w - 20, y});
        h->Frames(1);
    }
    ChallengeUiController* Centre() { return ChallengesManager::Instance()->Cards().at(1).Get(); }
    static bool Shown(const platform::Ref<platform::Button>& b) { return b.Get()->gameObject()->activeInHierarchy(); }
    PopupBase* Top() { return Popups()->LastOpenPopup(); }
    PlayerInfo& Record() { return SaveManager::save->globalData.dremloChallengePlayerInfo; }
};

TEST_F(ContestRoadTest, WithoutNetworkTheContestsCardLeadsThroughTheLogInToTheContactForm) {
    // An account made on an earlier visit.
    bool made = false;
    service->RegisterWithEmail(kEmail, kPassword, [&](const platform::BackendResult<platform::BackendNone>& r) {
        EXPECT_TRUE(r.Ok()) << r.report;
        made = true;
    });
    ASSERT_NE(Boot(), nullptr);
    ASSERT_TRUE(WaitReal([&] { return made; }));

    Tap(h->engine().FindObject("Pestania_menu_tab_challenges"));
    h->Seconds(0.5);
    Tap(h->engine().FindObject("AbrirDesafios"));
    ChallengesManager* screen = ChallengesManager::Instance();
    ASSERT_TRUE(screen && h->RunUntil([&] { return screen->IsOpen(); }, 60 * 3));
    // Browsed to the contest, one slide at a time.
    while (ChallengesManager::_challengeIndex != 2) {
        const int before = ChallengesManager::_challengeIndex;
        PressRightEdge();
        ASSERT_EQ(ChallengesManager::_challengeIndex, before + 1);
        h->Seconds(screen->_scrollSpeed + 0.1);
    }
    ChallengeUiController* card = Centre();
    ASSERT_EQ(card->MyChallenge()->ChallengeId(), "secreto");
    EXPECT_FALSE(card->MyChallenge()->Available());
    EXPECT_FALSE(Shown(card->_gemButton));
    EXPECT_FALSE(Shown(card->_videoButton));
    ASSERT_TRUE(Shown(card->_unlock));

    // Logged out: the request to log in, whose closing opens the log-in form.
    Tap(card->_unlock.Get()->gameObject());
    EXPECT_TRUE(NoticeShown("login_challenge"));
    EXPECT_FALSE(Record().agreedment);
    h->Seconds(1);
    AnswerNotice();
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->myAction, PopupLogin::Accion::LOGIN);
    SendForm(kEmail, kPassword, false);
    ASSERT_TRUE(WaitReal([&] { return Backend()->isLogged && Backend()->globalFileLock == 0 && !Backend()->LoggingIn(); }));
    // The log-in takes the account's save and starts the menu again, which
    // reopens the screen on the contest; whatever the log-in tells is answered.
    ASSERT_NE(ReachMenu(), nullptr);
    h->Seconds(1);
    for (int i = 0; i < 3 && Popups()->AnyOpen(); ++i) {
        if (Popups()->Get<PopupMessage>(PopupName::MESSAGE)->isOpened) AnswerNotice();
        h->Seconds(1);
    }
    ASSERT_FALSE(Popups()->AnyOpen());
    screen = ChallengesManager::Instance();
    ASSERT_TRUE(screen && h->RunUntil([&] { return screen->IsOpen(); }, 60 * 3));

    // Logged in: the terms, then the country question, then the form.
    card = Centre();
    ASSERT_EQ(card->MyChallenge()->ChallengeId(), "secreto");
    ASSERT_TRUE(Shown(card->_unlock));
    Tap(card->_unlock.Get()->gameObject());
    ASSERT_NE(dynamic_cast<PopupAgreement*>(Top()), nullptr);
    Tap(Top()->gameObject()->FindChild("Si"));
    EXPECT_TRUE(Record().agreedment);
    auto* ask = dynamic_cast<PopupConfirm*>(Top());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->menuText->text, LanguageManager::Trad("are_you_argentinian"));
    Tap(ask->gameObject()->FindChild("Si"));
    h->Seconds(0.3);
    auto* form = Popups()->Get<PopupPlayerData>(PopupName::PLAYERDATA);
    ASSERT_TRUE(form && form->isOpened);
    EXPECT_TRUE(Record().argentina);
    const std::vector<std::string> entrant{"ana_luz", "Ana Luz", kEmail, "123", "Calle 1", "Rosario", "30111222"};
    std::vector<platform::InputField*> fields = form->Fields();
    for (size_t i = 0; i < fields.size(); ++i) Type(fields[i], entrant[i]);
    Tap(In(form, "Enviar"));
    ASSERT_TRUE(WaitReal([&] { return Record().readyToPlay; }));
    h->Frames(2);
    EXPECT_TRUE(NoticeShown("challenge_unlocked"));
    EXPECT_EQ(Record().dni, entrant[6]);
    EXPECT_EQ(Backend()->titleDisplayName, "ana_luz");
}

}  // namespace
