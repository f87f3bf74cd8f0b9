// Accounts as a player meets them, from the first scene on by taps, with the
// embedded back end: register from the settings dialog (the progress so far
// becomes the account's cloud copy), choose the display name, log out to a
// fresh save, log in again by e-mail and get the cloud copy back; the next
// start logs in by the stored token, a token the service no longer knows is
// deleted with "session_closed", and a second device replaces its own tree by
// the account's copy without ever uploading its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "editor/ControlNivelesUsuario.h"
#include "editor/PopUpCrearNivel.h"
#include "menu/MenuButtons.h"
#include "platform/engine/Format.h"
#include "platform/hosted/UrlOpener.h"
#include "platform/store/Files.h"
#include "services/AudioManager.h"
#include "services/QualityManager.h"
#include "tests/content/scenes/AccountFixture.h"

namespace {

using namespace game;
namespace fs = std::filesystem;
using boottest::kEmail;
using boottest::kPassword;

using AccountRoadTest = boottest::AccountFixture;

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
    // With a name, the scores kept without one go to the leaderboards; the
    // notice tells when they are there.
    ASSERT_TRUE(WaitReal([&] { return NoticeShown("rankings_submitted"); }));
    AnswerNotice();
    h->Seconds(1);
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
    const size_t before = h->Notices().size();
    SendForm(kEmail, kPassword, false);
    ASSERT_GT(h->Notices().size(), before);
    EXPECT_EQ(h->Notices()[before].text, LanguageManager::Trad("settings_logging"));
    EXPECT_FALSE(h->Notices()[before].canClose);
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
    ASSERT_FALSE(h->Notices().empty());
    EXPECT_EQ(h->Notices().front().text, LanguageManager::Trad("session_closed"));
    EXPECT_EQ(MngCurrency::Monedas(), 40) << "the local progress stays";
    // Its closing leads to the settings dialog to log in again.
    AnswerNotice();
    EXPECT_TRUE(Options()->isOpened);

    // The next start has nothing stored and stays logged out, with no notice.
    NewRun(true);
    ASSERT_NE(Boot(), nullptr);
    EXPECT_FALSE(Backend()->isLogged);
    EXPECT_TRUE(h->Notices().empty());
}

TEST_F(AccountRoadTest, AStartWithoutTheSaveClosesTheSessionAndForgetsTheToken) {
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu();
    ASSERT_TRUE(fs::exists(CredentialFile()));
    NewRun(true);
    fs::remove(h->dataDir() / "save.dat");
    fs::remove(h->dataDir() / "save.dat.bak");
    ASSERT_NE(Boot(), nullptr);
    EXPECT_FALSE(Backend()->isLogged) << "a fresh tree never logs in by itself";
    EXPECT_FALSE(platform::Preferences::HasKey("Email"));
    EXPECT_FALSE(fs::exists(CredentialFile()));
    ASSERT_FALSE(h->Notices().empty());
    EXPECT_EQ(h->Notices().front().text, LanguageManager::Trad("session_closed"));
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

namespace {

using namespace game;
using boottest::kEmail;
using boottest::kPassword;

// "My levels" without an account: the create button's notice leads to the
// settings, where the account is made; the levels screen is then left clear
// (no empty wizard over it) and the create button goes on to the author step.
TEST_F(AccountRoadTest, AnAccountMadeFromMyLevelsLeavesTheLevelsScreenClear) {
    ASSERT_NE(Boot(), nullptr);
    Tap(h->engine().FindObject("BtnNivelesUsuario"));
    auto* screen = h->engine().FindObjectOfType<ControlNivelesUsuario>();
    ASSERT_TRUE(screen && screen->gameObject()->activeInHierarchy());
    Tap(h->engine().FindObject("CrearNivel"));
    ASSERT_TRUE(NoticeShown("create_account_editor"));
    h->Seconds(1);
    AnswerNotice();
    ASSERT_TRUE(Options() && Options()->isOpened);
    Tap(In(Options(), "LogueoThings/BtnRegistrar"));
    ASSERT_TRUE(Form()->isOpened);
    SendForm(kEmail, kPassword, true);
    ASSERT_TRUE(WaitReal([&] { return Backend()->isLogged && Backend()->globalFileLock == 0 && !Backend()->LoggingIn(); }));
    ASSERT_TRUE(NoticeShown("settings_register_success"));
    h->Seconds(1);
    AnswerNotice();
    h->Seconds(1);

    EXPECT_FALSE(Popups()->PopUpOpened());
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy()) << "back on the levels screen";
    EXPECT_FALSE(screen->contenedorPopUps->activeInHierarchy()) << "an empty wizard is left over the screen";
    EXPECT_FALSE(screen->popupsMostrados);
    Tap(h->engine().FindObject("CrearNivel"));
    EXPECT_TRUE(screen->popUpCrearAutor->gameObject()->activeInHierarchy());
}

TEST_F(AccountRoadTest, TheFormChecksWhatIsTypedAndEachRefusalLeadsBackToIt) {
    ASSERT_NE(Boot(), nullptr);
    struct Case {
        const char* email;
        const char* pass;
        const char* confirm;
        const char* key;
    };
    const Case refused[] = {
        {"ana@x", "secret", "secret", "settings_missing"},
        {"", "secret", "secret", "settings_missing"},
        {kEmail, "12345", "12345", "settings_password_short"},
        {"", "secret1", "secret2", "different_passwords"},
    };
    OpenSettings();
    Tap(In(Options(), "LogueoThings/BtnRegistrar"));
    for (const Case& c : refused) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(Form()->isOpened);
        EXPECT_EQ(Form()->myAction, PopupLogin::Accion::REGISTER);
        Form()->inputEmail->SetText("");
        Type(Form()->inputEmail.Get(), c.email);
        Type(Form()->inputPass.Get(), c.pass);
        Type(Form()->inputPassConfirm.Get(), c.confirm);
        Tap(In(Form(), "Continuar"));
        EXPECT_TRUE(NoticeShown(c.key));
        h->Seconds(1);
        AnswerNotice();
        EXPECT_TRUE(Form()->isOpened) << "back in the form";
        EXPECT_EQ(Form()->inputEmail->text(), c.email) << "the e-mail stays as typed";
        EXPECT_TRUE(Form()->inputPass->text().empty()) << "the passwords do not";
    }
    EXPECT_FALSE(Backend()->isLogged);
    EXPECT_FALSE(platform::Preferences::HasKey("Email"));

    // Log in with empty fields: still sent, with the waiting notice, which the
    // refusal then replaces.
    Popups()->ForceCloseLastPopUp();
    OpenSettings();
    Tap(In(Options(), "LogueoThings/BtnIniciarSesion"));
    Form()->inputEmail->SetText("");
    const size_t before = h->Notices().size();
    Tap(In(Form(), "Continuar"));
    ASSERT_GT(h->Notices().size(), before);
    EXPECT_EQ(h->Notices()[before].text, LanguageManager::Trad("settings_logging"));
    EXPECT_FALSE(h->Notices()[before].canClose);
    EXPECT_EQ(h->Notices()[before].anim, "activar_message_sin_boton");
    ASSERT_TRUE(WaitReal([&] { return NoticeShown("settings_log_error"); }));
    h->Seconds(1);
    AnswerNotice();
    EXPECT_TRUE(Options()->isOpened);

    // The recovery mail: no e-mail, then one (the embedded back end sends no mail).
    Tap(In(Options(), "LogueoThings/BtnRecuperar"));
    EXPECT_EQ(Form()->myAction, PopupLogin::Accion::RESETPASS);
    EXPECT_FALSE(Form()->passContainer->gameObject()->activeSelf());
    EXPECT_TRUE(Form()->recoveryText->gameObject()->activeSelf());
    Tap(In(Form(), "Continuar"));
    EXPECT_TRUE(NoticeShown("send_email_failure"));
    h->Seconds(1);
    AnswerNotice();
    EXPECT_TRUE(Form()->isOpened);
    EXPECT_EQ(Form()->myAction, PopupLogin::Accion::LOGIN);
    // Closed with the back key once its close lock is over, and asked for
    // again from the settings.
    h->Seconds(1);
    h->TapKey(platform::KeyCode::Escape);
    h->Seconds(1);
    EXPECT_FALSE(Form()->isOpened);
    OpenSettings();
    Tap(In(Options(), "LogueoThings/BtnRecuperar"));
    ASSERT_EQ(Form()->myAction, PopupLogin::Accion::RESETPASS);
    Type(Form()->inputEmail.Get(), kEmail);
    Tap(In(Form(), "Continuar"));
    ASSERT_TRUE(WaitReal([&] { return NoticeShown("send_email_failure_connection"); }));
    h->Seconds(1);
    AnswerNotice();
    EXPECT_EQ(Form()->myAction, PopupLogin::Accion::LOGIN);
}

