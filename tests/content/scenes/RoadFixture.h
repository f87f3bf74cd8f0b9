#pragma once
// Runs from the first scene on as a player goes: the menu reached, the
// carousel's focused card tapped into its level, notices answered, the chart
// played with the rail keys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backend/BackendManager.h"
#include "content/scenes/SongScene.h"
#include "core/content/CampaniaData.h"
#include "core/content/LevelData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "gameplay/PopPremioExtra.h"
#include "gameplay/UIGameplay.h"
#include "gameplay/UIPopLose.h"
#include "gameplay/UIPuntajeFinal.h"
#include "menu/BotonDeNivel.h"
#include "menu/ControlSliderNiveles.h"
#include "platform/ui/EventSystem.h"
#include "services/PopupMessage.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "tests/content/scenes/BootFixture.h"

namespace boottest {

using namespace game;

class RoadFixture : public BootFixture {
protected:
    void TearDown() override {
        BootFixture::TearDown();
        game::GlobalData::ResetCurrentPlay();
    }

    // Loads the first scene as the program does: the input hub, then the
    // texts once the scene's objects exist.
    void LoadFirstScene() {
        EXPECT_TRUE(h->LoadNow(game::kFirstScene));
        game::MngInputBasico::Inicializar();
        game::LanguageManager::StartManager();
    }
    // Boots the real game from its first scene and waits for the menu.
    game::ControlSliderNiveles* Boot() {
        LoadFirstScene();
        return ReachMenu();
    }

    // The game closed and started again on the same files: the data folder
    // goes through a private temporary copy into the new run's folder.
    // `betweenRuns` resets what a new process would not keep.
    void RestartOnSameFiles(const std::function<void()>& betweenRuns = {}) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zq-restart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const fs::path kept = fs::path(pattern) / "data";
        fs::copy(h->dataDir(), kept, fs::copy_options::recursive);
        h.reset();
        game::GlobalData::ResetCurrentPlay();
        if (betweenRuns) betweenRuns();
        h = std::make_unique<testsupport::Harness>();
        game::RegisterScenes(h->engine());
        fs::copy(kept, h->dataDir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove_all(pattern, ec);
    }

    // The back end's clock answers `now` from the first request on; call
    // between loading the first scene and its first frame.
    void ScriptClock(game::DateTime now) {
        ASSERT_NE(game::BackendManager::Instance, nullptr);
        game::BackendManager::Instance->timeService = [now](game::BackendManager& b) { b.AnswerServerTime(now); };
    }

    bool Settled(const std::string& scene) {
        return h->engine().ActiveSceneName() == scene && !TransicionManager::bloqueada;
    }
    // The menu is up, its transition over and the carousel laid out; the
    // news popup of an entry that shows it is closed with its button first.
    ControlSliderNiveles* ReachMenu() {
        for (int f = 0; f < 60 * 20; ++f) {
            if (Settled(TransicionManager::MENU_SCENE_NAME)) {
                if (platform::GameObject* news = h->engine().FindObject("PopupNovedades")) {
                    Tap(news->FindChild("Panel/Cerrar"));
                    newsClosed = true;
                    continue;
                }
                auto* c = h->engine().FindObjectOfType<ControlSliderNiveles>();
                if (c && c->Inicializado() && !c->Navegando()) return c;
            }
            h->Frames(1);
        }
        ADD_FAILURE() << "the menu with its carousel was not reached";
        return nullptr;
    }
    // The news popup was shown and closed on the way.
    bool newsClosed = false;
    BotonDeNivel* Focused(ControlSliderNiveles* c) { return c->SlotEnPosicion(c->NivelesMostradosTotal() / 2); }

