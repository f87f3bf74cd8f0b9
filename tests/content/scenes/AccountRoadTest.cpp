// Accounts as a player meets them, from the first scene on by taps, with the
// embedded back end: register from the settings dialog (the progress so far
// becomes the account's cloud copy), choose the display name, log out to a
// fresh save, log in again by e-mail and get the cloud copy back; the next
// start logs in by the stored token, a token the service no longer knows is
// deleted with "session_closed", and a second device replaces its own tree by
// the account's copy without ever uploading its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/state/MngCurrency.h"
#include "core/state/SaveManager.h"
#include "menu/PopupLogin.h"
#include "menu/PopupOptions.h"
#include "platform/engine/Format.h"
#include "platform/hosted/BackendClient.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Files.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "tests/content/scenes/RoadFixture.h"

namespace {

using namespace game;
namespace fs = std::filesystem;

constexpr const char* kEmail = "ana@example.com";
constexpr const char* kPassword = "paso secreto 7";

class AccountRoadTest : public boottest::RoadFixture {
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
        service = std::make_unique<platform::LocalBackendService>(
            platform::BackendStore::ForTests(serviceDir / "backend.db"));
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
        MngCurrency::monedas = 0;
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
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
    void OpenSettings() {
        // A fresh save after a restart meets the daily gift first.
        platform::GameObject* daily = h->engine().FindObject("PopUpDiario");
        if (daily && daily->activeInHierarchy()) {
            Tap(daily->FindChild("Panel/Cerrar"));
            h->Seconds(0.5);
        }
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
    void RegisterFromMenu() {
        OpenSettings();
        EXPECT_TRUE(Options()->logueoThings->activeSelf());
        EXPECT_FALSE(Options()->deslogueoThings->activeSelf());
        Tap(In(Options(), "LogueoThings/BtnRegistrar"));
        ASSERT_TRUE(Form()->isOpened);
        EXPECT_EQ(Form()->titleText->text, LanguageManager::Trad("settings_register"));
        EXPECT_TRUE(Form()->passConfirmContainer->gameObject()->activeSelf());
        SendForm(kEmail, kPassword, true);
        ASSERT_TRUE(WaitReal([&] { return Backend()->isLogged && Backend()->globalFileLock == 0 && !Backend()->LoggingIn(); }));
        EXPECT_TRUE(NoticeShown("settings_register_success"));
        AnswerNotice();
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
    std::unique_ptr<platform::LocalBackendService> service;
};

TEST_F(AccountRoadTest, RegisterNameLogOutAndLogInAgainByEMailFromTheSettingsDialog) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::AddMonedas(123, true);

    RegisterFromMenu();
    EXPECT_EQ(platform::Preferences::GetString("Email"), kEmail);
    // The stored login is the service's token, owner-only, never the password.
    ASSERT_TRUE(fs::exists(CredentialFile()));
    struct stat st {};
    ASSERT_EQ(stat(CredentialFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(CredentialFile());
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored.find(kPassword), std::string::npos);
    EXPECT_EQ(platform::Preferences::GetString("Email").find(kPassword), std::string::npos);
    // The progress made before the account is its first cloud copy.
    std::optional<std::string> cloud = CloudCopy();
    ASSERT_TRUE(cloud);
    EXPECT_EQ(CoinsIn(*cloud), 123);

    // The display name, chosen once.
    OpenSettings();
    EXPECT_FALSE(Options()->logueoThings->activeSelf());
    EXPECT_TRUE(Options()->deslogueoThings->activeSelf());
    EXPECT_EQ(Options()->textLogeado->text, platform::Format(LanguageManager::Trad("sign_as"), kEmail));
    ASSERT_TRUE(Options()->authorInput->interactable);
    Tap(In(Options(), "BtnNombre"));
    EXPECT_TRUE(NoticeShown("empty_username"));
    AnswerNotice();
    OpenSettings();
    Type(Options()->authorInput.Get(), "Ana Luz");
    Tap(In(Options(), "BtnNombre"));
    Yes();
    ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == "Ana Luz"; }));
    EXPECT_EQ(GlobalData::AuthorName(), "Ana Luz");
    EXPECT_FALSE(Popups()->AnyOpen()) << "no dialog stays after the answer";
    OpenSettings();
    EXPECT_EQ(Options()->authorInput->text(), "Ana Luz");
    EXPECT_FALSE(Options()->authorInput->interactable);
    EXPECT_FALSE(Options()->authorButton->interactable);
    EXPECT_FLOAT_EQ(Options()->InputAuthorImage->color.a, 0.5f);
    EXPECT_FLOAT_EQ(Options()->ButtonAuthorImage->color.a, 0.5f);

    // Log out: a fresh save, the stored login gone, the game restarted.
    Tap(In(Options(), "DeslogueoThings/BtnCerrarSesion"));
    EXPECT_EQ(Popups()->GetPopup(PopupName::CONFIRMATION)->GetComponentInChildren<platform::Text>()->text,
              LanguageManager::Trad("settings_confirm_logout"));
    Yes();
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    EXPECT_FALSE(platform::Preferences::HasKey("Email"));
    EXPECT_FALSE(fs::exists(CredentialFile()));
    EXPECT_EQ(MngCurrency::Monedas(), 0);
    EXPECT_EQ(SaveManager::save->currencyData.monedas, 0);
    EXPECT_EQ(GlobalData::AuthorName(), "");
    // The token was revoked on the service: a copy of it logs nobody in.
    bool refused = false;
    service->LoginWithToken(stored.substr(stored.find("\"token\":\"") + 9, 64),
                            [&](const platform::BackendResult<platform::BackendSession>& r) {
                                refused = r.code == platform::BackendCode::SessionRejected;
                            });
    EXPECT_TRUE(WaitReal([&] { return refused; }, 600));

