// The road of one campaign level, headless from the first scene: the boot
// reaches the menu, the carousel's focused card starts its level, the song is
// played with the rail keys on the chart's notes, and the results lead back to
// the menu.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "content/scenes/SongScene.h"
#include "core/content/CampaniaData.h"
#include "core/content/LevelData.h"
#include "core/content/SongData.h"
#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngInputBasico.h"
#include "gameplay/MngVidaYPuntos.h"
#include "menu/BotonDeNivel.h"
#include "menu/ControlSliderNiveles.h"
#include "platform/ui/EventSystem.h"
#include "services/TransicionManager.h"
#include "tests/content/scenes/BootFixture.h"

namespace {

using namespace game;

class CampaignRoadTest : public boottest::BootFixture {
protected:
    void TearDown() override {
        BootFixture::TearDown();
        GlobalData::ResetCurrentPlay();
    }

    bool Settled(const std::string& scene) {
        return h->engine().ActiveSceneName() == scene && !TransicionManager::bloqueada;
    }
    // The menu is up, its transition over and the carousel laid out.
    ControlSliderNiveles* ReachMenu() {
        ControlSliderNiveles* c = nullptr;
        bool ok = h->RunUntil(
            [&] {
                if (!Settled(TransicionManager::MENU_SCENE_NAME)) return false;
                c = h->engine().FindObjectOfType<ControlSliderNiveles>();
                return c && c->Inicializado() && !c->Navegando();
            },
            60 * 20);
        EXPECT_TRUE(ok) << "the menu with its carousel was not reached";
        return ok ? c : nullptr;
    }
    BotonDeNivel* Focused(ControlSliderNiveles* c) { return c->SlotEnPosicion(c->NivelesMostradosTotal() / 2); }

    // Taps the focused card and waits for its song's scene to settle.
    MngGameplay* StartFocusedLevel(ControlSliderNiveles* c) {
        BotonDeNivel* card = Focused(c);
        EXPECT_EQ(card->EstadoActual(), BotonDeNivel::Estado::Enfocado);
        EXPECT_TRUE(card->Jugable());
        EXPECT_TRUE(platform::EventSystem::current()->ClickObject(card->gameObject()));
        SongData* song = card->Nivel() ? card->Nivel()->Song() : nullptr;
        EXPECT_NE(song, nullptr);
        if (!song) return nullptr;
        const std::string scene = SongScene::Nombre(*song);
        bool ok = h->RunUntil([&] { return Settled(scene) && MngGameplay::Singleton(); }, 60 * 20);
        EXPECT_TRUE(ok) << "the song scene " << scene << " was not reached";
        return ok ? MngGameplay::Singleton() : nullptr;
    }

    // Plays the chart with the rail keys: each note's key goes down in the
    // frame that reaches its second and up in the next one, or, for a long
    // note, in the frame that reaches its end. `skip` lists notes left alone.
    // Runs until the level is won or lost.
    void Play(MngGameplay* gp, const std::set<size_t>& skip = {}, int maxFrames = 60 * 400) {
        ASSERT_NE(gp->notas, nullptr);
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
        ASSERT_FALSE(presses.empty());
        const auto& keys = MngInputBasico::_keyboardInputs;
        size_t next = 0;
        std::map<int, double> held;  // rail -> release time
        for (int f = 0; f < maxFrames && !gp->Ganaste() && !gp->Perdiste(); ++f) {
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
                held[p.rail] = std::max(p.up, t + h->step() / 2);
                ++next;
            }
            h->Frames(1);
        }
        for (const auto& [rail, up] : held) h->KeyUp(keys[static_cast<size_t>(rail)]);
        h->Frames(1);
    }
};

TEST_F(CampaignRoadTest, FromTheFirstSceneThroughAWinOfTheFocusedLevel) {
    ASSERT_TRUE(h->LoadNow(kFirstScene));
    MngInputBasico::Inicializar();
    ControlSliderNiveles* carrusel = ReachMenu();
    ASSERT_NE(carrusel, nullptr);
    ASSERT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
    CampaniaData::NivelDeCampania* nivel = Focused(carrusel)->Nivel();
    ASSERT_NE(nivel, nullptr);
    EXPECT_EQ(nivel, GlobalData::NivelDeCampaniaActual());
    EXPECT_FALSE(nivel->Completado());

    MngGameplay* gp = StartFocusedLevel(carrusel);
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(GlobalData::ModoDeNivel(), LevelMode::Campaign);
    Play(gp);
    EXPECT_TRUE(gp->Ganaste());
    EXPECT_FALSE(gp->Perdiste());
    MngVidaYPuntos* score = gp->GetMngVidaYPuntos();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->cuentaMiss, 0);
    EXPECT_EQ(score->MaxCombo(), static_cast<int>(gp->notas->size()));
    EXPECT_GT(score->Puntos(), 0);
}

}  // namespace
