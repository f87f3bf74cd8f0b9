// Makes a data folder in which the window shows the online road from the
// menu: an e-mail account with a display name on the embedded back end, the
// online mode unlocked and gold for the fee. It runs only when
// ZQ_ONLINE_WINDOW_DIR names the folder to fill (for screenshots; README).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>

#include "core/state/SaveManager.h"
#include "menu/UnlockChecker.h"
#include "platform/hosted/BackendClient.h"
#include "tests/content/scenes/RoadFixture.h"

namespace boottest {
namespace {

using namespace game;
namespace fs = std::filesystem;

TEST_F(RoadFixture, OnlineWindowDataFolder) {
    const char* target = std::getenv("ZQ_ONLINE_WINDOW_DIR");
    if (!target) GTEST_SKIP() << "set ZQ_ONLINE_WINDOW_DIR to fill a data folder";
    auto backend = std::make_unique<platform::LocalBackendService>();
    platform::Backend::Install(backend.get());
    ASSERT_NE(Boot(), nullptr);
    BackendManager* b = BackendManager::Instance;
    // The back end answers in real time (its password hashing takes a while).
    auto esperar = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) {
            h->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    b->RegisterWithEmail("ana@example.com", "a-long-secret-1");
    ASSERT_TRUE(esperar([&] { return b->loggedWithMail; }));
    bool named = false;
    // ZQ_ONLINE_WINDOW_NAME picks another display name (a long one, to look at the layout).
    const char* nombre = std::getenv("ZQ_ONLINE_WINDOW_NAME");
    b->UpdateDisplayName(nombre && *nombre ? nombre : "Ana", [&] { named = true; }, [] {});
    ASSERT_TRUE(esperar([&] { return named; }));
    SaveManager::save->codesData.codesID.push_back(UnlockChecker::kOnlineId);
    MngCurrency::AddMonedas(500, true);
    h->Frames(10);
    fs::create_directories(target);
    fs::copy(h->dataDir(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    h.reset();
    platform::Backend::Install(nullptr);
}

}  // namespace
}  // namespace boottest
