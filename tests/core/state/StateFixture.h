#pragma once
// A headless run of the first scene on a fresh data folder, with the authored
// content, an optional save file written beforehand, and every static of the
// state owners cleared between tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/ServerTimeManager.h"
#include "content/scenes/Scenes.h"
#include "core/content/LevelResult.h"
#include "core/content/RopaData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/MngSkin.h"
#include "core/state/NetworkReachability.h"
#include "core/state/PetsManager.h"
#include "core/state/PowerupManager.h"
#include "core/state/SaveManager.h"
#include "menu/ChallengesManager.h"
#include "platform/engine/Log.h"
#include "platform/store/Files.h"
#include "tests/support/Harness.h"
#include "tests/support/SaveOnDisk.h"

namespace game::statetest {

inline void ClearStatics() {
    GlobalData::QuitarCatalogos();
    GlobalData::ResetCurrentPlay();
    GlobalData::nivelDeCampaniaActualIndex = 0;
    GlobalData::Loaded = false;
    GlobalData::AlPasoDeCarga.RemoveAllListeners();
    GlobalData::onAuthorNameChange.RemoveAllListeners();
    MngCurrency::monedas = MngCurrency::gemas = 0;
    MngSkin::Olvidar();
    MngSkin::AlCambiarRopa().RemoveAllListeners();
    PetsManager::OnShowPet.RemoveAllListeners();
    NetworkReachability::probe = nullptr;
    ChallengesManager::_challengeIndex = 0;
}

// A campaign result as the save keeps it.
inline std::string Result(bool completado, bool chestOpened = false, int puntaje = 1000) {
    LevelResult r;
    r.completado = completado;
    r.chestOpened = chestOpened;
    r.puntajeFinal = puntaje;
    return r.ToJsonText();
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearStatics();
        h = std::make_unique<testsupport::Harness>();
        RegisterScenes(h->engine());
    }
    void TearDown() override {
        h.reset();
        ClearStatics();
    }

    void WriteSave(const SaveData& tree) {
        ASSERT_TRUE(platform::Files::WriteBytes(h->dataDir() / "save.dat", tree.ToNrbf()));
    }
    // The first scene, run until the hub's load has finished.
    void Boot() {
        ASSERT_TRUE(h->LoadNow(kFirstScene));
        ASSERT_TRUE(h->RunUntil([] { return GlobalData::Loaded; }, 10));
    }
    // A log-in or log-out: a new tree, the hub's restart, then the first scene.
    void RestartWith(const SaveData& tree) {
        SaveManager::save = std::make_shared<SaveData>(tree);
        GlobalData::Loaded = false;
        GlobalData::Singleton()->Restart();
        h->engine().LoadScene(kFirstScene);
        ASSERT_TRUE(h->RunUntil([] { return GlobalData::Loaded; }, 10));
        h->Frames(1);
    }
    // What "save.dat" holds now.
    SaveData OnDisk() { return testsupport::SaveOnDisk(h->dataDir()); }
    SaveData& Tree() { return *SaveManager::save; }

    std::unique_ptr<testsupport::Harness> h;
    platform::LogCapture log;
};

}  // namespace game::statetest