    // Log in again by e-mail: the account's cloud copy replaces the fresh
    // tree, the game restarts, and the name comes back.
    OpenSettings();
    Tap(In(Options(), "LogueoThings/BtnIniciarSesion"));
    ASSERT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->titleText->text, LanguageManager::Trad("settings_log"));
    EXPECT_FALSE(Form()->passConfirmContainer->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Form()->emailContainer->anchoredPosition.y,
                    Form()->mailOriginalPosition.y - PopupLogin::kDesplazamiento);
    SendForm(kEmail, kPassword, false);
    EXPECT_TRUE(NoticeShown("settings_logging"));
    EXPECT_FALSE(Popups()->Get<PopupMessage>(PopupName::MESSAGE)->canBeClosed);
    ASSERT_TRUE(WaitReal([&] { return TransicionManager::bloqueada; }));
    ASSERT_NE(ReachMenu(), nullptr);
    ASSERT_TRUE(WaitReal([&] { return Backend()->TitleDisplayName() == "Ana Luz"; }));
    EXPECT_TRUE(Backend()->isLogged);
    EXPECT_EQ(MngCurrency::Monedas(), 123);
    EXPECT_EQ(SaveManager::save->currencyData.monedas, 123);
    EXPECT_EQ(GlobalData::AuthorName(), "Ana Luz");
    EXPECT_FALSE(Backend()->UploadsBlocked());
    EXPECT_TRUE(fs::exists(CredentialFile()));
}

TEST_F(AccountRoadTest, TheNextStartLogsInByTokenAndATokenTheServiceRefusesIsDeletedWithSessionClosed) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::AddMonedas(40, true);
    RegisterFromMenu();
    ASSERT_TRUE(fs::exists(CredentialFile()));

    // Started again on the same files: logged in by the token, the local tree kept.
    NewRun(true);
    LoadFirstScene();
    ASSERT_TRUE(WaitReal([&] { return Backend() && Backend()->isLogged; }));
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), 40);
    EXPECT_EQ(Backend()->emailUser, kEmail);
    EXPECT_EQ(Backend()->currentPopUpToShow, BackendManager::PopUpToShowAtStart::Nothing);

    // A token the service does not know (revoked elsewhere, expired): deleted,
    // and the menu says the session is over; the game plays on, logged out.
    ASSERT_TRUE(platform::CredentialStore::Save(kEmail, std::string(64, 'f')));
    NewRun(true);
    LoadFirstScene();
    ASSERT_TRUE(WaitReal([&] { return !fs::exists(CredentialFile()); }));
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    EXPECT_FALSE(platform::Preferences::HasKey("Email"));
    ASSERT_FALSE(Popups()->abiertos.empty());
    EXPECT_EQ(Popups()->abiertos.front().text, LanguageManager::Trad("session_closed"));
    EXPECT_EQ(MngCurrency::Monedas(), 40) << "the local progress stays";
    // Its closing leads to the settings dialog to log in again.
    AnswerNotice();
    EXPECT_TRUE(Options()->isOpened);

    // The next start has nothing stored and stays logged out, with no notice.
    NewRun(true);
    ASSERT_NE(Boot(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    EXPECT_TRUE(Popups()->abiertos.empty());
}

TEST_F(AccountRoadTest, ASecondDeviceLoggingInTakesTheAccountsCopyAndNeverUploadsItsOwn) {
    ASSERT_NE(Boot(), nullptr);
    MngCurrency::AddMonedas(77, true);
    RegisterFromMenu();
    ASSERT_EQ(CoinsIn(CloudCopy().value_or("")), 77);

    // Another device, with progress of its own.
    NewRun(false);
    ASSERT_NE(Boot(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    MngCurrency::AddMonedas(5, true);
    OpenSettings();
    Tap(In(Options(), "LogueoThings/BtnIniciarSesion"));
    SendForm(kEmail, kPassword, false);
    // Between the log-in and the download, saves forced to the cloud upload nothing.
    ASSERT_TRUE(WaitReal([&] { return Backend()->isLogged; }));
    EXPECT_TRUE(Backend()->UploadsBlocked());
    SaveManager::Instance->SaveGameData(true);
    ASSERT_TRUE(WaitReal([&] { return TransicionManager::bloqueada; }));
    ASSERT_NE(ReachMenu(), nullptr);
    EXPECT_EQ(MngCurrency::Monedas(), 77);
    std::optional<SaveData> onDisk =
        SaveData::FromNrbf(platform::Files::ReadBytes(h->dataDir() / "save.dat").value_or(std::vector<std::uint8_t>{}));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->currencyData.monedas, 77) << "the replaced tree is written";
    EXPECT_EQ(CoinsIn(CloudCopy().value_or("")), 77) << "the device's own tree never reached the account";

    // Uploads run again once the tree is the account's.
    MngCurrency::AddMonedas(3, false);
    SaveManager::Instance->SaveGameData(true);
    EXPECT_TRUE(WaitReal([&] { return CoinsIn(CloudCopy().value_or("")) == 80; }, 600));
}

}  // namespace
