// The challenges screen in the real menu scene: browsing by presses and
// drags, the entry refused without its currency or the contest's clock, the
// wallet checked again at the answer, the video entry's notices, and the
// card of an unavailable challenge.
#include <gtest/gtest.h>

#include <optional>

#include "backend/AdManager.h"
#include "backend/BackendManager.h"
#include "backend/ServerTimeManager.h"
#include "core/content/ChallengeData.h"
#include "core/state/MngCurrency.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "platform/hosted/Ads.h"
#include "services/PopupConfirm.h"
#include "tests/content/scenes/RoadFixture.h"
#include "tests/support/ScriptedClock.h"

namespace {

using namespace game;

// Each test starts with the challenges screen open on the first challenge, reached by tapping
// through the menu. The screen keeps its index and open flag in statics, so they are reset both
// before booting and after tear-down; otherwise one test's browsing would decide where the next
// begins.
class ChallengesScreenTest : public boottest::RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
        ASSERT_NE(Boot(), nullptr);
        Tap(h->engine().FindObject("Pestania_menu_tab_challenges"));
        h->Seconds(0.5);
        Tap(h->engine().FindObject("AbrirDesafios"));
        screen = ChallengesManager::Instance();
        ASSERT_NE(screen, nullptr);
        // Opening takes time, and the tests press and drag at once, so set-up waits until the
        // screen reports itself open.
        ASSERT_TRUE(h->RunUntil([&] { return screen->IsOpen(); }, 60 * 2));
    }
    void TearDown() override {
        RoadFixture::TearDown();
        ChallengesManager::_challengeIndex = 0;
        ChallengesManager::challengesCanvasOppened = false;
    }
    // The three cards stand left, centre and right; index 1 is the one the player acts on.
    ChallengeUiController* Centre() { return screen->Cards().at(1).Get(); }
    static bool Shown(const platform::Ref<platform::Button>& b) { return b.Get()->gameObject()->activeInHierarchy(); }
    // Only x varies, since the side of the screen is what decides a press.
    void Press(float x) { screen->OnPointerDown({-1, {x, 360}, {}, {x, 360}}); }
    void Drag(float dx) { screen->OnDrag({-1, {640, 360}, {dx, 0}, {640, 360}}); }
    // Waits slightly longer than one slide. A browse made during a slide is ignored, so successive
    // browses need this between them.
    void SlideOver() { h->Seconds(screen->_scrollSpeed + 0.05); }
    std::string LastNotice() {
        const auto& all = h->Notices();
        return all.empty() ? std::string() : all.back().text;
    }
    // Jumps straight to a challenge without a slide: the static index is set first, then Restart
    // makes the screen take it up.
    void ShowChallenge(int index) {
        ChallengesManager::_challengeIndex = index;
        screen->Restart();
    }

    ChallengesManager* screen = nullptr;
};

