// The challenges screen as a player reaches it from the first scene: the hub's
// challenges tab opens the screen, the centre card's entry is paid after the
// price question, every stage is played in its song scene with "next" going
// to the following stage, and the screen comes back with the run's outcome; a
// lost stage ends the run, and a run left half way survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/content/ChallengeData.h"
#include "core/content/RopaData.h"
#include "core/state/MngCurrency.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveData.h"
#include "core/state/SaveManager.h"
#include "gameplay/PopPremioExtra.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "platform/ui/Canvas.h"
#include "menu/MainMenuManager.h"
#include "platform/render/Camera.h"
#include "platform/store/Files.h"
#include "services/PopupConfirm.h"
#include "services/PopupMessage.h"
#include "tests/content/scenes/ChallengeSteps.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;

class ChallengesRoadTest : public boottest::ChallengeSteps<boottest::RoadFixture> {
protected:
    static bool Shown(const platform::Ref<platform::Button>& b) { return b.Get()->gameObject()->activeInHierarchy(); }
    static std::string TextOf(const platform::Ref<platform::Text>& t) { return t.Get()->text; }
    static int ActivePips(ChallengeUiController* card, const platform::Color& on) {
        int n = 0;
        for (const auto& p : card->_challengeProgress)
            if (p.Get()->gameObject()->activeSelf() && p.Get()->color == on) ++n;
        return n;
    }
    const ChallengeLevelSaveData& Entry(const std::string& id) {
        for (const auto& e : SaveManager::save->challengesData.challengeLevels)
            if (e.challengeLevelId == id) return e;
        throw std::logic_error("no entry for " + id);
    }
};

TEST_F(ChallengesRoadTest, APaidRunPlaysEveryStageWithNextAndIsWonThenTheRepeatPriceShows) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::monedas = 350;
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ChallengeData* c = GlobalData::GetChallenge(0).get();
    ASSERT_EQ(c->ChallengeId(), "tormenta");
    const int stages = static_cast<int>(c->ChallengeLevels().size());
    ASSERT_EQ(stages, 3);
    ChallengeUiController* card = Centre(screen);
    EXPECT_EQ(card->MyChallenge(), c);
    EXPECT_EQ(TextOf(card->_costText), "300");
    EXPECT_EQ(TextOf(card->_rewardText), "x40");  // 20 gems, handed out doubled
    EXPECT_EQ(TextOf(card->_highScore), LanguageManager::Trad("high_score") + ": 000000");
    EXPECT_TRUE(Shown(card->_gemButton));
    EXPECT_FALSE(Shown(card->_continueButton));

    PayEntry(screen, "300");
    EXPECT_EQ(MngCurrency::Monedas(), 50);
    const int gems = MngCurrency::Gemas();
    int total = 0;
    for (int stage = 0; stage < stages; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(GlobalData::CurrentChallengeLevelIndex, stage);
        EXPECT_EQ(GlobalData::CurrentChallengeLevel(), c->ChallengeLevels()[static_cast<size_t>(stage)].get());
        UIPuntajeFinal* results = WinStage();
        ASSERT_NE(results, nullptr);
        total += results->resultado.puntajeFinal;
        DeclineTriple(results);
        if (stage + 1 < stages) {
            EXPECT_EQ(results->popPremioExtra->mostrado, 0) << "no chest before the last stage";
            // Stages remain: "next" goes to the challenge's next stage, not the campaign.
            EXPECT_EQ(c->AccumulatedScore(), total);
            EXPECT_EQ(Entry("tormenta").levelIndex, stage + 1);
            const int campaign = GlobalData::NivelDeCampaniaActualIndex();
            ASSERT_TRUE(results->contBtnsChallenge->activeSelf());
            Tap(results->contBtnsChallenge->FindChild("Siguiente"));
            EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), campaign);
        } else {
            // The last stage won the challenge: its 20 gems doubled by the video, once, and saved.
            EXPECT_EQ(results->popPremioExtra->mostrado, 1);
            EXPECT_EQ(MngCurrency::Gemas(), gems + 40);
            auto bytes = platform::Files::ReadBytes(h->dataDir() / "save.dat");
            std::optional<SaveData> disk = bytes ? SaveData::FromNrbf(*bytes) : std::nullopt;
            ASSERT_TRUE(disk.has_value());
            EXPECT_EQ(disk->currencyData.gemas, gems + 40);
            ASSERT_TRUE(results->contBtnsEndChallenge->activeSelf());
            Tap(results->contBtnsEndChallenge->FindChild("Menu"));
        }
    }
    // Only the won challenge's chest, its 20 gems doubled by the video once.
    EXPECT_EQ(chestsShown, 1);
    EXPECT_EQ(MngCurrency::Gemas(), gems + 40);
    // Back in the menu the screen opens again by itself, on the won challenge.
    ASSERT_NE(ReachMenu(), nullptr);
    screen = WaitScreenOpen();
    ASSERT_NE(screen, nullptr);
    card = Centre(screen);
    EXPECT_EQ(c->TimesWon(), 1);
    EXPECT_EQ(c->HighScore(), total);
    EXPECT_FALSE(c->Active());
    EXPECT_EQ(Entry("tormenta").timesWon, 1);
    EXPECT_EQ(Entry("tormenta").highScore, total);
    EXPECT_FALSE(Entry("tormenta").active);
    EXPECT_EQ(TextOf(card->_costText), "150");
    EXPECT_EQ(TextOf(card->_rewardText), "x300");
    EXPECT_EQ(TextOf(card->_highScore), LanguageManager::Trad("high_score") + ": " + SeisDigitos(total));
    EXPECT_EQ(TextOf(card->_timesWon), "1");
    EXPECT_TRUE(card->_timesWon.Get()->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(card->_gemButton));
    EXPECT_EQ(ActivePips(card, card->_active), 0);

    // The back button closes the screen and shows the opening button again.
    Tap(screen->_backButton.Get()->gameObject());
    h->Seconds(0.3);
    EXPECT_FALSE(ChallengesManager::challengesCanvasOppened);
    EXPECT_FALSE(screen->_backgroundImage.Get()->gameObject()->activeSelf());
    ASSERT_NE(screen->_playThings.Get(), nullptr);
    EXPECT_TRUE(screen->_playThings.Get()->activeSelf());
}