TEST_F(AccountRoadTest, TheOptionsTurnAndAreKept) {
    ASSERT_NE(Boot(), nullptr);
    OpenSettings();
    const GraphicsQuality start = QualityManager::currentSettings;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Tap(In(Options(), "BtnCalidad"));
        seen.push_back(Options()->qualityButtonText->text);
        EXPECT_EQ(platform::Preferences::GetInt("GraphicsQuality", -1), static_cast<int>(QualityManager::currentSettings));
    }
    EXPECT_EQ(QualityManager::currentSettings, start) << "four turns come back";
    EXPECT_EQ(seen.back(), LanguageManager::Trad("settings_quality") + ": " +
                               LanguageManager::Trad(QualityManager::TextKey(start)));
    const bool sound = AudioManager::Instance()->GetSfxState();
    Tap(In(Options(), "BtnSonido"));
    EXPECT_NE(AudioManager::Instance()->GetSfxState(), sound);
    EXPECT_EQ(Options()->soundButtonText->text,
              LanguageManager::Trad("settings_sfx") + ": " + LanguageManager::Trad(sound ? "settings_off" : "settings_on"));
    Tap(In(Options(), "BtnIdioma"));
    EXPECT_EQ(Options()->languageButtonText->text,
              LanguageManager::Trad("settings_language") + ": " + LanguageManager::GetCurrentLanguage());
    EXPECT_EQ(Options()->titleText->text, LanguageManager::Trad("settings_title")) << "re-translated";
    EXPECT_EQ(Options()->versionText->text, std::string("v. ") + "0.1.0");
    // The code field redeems through the same dialog.
    Type(Options()->CodeText.Get(), "NO-SUCH-CODE");
    Tap(In(Options(), "BtnCanjear"));
    EXPECT_TRUE(NoticeShown("invalid_code"));
    AnswerNotice();
    EXPECT_TRUE(Options()->isOpened) << "the notice leads back to the dialog";
    // The footer's labels open their pages.
    platform::RecordingUrlOpener opener;
    platform::UrlOpener::Install(&opener);
    Tap(In(Options(), "Privacidad"));
    Tap(In(Options(), "Terminos"));
    platform::UrlOpener::Install(nullptr);
    EXPECT_EQ(opener.opened, (std::vector<std::string>{BtnExteralLink::LINK_PRIVACYPOLICY, BtnExteralLink::LINK_TERMSOFUSE}));
    EXPECT_EQ(Options()->privacyPolicy->text, LanguageManager::Trad("privacy_policy"));
    LanguageManager::ChangeLanguage();
}

}  // namespace