    // Taps the focused card and waits for its song's scene to settle.
    MngGameplay* StartFocusedLevel(ControlSliderNiveles* c) {
        BotonDeNivel* card = Focused(c);
        EXPECT_EQ(card->EstadoActual(), BotonDeNivel::Estado::Enfocado);
        EXPECT_TRUE(card->Jugable());
        Tap(card->gameObject());
        SongData* song = card->Nivel() ? card->Nivel()->Song() : nullptr;
        EXPECT_NE(song, nullptr);
        if (!song) return nullptr;
        return ReachLevel(SongScene::Nombre(*song));
    }
    // Waits for the song scene `scene` to settle with a controller other than
    // `left` (the live one of the level being left, when it is the same scene
    // again).
    MngGameplay* ReachLevel(const std::string& scene, MngGameplay* left = nullptr) {
        platform::Ref<MngGameplay> previous = left;
        bool ok = h->RunUntil(
            [&] { return !previous && Settled(scene) && MngGameplay::Singleton(); }, 60 * 20);
        EXPECT_TRUE(ok) << "the song scene " << scene << " was not reached";
        return ok ? MngGameplay::Singleton() : nullptr;
    }

    // The notice on the screen's popup layer, answered with its button.
    void AnswerNotice() {
        PopupsManager* popups = PopupsManager::Instance();
        ASSERT_NE(popups, nullptr);
        auto* msg = popups->Get<PopupMessage>(PopupName::MESSAGE);
        ASSERT_TRUE(msg && msg->isOpened) << "no notice is shown";
        Tap(msg->buttonObject->gameObject());
    }
    // Taps a UI object as a finger does: down at its centre on the screen, a
    // frame, up, a frame. Fails, tapping nothing, when the object is not what
    // takes the press there.
    void Tap(platform::GameObject* o) {
        std::string why = testsupport::Harness::WhyNotTappable(o);
        ASSERT_TRUE(why.empty()) << why;
        h->TapAt(*testsupport::Harness::ScreenCentre(o));
    }
    // Taps what opens a screen or dialog, and lets it start: what opens in the
    // tap's frame writes its texts in its first frame of its own, the next.
    void TapOpen(platform::GameObject* o) {
        Tap(o);
        h->Frames(1);
    }
    // `n` fingers tap it at once: all down in one frame, all up in the next,
    // then a frame.
    void TapBurst(platform::GameObject* o, int n) {
        std::string why = testsupport::Harness::WhyNotTappable(o);
        ASSERT_TRUE(why.empty()) << why;
        const platform::Vector2 at = *testsupport::Harness::ScreenCentre(o);
        for (int i = 0; i < n; ++i) h->TouchDown(testsupport::Harness::kTapFinger + i, at);
        h->Frames(1);
        for (int i = 0; i < n; ++i) h->TouchUp(testsupport::Harness::kTapFinger + i, at);
        h->Frames(2);
    }
    // Plays the focused level to a win and waits for the results' numbers and
    // their animation; a reward chest on the way is left closed with its skip
    // button, so it is offered again.
    UIPuntajeFinal* WinFocusedLevel(ControlSliderNiveles* c) {
        UIPuntajeFinal* results = PlayFocusedLevelToResults(c);
        return results ? AwaitResultsAnimation(results) : nullptr;
    }
    // The same for the level being played.
    UIPuntajeFinal* WinLevel(MngGameplay* gp) {
        UIPuntajeFinal* results = PlayToResults(gp);
        return results ? AwaitResultsAnimation(results) : nullptr;
    }
    UIPuntajeFinal* AwaitResultsAnimation(UIPuntajeFinal* results) {
        PopPremioExtra* chest = results->popPremioExtra.Get();
        // A better score than the stored one waits for the leaderboard's answers first.
        EXPECT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada() || (chest && chest->isActiveAndEnabled()); },
                                60 * 40));
        if (chest && chest->isActiveAndEnabled() && !results->AnimacionIniciada()) {
            Tap(chest->skipButtons[0].Get());
            EXPECT_FALSE(chest->gameObject()->activeSelf());
        }
        EXPECT_TRUE(h->RunUntil([&] { return results->AnimacionIniciada(); }, 60 * 40));
        return results;
    }
    // Plays the focused level to a win; returns the results screen as it opens.
    UIPuntajeFinal* PlayFocusedLevelToResults(ControlSliderNiveles* c) {
        MngGameplay* gp = StartFocusedLevel(c);
        return gp ? PlayToResults(gp) : nullptr;
    }
    // Plays the campaign level on the screen, every note hit, to a win.
    UIPuntajeFinal* PlayToResults(MngGameplay* gp) {
        EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
        Play(gp);
        EXPECT_TRUE(gp->Ganaste());
        MngVidaYPuntos* score = gp->GetMngVidaYPuntos();
        EXPECT_EQ(score->cuentaMiss, 0);
        EXPECT_EQ(score->MaxCombo(), static_cast<int>(gp->notas->size()));
        EXPECT_FLOAT_EQ(score->puntos, score->puntajeMaximo) << "a perfect play scores the chart's maximum";
        UIPuntajeFinal* results = gp->UiGameplay() ? gp->UiGameplay()->popupWin.Get() : nullptr;
        EXPECT_NE(results, nullptr);
        return results;
    }
    // Declines the triple offer, closes the notice of the coins, leaves
    // through the campaign buttons' menu button and waits for the carousel.
    ControlSliderNiveles* LeaveResults(UIPuntajeFinal* results) {
        Tap(results->btnNoTriplicar.Get()->gameObject());
        PopupsManager* popups = PopupsManager::Instance();
        EXPECT_TRUE(popups && !h->Notices().empty() &&
                    h->Notices().back().text.find(std::to_string(results->cantCoinsToWin)) != std::string::npos);
        AnswerNotice();
        EXPECT_TRUE(results->contBtnsCampania->activeSelf());
        Tap(results->contBtnsCampania->FindChild("Menu"));
        return ReachMenu();
    }

    // Lets every note go until the level is lost and its dialog shows.
    UIPopLose* LoseLevel(MngGameplay* gp) {
        std::set<size_t> all;
        for (size_t i = 0; i < gp->notas->size(); ++i) all.insert(i);
        Play(gp, all);
        EXPECT_TRUE(gp->Perdiste());
        UIPopLose* lose = gp->UiGameplay()->popUpPerdio.Get();
        EXPECT_TRUE(lose && h->RunUntil([&] { return lose->isOpened; }, 60 * 5));
        return lose;
    }
    // Plays the chart with the rail keys: each note's key goes down in the
    // frame that reaches its second and up in the next one, or, for a long
    // note, in the frame after the one that reaches its end, so the hold step
    // of that frame completes it. `skip` lists notes left alone.
    // Runs until the level is won or lost, or until `until` holds.
    void Play(MngGameplay* gp, const std::set<size_t>& skip = {}, int maxFrames = 60 * 400,
              const std::function<bool()>& until = {}) {
        ASSERT_TRUE(gp->notas && !gp->notas->empty());
        struct Press {
            double down, up;
            int rail;
        };
        std::vector<Press> presses;
        for (size_t i = 0; i < gp->notas->size(); ++i) {
            if (skip.count(i)) continue;
            const LevelData::Nota& n = *(*gp->notas)[i];
            presses.push_back({n.segundo, n.segundo + n.duracion, n.posicion});
        }
        const auto& keys = MngInputBasico::_keyboardInputs;
        size_t next = 0;
        std::map<int, double> held;  // rail -> release time
        for (int f = 0; f < maxFrames && !gp->Ganaste() && !gp->Perdiste() && !(until && until()); ++f) {
            // Input queued now takes effect in the next frame, one step on.
            double t = gp->Tiempo() + h->step();
            for (auto it = held.begin(); it != held.end();) {
                if (t >= it->second) {
                    h->KeyUp(keys[static_cast<size_t>(it->first)]);
                    it = held.erase(it);
                } else {
                    ++it;
                }
            }
            while (next < presses.size() && presses[next].down <= t) {
                const Press& p = presses[next];
                // A key still held from the rail's last note waits a frame.
                if (held.count(p.rail)) break;
                ASSERT_GE(p.rail, 0);
                ASSERT_LT(p.rail, static_cast<int>(keys.size()));
                h->KeyDown(keys[static_cast<size_t>(p.rail)]);
                held[p.rail] = p.up > p.down ? p.up + h->step() : t + h->step() / 2;
                ++next;
            }
            h->Frames(1);
        }
        for (const auto& [rail, up] : held) h->KeyUp(keys[static_cast<size_t>(rail)]);
        h->Frames(1);
    }
};

}  // namespace boottest