// The "?" and Back buttons sit in the screen's left sixth, where a press on the
// screen itself shows the previous challenge: a press on either is the
// button's alone, and the carousel stays on its card.
TEST_F(ChallengesRoadTest, TheRulesAndBackButtonsAtTheEdgeLeaveTheCarouselOnItsCard) {
    ASSERT_NE(Boot(), nullptr);
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ChallengeData* first = GlobalData::GetChallenge(0).get();
    ASSERT_EQ(Centre(screen)->MyChallenge(), first);
    const float sixth = static_cast<float>(platform::Screen::width()) / 6;
    for (platform::Button* b : {screen->_infoButton.Get(), screen->_backButton.Get()})
        ASSERT_LT(testsupport::Harness::ScreenCentre(b->gameObject())->x, sixth) << b->gameObject()->name();

    Tap(screen->_infoButton.Get()->gameObject());
    h->Seconds(screen->_scrollSpeed + 0.1);
    auto* msg = PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE);
    ASSERT_TRUE(msg && msg->isOpened);
    EXPECT_EQ(msg->menuText->text, LanguageManager::Trad("challenge_rules"));
    EXPECT_EQ(ChallengesManager::_challengeIndex, 0);
    EXPECT_EQ(Centre(screen)->MyChallenge(), first) << "the rules show over the card they were asked on";
    AnswerNotice();

    // Back, then the screen opened again: the same card.
    h->Seconds(1);
    Tap(screen->_backButton.Get()->gameObject());
    h->Seconds(0.5);
    EXPECT_FALSE(ChallengesManager::challengesCanvasOppened);
    EXPECT_EQ(ChallengesManager::_challengeIndex, 0);
    Tap(h->engine().FindObject("AbrirDesafios"));
    ASSERT_NE(WaitScreenOpen(), nullptr);
    EXPECT_EQ(Centre(screen)->MyChallenge(), first);

    // A press on the screen's own left edge, below the buttons, still browses.
    h->TapAt({20, static_cast<float>(platform::Screen::height()) / 2});
    h->Seconds(screen->_scrollSpeed + 0.1);
    EXPECT_EQ(Centre(screen)->MyChallenge(), GlobalData::GetChallenge(GlobalData::ChallengeCount() - 1).get());
}

