#pragma once
// The challenges screen's road as a player takes it, on top of any road
// fixture: the hub's tab and the opening button, the entry paid after the
// price question, each stage played in its song scene, the won challenge's
// chest, the triple offer declined.
#include <gtest/gtest.h>

#include <string>

#include "core/content/ChallengeData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPuntajeFinal.h"
#include "menu/ChallengeUiController.h"
#include "menu/ChallengesManager.h"
#include "menu/MainMenuManager.h"
#include "services/LanguageManager.h"
#include "services/PopupConfirm.h"
#include "services/PopupsManager.h"

namespace boottest {

template <class Road>
class ChallengeSteps : public Road {
protected:
    void SetUp() override {
        Road::SetUp();
        ForgetScreen();
    }
    void TearDown() override {
        Road::TearDown();
        ForgetScreen();
    }
    // What the screen keeps across scene loads, which a new process starts without.
    static void ForgetScreen() {
        game::ChallengesManager::_challengeIndex = 0;
        game::ChallengesManager::challengesCanvasOppened = false;
    }

    // From the menu: the challenges tab, then its opening button; the screen
    // is open once its animation is over.
    game::ChallengesManager* OpenScreen() {
        this->Tap(this->h->engine().FindObject("Pestania_menu_tab_challenges"));
        EXPECT_EQ(game::MainMenuManager::Instance()->ActualScreenIndex(), 3);
        this->h->Seconds(0.5);
        this->Tap(this->h->engine().FindObject("AbrirDesafios"));
        return WaitScreenOpen();
    }
    game::ChallengesManager* WaitScreenOpen() {
        game::ChallengesManager* s = game::ChallengesManager::Instance();
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        EXPECT_TRUE(this->h->RunUntil([&] { return s->IsOpen() && s->Initialized(); }, 60 * 3));
        return s;
    }
    game::ChallengeUiController* Centre(game::ChallengesManager* s) { return s->Cards().at(1).Get(); }

    // Waits for the current stage's scene.
    game::MngGameplay* EnterStage() {
        game::SongData* song = game::GlobalData::CurrentSong();
        EXPECT_NE(song, nullptr);
        if (!song) return nullptr;
        bool ok = this->h->RunUntil(
            [&] { return this->Settled(song->strSceneForSong) && game::MngGameplay::Singleton(); }, 60 * 20);
        EXPECT_TRUE(ok) << song->strSceneForSong;
        EXPECT_EQ(game::GlobalData::ModoDeNivel(), game::LevelMode::Challenge);
        return ok ? game::MngGameplay::Singleton() : nullptr;
    }
    // Plays the current stage to a win and waits for the results' numbers.
    // The won challenge's chest: the video doubles the reward; the open
    // button and the chest are each tapped in bursts, the reward comes once.
    game::UIPuntajeFinal* WinStage() {
        game::MngGameplay* gp = EnterStage();
        if (!gp) return nullptr;
        this->Play(gp);
        EXPECT_TRUE(gp->Ganaste());
        game::UIPuntajeFinal* results = gp->UiGameplay()->popupWin.Get();
        if (!results) return nullptr;
        game::PopPremioExtra* chest = results->popPremioExtra.Get();
        EXPECT_TRUE(this->h->RunUntil(
            [&] { return results->AnimacionIniciada() || (chest && chest->isActiveAndEnabled()); }, 60 * 40));
        if (chest && chest->isActiveAndEnabled() && !results->AnimacionIniciada()) {
            ++chestsShown;
            this->TapBurst(chest->buttonsContainer->FindChild("Abrir"), 3);
            EXPECT_TRUE(this->h->RunUntil([&] { return chest->Repartiendo(); }, 60 * 5));
            this->TapBurst(chest->gameObject(), 5);
            EXPECT_FALSE(chest->gameObject()->activeSelf());
        }
        EXPECT_TRUE(this->h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 40));
        return results;
    }
    // Declines the triple offer and closes the coins notice.
    void DeclineTriple(game::UIPuntajeFinal* results) {
        this->Tap(results->btnNoTriplicar.Get()->gameObject());
        if (game::PopupsManager::Instance()->AnyOpen()) this->AnswerNotice();
    }
    // Pays the centre card's entry: the price question, yes, then the notice
    // that the challenge begins; closing it starts the first stage.
    void PayEntry(game::ChallengesManager* s, const std::string& price) {
        this->Tap(Centre(s)->_gemButton.Get()->gameObject());
        auto* ask = game::PopupsManager::Instance()->template Get<game::PopupConfirm>(game::PopupName::CONFIRMATION);
        ASSERT_TRUE(ask && ask->isOpened);
        EXPECT_EQ(ask->menuText->text, game::LanguageManager::TradFormat("challenge_price", price,
                                                                         game::LanguageManager::Trad("coins")));
        this->Tap(ask->gameObject()->FindChild("Si"));
        this->h->Seconds(0.3);
        EXPECT_EQ(this->h->Notices().back().text,
                  game::LanguageManager::TradFormat("begin_challenge", s->CurrentChallenge()->ChallengeScreenName()));
        this->AnswerNotice();
    }
    // Every stage of the challenge just entered won in turn, "next" going
    // from one to the following; the last one's results left for the menu.
    void WinEveryStage(game::ChallengeData* c) {
        const size_t stages = c->ChallengeLevels().size();
        for (size_t stage = 0; stage < stages; ++stage) {
            SCOPED_TRACE(stage);
            game::UIPuntajeFinal* results = WinStage();
            ASSERT_NE(results, nullptr);
            DeclineTriple(results);
            platform::GameObject* buttons =
                stage + 1 < stages ? results->contBtnsChallenge.Get() : results->contBtnsEndChallenge.Get();
            ASSERT_TRUE(buttons && buttons->activeSelf());
            this->Tap(buttons->FindChild(stage + 1 < stages ? "Siguiente" : "Menu"));
        }
    }
    int chestsShown = 0;
};

}  // namespace boottest