TEST_F(ChallengesScreenTest, PressesAtTheSidesAndDragsBrowseWithWrapOneSlideAtATime) {
    // The expected indexes below are written for three challenges, so another count stops the test
    // here.
    const int count = GlobalData::ChallengeCount();
    ASSERT_EQ(count, 3);
    const float w = static_cast<float>(platform::Screen::width());
    struct Caso {
        const char* what;
        float x;
        int index;  // after the press, from 0
    };
    // With a width of 1200, the side zones are 200 wide: the presses land at 100 (previous), 1100
    // (next), 202 (just past the left zone) and 600. Starting from 0, previous wraps to 2.
    for (const Caso& c : {Caso{"left sixth: the previous, the last from the first", w / 12, count - 1},
                          Caso{"right sixth: the next", w - w / 12, 1},
                          Caso{"just inside the middle: nothing", w / 6 + 2, 0},
                          Caso{"middle: nothing", w / 2, 0}}) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the first challenge, so its result does not depend on the
        // case before it.
        ShowChallenge(0);
        Press(c.x);
        SlideOver();
        EXPECT_EQ(ChallengesManager::_challengeIndex, c.index);
        // Compares addresses: the centre card, the screen and the index must all refer to the same
        // challenge object.
        EXPECT_EQ(Centre()->MyChallenge(), GlobalData::GetChallenge(c.index).get());
        EXPECT_EQ(screen->CurrentChallenge(), GlobalData::GetChallenge(c.index).get());
    }

    // From the last, the next is the first; a second browse during the slide is ignored.
    ShowChallenge(count - 1);
    Press(w - 1);
    EXPECT_TRUE(screen->Navigating());
    // Entry is blocked while the cards move, so a tap cannot buy a challenge that is sliding away.
    EXPECT_FALSE(Centre()->_gemButton.Get()->IsInteractable());
    Press(w - 1);
    SlideOver();
    // One step from 2 wraps to 0. Had the second press counted as well, the index would be 1.
    EXPECT_EQ(ChallengesManager::_challengeIndex, 0);
    EXPECT_FALSE(screen->Navigating());
    EXPECT_TRUE(Centre()->_gemButton.Get()->IsInteractable());
    // The cards are back in place: left, centre, right.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(platform::RectTransform::Of(screen->Cards()[static_cast<size_t>(i)]->gameObject())->anchoredPosition.x,
                        static_cast<float>(i - 1) * screen->_xOffSet);

    // A drag past the threshold sets the direction; a shorter one keeps the last.
    const float threshold = w * screen->_minScrollDelta;
    // A negative dx, a drag to the left, moves on to the next challenge: 0 becomes 1.
    Drag(-threshold - 1);  // next
    SlideOver();
    EXPECT_EQ(ChallengesManager::_challengeIndex, 1);
    // This drag goes the other way but covers only half the threshold, so its sign is not used and
    // the stored direction takes the index from 1 to 2.
    Drag(threshold / 2);  // still next
    SlideOver();
    EXPECT_EQ(ChallengesManager::_challengeIndex, 2);
    Drag(threshold + 1);  // previous
    SlideOver();
    EXPECT_EQ(ChallengesManager::_challengeIndex, 1);

    // Closed, the screen does not browse.
    Tap(screen->_backButton.Get()->gameObject());
    h->Seconds(0.3);
    Press(w / 12);
    SlideOver();
    // An open screen would have gone from 1 to 0 on that left press.
    EXPECT_EQ(ChallengesManager::_challengeIndex, 1);
}

// Three refusals in turn: no contest time, too few coins, and coins that disappear while the
// question is open. Each must leave the wallet as it was and the challenge inactive.
TEST_F(ChallengesScreenTest, AnEntryTheWalletOrTheContestClockCannotCoverTakesNothing) {
    // The contest challenge with the back end's clock unreachable.
    testsupport::ScriptedClock reloj(*BackendManager::Instance);
    reloj.Offline();
    // Plenty of both currencies, so only the unreachable clock can explain the refusal.
    MngCurrency::monedas = 1000;
    MngCurrency::gemas = 1000;
    ShowChallenge(2);
    ASSERT_EQ(Centre()->MyChallenge()->ChallengeId(), "secreto");
    Tap(Centre()->_gemButton.Get()->gameObject());
    h->Frames(3);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("check_internet_connection"));
    // The refusal comes before the confirmation, so the player is not asked to pay for something
    // that cannot start.
    EXPECT_FALSE(PopupsManager::Instance()->Get<PopupConfirm>(PopupName::CONFIRMATION)->isOpened);
    EXPECT_EQ(MngCurrency::Monedas(), 1000);
    EXPECT_FALSE(Centre()->MyChallenge()->Active());
    AnswerNotice();
    // Gives the answered notice time to close before the next part taps the card again.
    h->Seconds(1);

    // Not enough coins: the notice, no question.
    ShowChallenge(0);
    // One coin short: 299 is refused here, while 300 is enough to get the question further down.
    MngCurrency::monedas = 299;
    Tap(Centre()->_gemButton.Get()->gameObject());
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_not_gold"));
    EXPECT_EQ(MngCurrency::Monedas(), 299);
    AnswerNotice();
    h->Seconds(1);

    // Enough when asked, spent elsewhere before the answer: checked again at yes.
    MngCurrency::monedas = 300;
    Tap(Centre()->_gemButton.Get()->gameObject());
    auto* ask = PopupsManager::Instance()->Get<PopupConfirm>(PopupName::CONFIRMATION);
    ASSERT_TRUE(ask->isOpened);
    // Changes the balance behind the open question, as a purchase elsewhere would. The check made
    // when the button was tapped no longer holds.
    MngCurrency::monedas = 100;
    Tap(ask->gameObject()->FindChild("Si"));
    h->Seconds(0.3);
    EXPECT_EQ(LastNotice(), LanguageManager::Trad("shop_not_gold"));
    // Neither a partial charge nor a negative balance: the 100 coins are left whole.
    EXPECT_EQ(MngCurrency::Monedas(), 100);
    EXPECT_FALSE(GlobalData::GetChallenge(0)->Active());
    // A refused entry must not leave a challenge selected as the current one either.
    EXPECT_EQ(GlobalData::CurrentChallenge(), nullptr);
}