TEST_F(ChallengesRoadTest, ARunLeftHalfWaySurvivesARestartThenALostStageEndsIt) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::monedas = 300;
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    PayEntry(screen, "300");
    UIPuntajeFinal* results = WinStage();
    ASSERT_NE(results, nullptr);
    const int first = results->resultado.puntajeFinal;
    DeclineTriple(results);
    Tap(results->contBtnsChallenge->FindChild("Menu"));
    ASSERT_NE(ReachMenu(), nullptr);
    ASSERT_NE(WaitScreenOpen(), nullptr);
    const int coins = MngCurrency::Monedas();

    // The game is closed and started again on the same files.
    RestartOnSameFiles([] {
        ChallengesManager::challengesCanvasOppened = false;
        ChallengesManager::_challengeIndex = 0;
    });
    ASSERT_NE(Boot(), nullptr);

    screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    ChallengeData* c = GlobalData::GetChallenge(0).get();
    ChallengeUiController* card = Centre(screen);
    EXPECT_TRUE(c->Active());
    EXPECT_EQ(c->CurrentLevelIndex(), 1);
    EXPECT_EQ(c->AccumulatedScore(), first);
    EXPECT_EQ(MngCurrency::Monedas(), coins);
    EXPECT_TRUE(Shown(card->_continueButton));
    EXPECT_FALSE(Shown(card->_gemButton));
    EXPECT_FALSE(Shown(card->_videoButton));
    EXPECT_EQ(TextOf(card->_currentScore), LanguageManager::Trad("current_score") + ": " + SeisDigitos(first));
    EXPECT_EQ(ActivePips(card, card->_active), 1);

    // Continue: the second stage, lost.
    Tap(card->_continueButton.Get()->gameObject());
    EXPECT_EQ(GlobalData::CurrentChallengeLevelIndex, 1);
    MngGameplay* gp = EnterStage();
    ASSERT_NE(gp, nullptr);
    EXPECT_TRUE(Entry("tormenta").inGame);
    UIPopLose* lose = LoseLevel(gp);
    ASSERT_NE(lose, nullptr);
    if (lose->EstadoActual() == UIPopLose::Estado::Oferta) Tap(lose->btnNoRevivir->gameObject());
    EXPECT_EQ(lose->EstadoActual(), UIPopLose::Estado::Final);
    // The run is over at once, in the save too.
    EXPECT_FALSE(c->Active());
    EXPECT_EQ(c->CurrentLevelIndex(), 0);
    EXPECT_EQ(c->AccumulatedScore(), 0);
    EXPECT_FALSE(Entry("tormenta").active);
    EXPECT_FALSE(Entry("tormenta").inGame);
    EXPECT_EQ(Entry("tormenta").levelIndex, 0);
    EXPECT_EQ(Entry("tormenta").actualScore, 0);
    EXPECT_EQ(Entry("tormenta").timesWon, 0);
    Tap(lose->btnMenuCentrado.Get()->gameObject());
    ASSERT_NE(ReachMenu(), nullptr);
    screen = WaitScreenOpen();
    ASSERT_NE(screen, nullptr);
    card = Centre(screen);
    EXPECT_TRUE(Shown(card->_gemButton));
    EXPECT_FALSE(Shown(card->_continueButton));
    EXPECT_EQ(TextOf(card->_costText), "300");  // never won: the first price again
    EXPECT_EQ(ActivePips(card, card->_active), 0);
}

}  // namespace

