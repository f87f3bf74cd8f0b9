#pragma once
// A run from the first scene: a harness with the game's scenes, the boot
// screen's logo not yet shown and an empty wallet.
#include <gtest/gtest.h>

#include <memory>

#include "content/scenes/Scenes.h"
#include "core/state/LoadScreen.h"
#include "core/state/MngCurrency.h"
#include "menu/MainMenuManager.h"
#include "services/QualityManager.h"
#include "tests/support/Harness.h"

namespace boottest {

class BootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        h = std::make_unique<testsupport::Harness>();
        game::RegisterScenes(h->engine());
    }
    void TearDown() override {
        h.reset();
        Clear();
    }
    std::unique_ptr<testsupport::Harness> h;

private:
    static void Clear() {
        game::LoadScreen::logosShowed = false;
        game::MngCurrency::monedas = 0;
        game::MngCurrency::gemas = 0;
        game::MainMenuManager::showedDaily = false;
        game::QualityManager::currentSettings = game::GraphicsQuality::Low;
    }
};

}  // namespace boottest
