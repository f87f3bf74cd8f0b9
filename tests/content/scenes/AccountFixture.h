#pragma once
// A run from the first scene with a real back end (the embedded service on a
// database of its own, or a client of zunquenzo-server), with the steps a
// player takes through the settings dialog and the account form.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "menu/PopupLogin.h"
#include "menu/PopupOptions.h"
#include "platform/hosted/BackendClient.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "tests/content/scenes/RoadFixture.h"

namespace boottest {

using namespace game;
namespace fs = std::filesystem;

constexpr const char* kEmail = "ana@example.com";
constexpr const char* kPassword = "paso secreto 7";

class AccountFixture : public RoadFixture {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zq-accounts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        serviceDir = pattern;
        RoadFixture::SetUp();
        StartService();
    }
    void TearDown() override {
        RoadFixture::TearDown();
        platform::Backend::Install(nullptr);
        service.reset();
        std::error_code ec;
        fs::remove_all(serviceDir, ec);
    }
    // The back end's database lives apart from the device's data folder, so
    // that another device (another folder) reaches the same accounts.
    void StartService() {
        platform::Backend::Install(nullptr);
        service.reset();
        service = MakeService();
        platform::Backend::Install(service.get());
    }
    // The game closed and started again: on the same files, or on a fresh
    // folder (another device).
    void NewRun(bool sameFiles) {
        const fs::path kept = serviceDir / "device";
        std::error_code ec;
        fs::remove_all(kept, ec);
        if (sameFiles) fs::copy(h->dataDir(), kept, fs::copy_options::recursive);
        h.reset();
        GlobalData::ResetCurrentPlay();
        // A new process reads its catalogues afresh: nothing of the last run stays in them.
        GlobalData::QuitarCatalogos();
        MngCurrency::monedas = 0;
        MngCurrency::gemas = 0;
        StartService();
        h = std::make_unique<testsupport::Harness>();
        RegisterScenes(h->engine());
        if (sameFiles) {
            fs::copy(kept, h->dataDir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            platform::Preferences::Reload();
        }
    }
    // The embedded service answers from its own thread in real time, while
    // frames run far faster: each frame waits a little.
    bool WaitReal(const std::function<bool()>& done, int frames = 60 * 20) {
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            h->Frames(1);
        }
        return done();
    }
    BackendManager* Backend() { return BackendManager::Instance; }
    PopupsManager* Popups() { return PopupsManager::Instance(); }
    PopupOptions* Options() { return Popups()->Get<PopupOptions>(PopupName::OPTIONS); }
    PopupLogin* Form() { return Popups()->Get<PopupLogin>(PopupName::LOGIN); }
    platform::GameObject* In(PopupBase* popup, const std::string& path) {
        platform::GameObject* o = popup ? popup->gameObject()->FindChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A later menu entry meets the daily gift first: closed.
    void CloseDailyGift() {
        platform::GameObject* daily = h->engine().FindObject("PopUpDiario");
        if (daily && daily->activeInHierarchy()) {
            Tap(daily->FindChild("Panel/Cerrar"));
            h->Seconds(0.5);
        }
    }
    void OpenSettings() {
        CloseDailyGift();
        Tap(h->engine().FindObject("BtnSettings"));
        ASSERT_TRUE(Options() && Options()->isOpened);
    }
    // Taps the field and types, as the keyboard does.
    void Type(platform::InputField* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        Tap(field->gameObject());
        field->TypeText(text);
    }
    bool NoticeShown(const std::string& key) {
        auto* msg = Popups()->Get<PopupMessage>(PopupName::MESSAGE);
        return msg && msg->isOpened && msg->menuText->text == LanguageManager::Trad(key);
    }
    void Yes() {
        PopupBase* q = Popups()->GetPopup(PopupName::CONFIRMATION);
        ASSERT_TRUE(q && q->isOpened);
        Tap(q->gameObject()->FindChild("Si"));
    }
    // The account form filled and sent; the password fields are empty after.
    void SendForm(const std::string& email, const std::string& password, bool confirm) {
        Type(Form()->inputEmail.Get(), email);
        Type(Form()->inputPass.Get(), password);
        if (confirm) Type(Form()->inputPassConfirm.Get(), password);
        EXPECT_EQ(Form()->inputPass->textComponent->text, std::string(password.size(), '*')) << "masked";
        Tap(In(Form(), "Continuar"));
        EXPECT_TRUE(Form()->inputPass->text().empty());
        EXPECT_TRUE(Form()->inputPassConfirm->text().empty());
    }
    // From the menu: settings, register, the form sent; waits until the new
    // account is logged in and its first cloud copy is up.
    void RegisterFromMenu(const std::string& email = kEmail, const std::string& password = kPassword) {
        OpenSettings();
        EXPECT_TRUE(Options()->logueoThings->activeSelf());
        EXPECT_FALSE(Options()->deslogueoThings->activeSelf());
        Tap(In(Options(), "LogueoThings/BtnRegistrar"));
        ASSERT_TRUE(Form()->isOpened);
        EXPECT_EQ(Form()->titleText->text, LanguageManager::Trad("settings_register"));
        EXPECT_TRUE(Form()->passConfirmContainer->gameObject()->activeSelf());
        SendForm(email, password, true);
        ASSERT_TRUE(WaitReal([&] { return Backend()->isLogged && Backend()->globalFileLock == 0 && !Backend()->LoggingIn(); }));
        EXPECT_TRUE(NoticeShown("settings_register_success"));
        AnswerNotice();
    }
    // From the menu: settings, log in, the form sent; the account's cloud copy
    // comes in and the menu starts again on it.
    void LoginFromMenu(const std::string& email, const std::string& password) {
        OpenSettings();
        Tap(In(Options(), "LogueoThings/BtnIniciarSesion"));
        SendForm(email, password, false);
        ASSERT_TRUE(WaitReal([&] { return TransicionManager::bloqueada; }));
        ASSERT_NE(ReachMenu(), nullptr);
    }
    // The display name typed in the settings dialog and confirmed; with it the
    // back-fill runs, and its closing notice is answered.
    void NameFromSettings(const std::string& name) {
        OpenSettings();
        Type(Options()->authorInput.Get(), name);
        Tap(In(Options(), "BtnNombre"));
        Yes();
        ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == name; }));
        ASSERT_TRUE(WaitReal([&] { return NoticeShown("rankings_submitted"); }));
        AnswerNotice();
        h->Seconds(1);
    }
    std::optional<std::string> CloudCopy() {
        EXPECT_TRUE(WaitReal([&] { return Backend()->globalFileLock == 0; }));
        std::optional<std::string> text;
        bool done = false;
        service->ListFiles([&](const platform::BackendResult<std::vector<platform::BackendFileEntry>>& files) {
            for (const auto& f : files.value)
                if (f.name == SaveManager::CloudFileName) {
                    service->DownloadFile(f.downloadHandle, [&](const platform::BackendResult<std::string>& got) {
                        if (got.Ok()) text = got.value;
                        done = true;
                    });
                    return;
                }
            done = true;
        });
        EXPECT_TRUE(WaitReal([&] { return done; }));
        return text;
    }
    static int CoinsIn(const std::string& cloudBody) {
        std::optional<SaveData> tree = SaveData::FromCloudJson(cloudBody);
        return tree ? tree->currencyData.monedas : -1;
    }
    fs::path CredentialFile() const { return h->dataDir() / platform::CredentialStore::kFileName; }

    fs::path serviceDir;
    // The embedded service unless a test names another.
    virtual std::unique_ptr<platform::IBackendService> MakeService() {
        return std::make_unique<platform::LocalBackendService>(
            platform::BackendStore::ForTests(serviceDir / "backend.db"));
    }
    std::unique_ptr<platform::IBackendService> service;
};


}  // namespace boottest