TEST_F(ChallengesScreenTest, AVideoEntryEntersOnlyWhenWatchedAndNeverCharges) {
    // With no coins, entry cannot have been paid for, so the video alone must account for it.
    MngCurrency::monedas = 0;
    ShowChallenge(0);
    struct Caso {
        platform::VideoOutcome outcome;
        const char* notice;
    };
    for (const Caso& c : {Caso{platform::VideoOutcome::Cancelled, "shop_video_before"},
                          Caso{platform::VideoOutcome::Error, "shop_no_video"}}) {
        SCOPED_TRACE(c.notice);
        // Set before the tap, because the embedded ad service takes its next result from this
        // field.
        platform::Ads::Embedded().nextOutcome = c.outcome;
        Tap(Centre()->_videoButton.Get()->gameObject());
        h->Frames(2);
        EXPECT_EQ(LastNotice(), LanguageManager::Trad(c.notice));
        // The flag must be cleared after a failed video. The next round of the loop taps the same
        // button and depends on it.
        EXPECT_FALSE(screen->_buttonPressed) << "a new try is allowed";
        EXPECT_FALSE(GlobalData::GetChallenge(0)->Active());
        AnswerNotice();
        h->Seconds(1);
    }
    platform::Ads::Embedded().nextOutcome = platform::VideoOutcome::Finished;
    Tap(Centre()->_videoButton.Get()->gameObject());
    h->Frames(2);
    EXPECT_EQ(LastNotice(), LanguageManager::TradFormat("begin_challenge", GlobalData::GetChallenge(0)->ChallengeScreenName()));
    EXPECT_TRUE(GlobalData::GetChallenge(0)->Active());
    // The payment state must also end on success, not only when the video fails.
    EXPECT_FALSE(screen->_paying);
    EXPECT_EQ(MngCurrency::Monedas(), 0);
}

// Cards are reused between challenges, so whatever an available one showed has to be hidden
// explicitly for an unavailable one. The test shows the available challenge first to give the card
// something to hide.
TEST_F(ChallengesScreenTest, AnUnavailableChallengeShowsNoEntryOnTheCardThatShowedOne) {
    ChallengeData* neon = GlobalData::GetChallenge(1).get();
    // Changes the challenge object held by GlobalData itself, not a copy, which is why the test
    // sets it back at the end.
    neon->_available = false;
    ShowChallenge(0);
    ChallengeUiController* card = Centre();
    ASSERT_TRUE(Shown(card->_gemButton));
    ShowChallenge(1);  // the same centre card, reused
    // Without this, the checks below could pass on a fresh card that never showed an entry button.
    EXPECT_EQ(Centre(), card);
    EXPECT_TRUE(card->_availableText.Get()->activeInHierarchy());
    EXPECT_FALSE(card->_challengeDataContainer.Get()->activeInHierarchy());
    EXPECT_FALSE(Shown(card->_gemButton));
    EXPECT_FALSE(Shown(card->_videoButton));
    EXPECT_FALSE(Shown(card->_continueButton));
    // Gems are provided so that a lack of funds is not what stops the entry.
    MngCurrency::gemas = 100;
    // Called directly because the buttons are hidden: the entry itself must refuse an unavailable
    // challenge, whatever the card shows.
    EXPECT_FALSE(screen->PlayWithCurrency());
    EXPECT_EQ(MngCurrency::Gemas(), 100);
    EXPECT_FALSE(neon->Active());
    neon->_available = true;
}

}  // namespace
