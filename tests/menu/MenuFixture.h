#pragma once
// A menu scene in the headless harness: the authored songs and campaign, the
// texts, the long-lived services the menu calls, the popup layer, and the hub with its screens
// and carousel as the scene builds them. The screen is 1280 x 720 canvas units.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/scenes/ConstruirMenu.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/content/CampaniaData.h"
#include "core/content/ContentLoader.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "menu/ControlSliderNiveles.h"
#include "menu/MainMenuManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "services/AudioManager.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "tests/support/EscenasPedidas.h"
#include "tests/support/Harness.h"

namespace menutest {

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Canvas::SetScreenSize(1280, 720);
        std::optional<platform::Json> s = game::ContentLoader::Load("songs");
        std::optional<platform::Json> c = game::ContentLoader::Load("campaign");
        ASSERT_TRUE(s && c);
        songs = std::make_shared<game::SongList>(game::SongList::FromJson(*s));
        game::GlobalData::SetSongs(songs);
        campania = std::make_shared<game::CampaniaData>(game::CampaniaData::FromJson(*c, songs.get()));
        game::GlobalData::SetCampania(campania);
        game::GlobalData::ResetCurrentPlay();
        game::GlobalData::nivelDeCampaniaActualIndex = 0;
        game::GlobalData::Loaded = true;
        game::MainMenuManager::showedDaily = false;
        game::LanguageManager::currentLang = "en";
        game::LanguageManager::LoadTable();
    }
    void TearDown() override {
        h.reset();
        game::GlobalData::ResetCurrentPlay();
        game::GlobalData::nivelDeCampaniaActualIndex = 0;
        game::GlobalData::Loaded = false;
        game::GlobalData::SetCampania(nullptr);
        game::GlobalData::SetSongs(nullptr);
    }

    // Builds the menu scene; `before` runs first, inside the scene.
    void Open(const std::function<void()>& before = {}) {
        h.reset();  // one engine at a time
        h = std::make_unique<testsupport::Harness>();
        h->Scene("Menu", [this, before] {
            platform::GameObject* services = platform::GameObject::Create("Servicios");
            hub = services->AddComponent<game::GlobalData>();
            // Its load waits for a save this scene does not make; the menu is
            // entered as after it (a closing hub forgets that it loaded).
            game::GlobalData::Loaded = true;
            transicion = services->AddComponent<game::TransicionManager>();
            escenas.Clear();
            if (before) before();
            platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
            platform::GameObject* canvas = platform::GameObject::Create("CanvasMenu");
            canvas->AddComponent<platform::Canvas>();
            canvas->AddComponent<platform::GraphicRaycaster>();
            platform::RectTransform::Of(canvas);
            game::MenuConstruido m = game::ConstruirMenu(canvas);
            popups = game::BuildPopupLayer();
            menu = m.hub;
            carrusel = m.carrusel;
        });
        ASSERT_TRUE(h->LoadNow("Menu"));
        h->Frames(2);
    }

    // The card number shown at each visual position, 0 for a hidden slot.
    std::vector<int> Numeros() const {
        std::vector<int> out;
        for (int p = 0; p < carrusel->NivelesMostradosTotal(); ++p) {
            game::BotonDeNivel* b = carrusel->SlotEnPosicion(p);
            out.push_back(b->EstadoActual() == game::BotonDeNivel::Estado::Oculto ? 0 : b->IndiceDeMentirita() + 1);
        }
        return out;
    }
    // Runs frames until the running slide has ended.
    void EndSlide() {
        ASSERT_TRUE(h->RunUntil([&] { return !carrusel->Navegando(); }, 600));
    }

    std::shared_ptr<game::SongList> songs;
    std::shared_ptr<game::CampaniaData> campania;
    std::unique_ptr<testsupport::Harness> h;
    game::GlobalData* hub = nullptr;
    game::TransicionManager* transicion = nullptr;
    testsupport::EscenasPedidas escenas;
    game::PopupsManager* popups = nullptr;
    game::MainMenuManager* menu = nullptr;
    game::ControlSliderNiveles* carrusel = nullptr;
};

}  // namespace menutest