namespace {

using TitlesRoadTest = ChallengesRoadTest;

bool In(const platform::Ref<platform::Animator>& a, const std::string& state) {
    platform::Animator* x = a.Get();
    return x && x->gameObject()->activeInHierarchy() && x->GetCurrentAnimatorStateInfo().IsName(state);
}
bool Hidden(const platform::Ref<platform::Animator>& a) { return a.Get() && !a.Get()->gameObject()->activeInHierarchy(); }
// The side cards are turned off: no animated header and no button, not even
// one a card never filled still has from its template.
void SidesShowNothing(ChallengesManager* screen) {
    for (size_t side : {0u, 2u}) {
        ChallengeUiController* off = screen->Cards().at(side).Get();
        EXPECT_FALSE(off->_skeleton.Get()->gameObject()->activeInHierarchy()) << side;
        for (const auto* b : {&off->_gemButton, &off->_videoButton, &off->_continueButton, &off->_unlock})
            EXPECT_FALSE(b->Get()->gameObject()->activeInHierarchy()) << side << " " << b->Get()->gameObject()->name();
    }
}

// Opening shows the screen's title with its spray, each started; closing
// brings the menu's back the same way. An animated header plays in place of
// the header picture.
TEST_F(TitlesRoadTest, TheTitlesEnterWithTheScreenAndTheContestsHeaderLoops) {
    ASSERT_NE(Boot(), nullptr);
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    SidesShowNothing(screen);
    EXPECT_TRUE(In(screen->title[0], "Entrada") || In(screen->title[0], "Quieto"));
    EXPECT_TRUE(Hidden(screen->title[1]));
    EXPECT_TRUE(Hidden(screen->sprayTitle[1]));
    ChallengeUiController* card = Centre(screen);
    ASSERT_TRUE(card->MyChallenge()->HeaderAnim().empty());
    EXPECT_TRUE(card->_headerImage.Get()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(card->_skeleton.Get()->gameObject()->activeInHierarchy());

    // Closed and opened again, watched frame by frame.
    Tap(screen->_backButton.Get()->gameObject());
    EXPECT_TRUE(Hidden(screen->title[0]));
    EXPECT_TRUE(Hidden(screen->title[1])) << "until the screen has gone";
    h->Seconds(0.25);
    EXPECT_TRUE(In(screen->title[1], "Entrada"));
    EXPECT_TRUE(In(screen->sprayTitle[1], "Spray"));
    EXPECT_TRUE(Hidden(screen->sprayTitle[0]));
    Tap(h->engine().FindObject("AbrirDesafios"));
    EXPECT_TRUE(In(screen->title[0], "Entrada"));
    EXPECT_TRUE(In(screen->sprayTitle[0], "Spray"));
    EXPECT_TRUE(Hidden(screen->title[1]));

    // The contest's card has an animated header.
    ASSERT_TRUE(h->RunUntil([&] { return screen->IsOpen(); }, 60 * 3));
    // Two presses at the right edge of the screen.
    const platform::Vector2 edge{static_cast<float>(platform::Screen::width()) - 20,
                                 static_cast<float>(platform::Screen::height()) / 2};
    for (int i = 0; i < 2; ++i) {
        h->TouchDown(1, edge);
        h->Frames(1);
        h->TouchUp(1, edge);
        h->Seconds(screen->_scrollSpeed + 0.1);
    }
    card = Centre(screen);
    ASSERT_EQ(card->MyChallenge()->ChallengeId(), "secreto");
    EXPECT_FALSE(card->_headerImage.Get()->gameObject()->activeInHierarchy());
    EXPECT_TRUE(In(card->_skeleton, "animation"));
    EXPECT_TRUE(card->_skeleton.Get()->GetCurrentAnimatorStateInfo().loop);
    SidesShowNothing(screen);
}

// The screen fades in over its opening and out over its closing; each slide
// flashes the separator line.
TEST_F(TitlesRoadTest, TheScreenFadesInAndOutAndTheLineFlashesAtEachSlide) {
    ASSERT_NE(Boot(), nullptr);
    Tap(h->engine().FindObject("Pestania_menu_tab_challenges"));
    h->Seconds(0.5);
    ChallengesManager* screen = ChallengesManager::Instance();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->anim.Get(), nullptr);
    ASSERT_NE(screen->_senLine.Get(), nullptr);
    auto* group = screen->_backgroundImage.Get()->GetComponent<platform::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(In(screen->anim, "Cerrada"));

    Tap(h->engine().FindObject("AbrirDesafios"));
    h->Frames(2);
    EXPECT_TRUE(In(screen->anim, "Abriendo"));
    EXPECT_LT(group->alpha, 0.5f) << "just begun";
    ASSERT_TRUE(h->RunUntil([&] { return screen->IsOpen(); }, 60 * 3));
    h->Frames(2);
    EXPECT_TRUE(In(screen->anim, "Abierta"));
    EXPECT_FLOAT_EQ(group->alpha, 1);

    const platform::Vector2 edge{static_cast<float>(platform::Screen::width()) - 20,
                                 static_cast<float>(platform::Screen::height()) / 2};
    h->TouchDown(1, edge);
    h->Frames(1);
    h->TouchUp(1, edge);
    h->Frames(1);
    const auto line = screen->_senLine.Get()->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(line.IsName("animar1") || line.IsName("animar2") || line.IsName("animar3"));
    h->Seconds(screen->_scrollSpeed + 0.4);
    EXPECT_TRUE(In(screen->_senLine, "Quieta"));

    Tap(screen->_backButton.Get()->gameObject());
    h->Frames(3);
    EXPECT_TRUE(In(screen->anim, "Cerrando"));
    EXPECT_LT(group->alpha, 1);
    h->Seconds(0.3);
    EXPECT_FALSE(screen->_backgroundImage.Get()->gameObject()->activeInHierarchy());
    EXPECT_TRUE(screen->anim.Get()->GetCurrentAnimatorStateInfo().IsName("Cerrada"));
}

// Without network every card but the contest's can be entered, each browsed
// to with a press at the right edge; a garment prize shows the garment.
TEST_F(ChallengesRoadTest, OfflineOnlyTheContestIsLockedAndAGarmentPrizeShowsItsPreview) {
    NetworkReachability::probe = [] { return false; };
    struct Reset {
        ~Reset() { NetworkReachability::probe = nullptr; }
    } reset;
    ASSERT_NE(Boot(), nullptr);
    ChallengesManager* screen = OpenScreen();
    ASSERT_NE(screen, nullptr);
    const platform::Vector2 edge{static_cast<float>(platform::Screen::width()) - 20,
                                 static_cast<float>(platform::Screen::height()) / 2};
    bool sawGarment = false;
    for (int i = 0; i < GlobalData::ChallengeCount(); ++i) {
        ChallengeUiController* card = Centre(screen);
        ChallengeData* c = card->MyChallenge();
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->ChallengeId());
        const bool contest = c->ChallengeId() == "secreto";
        EXPECT_EQ(Shown(card->_unlock), contest);
        EXPECT_EQ(Shown(card->_gemButton), !contest);
        EXPECT_EQ(Shown(card->_videoButton), !contest);
        const Premiodata& prize = c->FirstTimeReward();
        if (!contest && prize.premioType == TypeOfPremio::Ropa) {
            sawGarment = true;
            RopaData* garment = GlobalData::RopaList()->Buscar(prize.ropa);
            ASSERT_NE(garment, nullptr);
            EXPECT_EQ(card->_rewardCurrencyImage.Get()->sprite, garment->vistaPrevia);
            EXPECT_EQ(card->_rewardCurrencyImage.Get()->color, platform::Color::White());
        }
        h->TouchDown(1, edge);
        h->Frames(1);
        h->TouchUp(1, edge);
        h->Seconds(screen->_scrollSpeed + 0.1);
    }
    EXPECT_TRUE(sawGarment) << "the catalogue has a garment prize";
}

}  // namespace
