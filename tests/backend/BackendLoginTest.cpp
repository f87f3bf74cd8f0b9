// The back-end client's session against the scripted service, with the popup
// layer: what each failed log-in leaves (stored login, deferred message,
// notice), the wait for file transfers, the display name's cause-specific
// notices, the upload hold of a menu log-in, and the prize pass granting each
// prize only when its consume succeeds.
#include <gtest/gtest.h>

#include <memory>

#include "backend/BackendManager.h"
#include "content/scenes/PopupLayerBuilder.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveManager.h"
#include "menu/PopupLogin.h"
#include "platform/engine/GameObject.h"
#include "platform/hosted/BackendDouble.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Preferences.h"
#include "services/LanguageManager.h"
#include "services/PopupMessage.h"
#include "services/PopupsManager.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

using platform::Json;
using platform::ScriptedBackendService;
namespace Code = platform::BackendCode;
using Kind = BackendManager::LoginType;
using Shown = BackendManager::PopUpToShowAtStart;

// The same token is stored on the device and given in the session answer, so both sides of a token
// log-in agree.
const std::string kToken(64, 'a');

// Runs the real client, popup layer and save manager against a service whose answers are scripted.
// Answers queued with Succeed or Fail are used in order, one per request of that operation, and
// the defaults answer whatever is not queued. Requests are answered in later frames, which is why
// the tests step frames before they check.
class BackendLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe, the gems and the trophies are static and would carry over from an earlier
        // test.
        NetworkReachability::probe = nullptr;
        MngCurrency::gemas = 0;
        GlobalData::trophies = 0;
        h = std::make_unique<testsupport::Harness>();
        service = std::make_unique<ScriptedBackendService>();
        // These answer the requests that follow a log-in when a test does not script them: an
        // account without a display name, and no prizes, so that the log-in's own prize pass
        // grants nothing.
        service->SetDefaultSuccess("account", Json{{"accountId", "acc1"}, {"displayName", ""}});
        service->SetDefaultSuccess("catalog", Json::array());
        service->SetDefaultSuccess("inventory", Json::array());
        // Installed before the scene loads, so the client never runs without a service.
        platform::Backend::Install(service.get());
        h->Scene("B", [this] {
            BuildPopupLayer();
            platform::GameObject* managers = platform::GameObject::Create("Managers");
            backend = managers->AddComponent<BackendManager>();
            managers->AddComponent<SaveManager>();
        });
        ASSERT_TRUE(h->LoadNow("B"));
        LanguageManager::StartManager();
        h->Frames(1);
        // The tests write straight into the save tree, so it has to exist before they start.
        ASSERT_TRUE(SaveManager::save);
    }
    void TearDown() override {
        NetworkReachability::probe = nullptr;
        // The back end was given a bare pointer to the service, so it is taken out first. The
        // harness then goes before the service, so the service outlives the scene's components.
        platform::Backend::Install(nullptr);
        h.reset();
        service.reset();
    }
    PopupMessage* Notice() { return PopupsManager::Instance()->Get<PopupMessage>(PopupName::MESSAGE); }
    // Empty both when there is no notice and when it is closed, so comparing with "" means that
    // nothing is on screen.
    std::string NoticeText() {
        PopupMessage* m = Notice();
        return m && m->isOpened ? m->menuText->text : std::string();
    }
    void CloseNotice() {
        ASSERT_TRUE(Notice()->isOpened);
        Notice()->CloseButton();
        h->Frames(1);
    }
    static std::string T(const char* key) { return LanguageManager::Trad(key); }
    // A stored login has two halves, the e-mail in the preferences and the token in the credential
    // store. A log-in at start needs both.
    void StoreLogin() {
        platform::Preferences::SetString("Email", "ana@example.com");
        ASSERT_TRUE(platform::CredentialStore::Save("ana@example.com", kToken));
    }
    // Logged in as after a log-in at start, no request left in the script.
    void LogIn() {
        service->Succeed("login_token", ScriptedBackendService::SessionValue(kToken, "acc1"));
        StoreLogin();
        backend->StartAndLoginIfNecessary(Kind::StartGameDontLoadData);
        h->Frames(3);
        ASSERT_TRUE(backend->isLogged);
        // Forgets the log-in's own requests, so a test's counts and lists begin with what it does
        // itself.
        service->ClearCalls();
    }
    // The custom data is JSON text inside the JSON item, hence the dump: a key of "50" becomes the
    // string {"key":"50"}, and no key becomes "{}".
    static Json Item(const std::string& id, const std::string& cls, const std::string& key) {
        return Json{{"itemId", id}, {"itemClass", cls}, {"customData", key.empty() ? "{}" : Json{{"key", key}}.dump()}};
    }
    // One unit the player owns. The item id points to the catalogue entry, while the instance id
    // names the unit to consume, so two units of one item differ only in the latter.
    static Json Held(const std::string& id, const std::string& instance, const std::string& cls) {
        return Json{{"itemId", id}, {"instanceId", instance}, {"itemClass", cls}, {"remainingUses", 1}};
    }
    // The instance ids of the consume requests in the order sent, whether or not they succeeded.
    std::vector<std::string> Consumed() const {
        std::vector<std::string> out;
        for (const auto& c : service->Calls())
            if (c.op == "consume") out.push_back(c.body.at("instanceId").get<std::string>());
        return out;
    }

    std::unique_ptr<testsupport::Harness> h;
    std::unique_ptr<ScriptedBackendService> service;
    BackendManager* backend = nullptr;
};

TEST_F(BackendLoginTest, AStartLogInFailureLeavesTheMessageItsCauseCalls) {
    struct Case {
        const char* name;
        int code;  // 0: no credential stored beside the e-mail
        Shown shown;
        bool loginKept;
    };
    const Case cases[] = {
        {"the token is refused", Code::SessionRejected, Shown::SessionClosed, false},
        {"no answer", Code::Timeout, Shown::ConectionError, true},
        {"the service fails", Code::InternalError, Shown::ConectionError, true},
        {"no credential beside the e-mail", 0, Shown::SessionClosed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one client, so the message of the case before is wiped; otherwise it
        // could satisfy this one's check.
        backend->currentPopUpToShow = Shown::Nothing;
        StoreLogin();
        // Deleting only the credential leaves the e-mail alone in the preferences, the half-stored
        // login of the last case. No answer is queued for it.
        if (c.code == 0)
            platform::CredentialStore::Delete();
        else
            service->Fail("login_token", c.code);
        backend->StartAndLoginIfNecessary(Kind::StartGameDontLoadData);
        h->Frames(3);
        EXPECT_FALSE(backend->isLogged);
        // The message is only noted for later. A refused or missing token ends the stored login,
        // while a time-out or a service failure says nothing about the token and so keeps it for
        // another try.
        EXPECT_EQ(backend->currentPopUpToShow, c.shown);
        // Both halves stay or go together, so no e-mail is left without its token.
        EXPECT_EQ(platform::Preferences::HasKey("Email"), c.loginKept);
        EXPECT_EQ(platform::CredentialStore::Exists(), c.loginKept);
        EXPECT_EQ(NoticeText(), "") << "a start shows nothing itself";
    }
}

TEST_F(BackendLoginTest, AStartLogInKeepsTheLocalTreeAndTakesTheName) {
    service->Succeed("login_token", ScriptedBackendService::SessionValue(kToken, "acc1"));
    // Queued, so it is used before the fixture's default account, which has no name.
    service->Succeed("account", Json{{"accountId", "acc1"}, {"displayName", "Ana Luz"}});
    // A local amount that a downloaded save would replace; finding 9 again at the end shows that
    // the local tree was kept.
    SaveManager::save->currencyData.monedas = 9;
    StoreLogin();
    backend->StartAndLoginIfNecessary(Kind::StartGameDontLoadData);
    h->Frames(4);
    EXPECT_TRUE(backend->isLogged && backend->loggedWithMail);
    EXPECT_EQ(backend->entityID, "acc1");
    EXPECT_EQ(backend->backendID, "acc1");
    EXPECT_EQ(GlobalData::AuthorName(), "Ana Luz");
    EXPECT_EQ(service->CountOf("files"), 0) << "nothing is downloaded";
    EXPECT_EQ(SaveManager::save->currencyData.monedas, 9);
}

TEST_F(BackendLoginTest, AMenuLogInFailureOpensItsNoticeWhichLeadsBackToSettings) {
    const std::pair<int, const char*> cases[] = {
        {Code::Timeout, "settings_log_error_internet"},
        {Code::InvalidCredentials, "settings_log_error"},
        {Code::TooManyAttempts, "settings_log_error"},
    };
    // Only the time-out gets the connection text. Wrong credentials and too many attempts share
    // the other one.
    for (const auto& [code, key] : cases) {
        SCOPED_TRACE(key);
        service->Fail("login", code);
        backend->LoginWithEmail("ana@example.com", "paso secreto", Kind::MenuLogin);
        h->Frames(3);
        EXPECT_FALSE(backend->isLogged);
        EXPECT_EQ(NoticeText(), T(key));
        // A failed menu log-in stores no e-mail, and since the notice is already on screen no
        // message is left for later.
        EXPECT_FALSE(platform::Preferences::HasKey("Email"));
        EXPECT_EQ(backend->currentPopUpToShow, Shown::Nothing);
        h->Frames(60);
        CloseNotice();
        EXPECT_TRUE(PopupsManager::Instance()->GetPopup(PopupName::OPTIONS)->isOpened);
        // Closes the settings that the notice led to, so the next case starts with no popup over
        // it.
        PopupsManager::Instance()->ForceCloseLastPopUp();
    }
    // The password was sent once per try and never recorded.
    for (const auto& c : service->Calls())
        if (c.op == "login") {
            EXPECT_EQ(c.body.at("password"), "***");
        }
}

TEST_F(BackendLoginTest, ALogInWaitsForTransfersAndGivesUpOfflineWithItsNotice) {
    // Raised by hand to act as a running transfer; no real one is started.
    backend->globalFileLock = 1;
    backend->LoginWithEmail("ana@example.com", "paso secreto", Kind::MenuLogin);
    h->Frames(5);
    EXPECT_EQ(service->CountOf("login"), 0) << "not while a transfer is in flight";
    EXPECT_TRUE(backend->LoggingIn());
    // Queued before the count drops, so the waiting log-in meets this answer as soon as it is
    // sent.
    service->Fail("login", Code::InvalidCredentials);
    backend->globalFileLock = 0;
    h->Frames(3);
    EXPECT_EQ(service->CountOf("login"), 1);
    EXPECT_FALSE(backend->LoggingIn());
    // Takes away the notice of this failure, so the text read further down belongs to the offline
    // case.
    PopupsManager::Instance()->ForceCloseLastPopUp();

    service->ClearCalls();
    backend->globalFileLock = 1;
    // The count is still 1, so only the loss of the network can end this wait. The log-in is
    // dropped without a request.
    NetworkReachability::probe = [] { return false; };
    backend->LoginWithEmail("ana@example.com", "paso secreto", Kind::MenuLogin);
    h->Frames(3);
    EXPECT_EQ(service->CountOf("login"), 0);
    EXPECT_EQ(NoticeText(), T("settings_log_error_internet"));
    EXPECT_FALSE(backend->LoggingIn());
}

TEST_F(BackendLoginTest, AFailureToldAtOnceIsNotHiddenUnderTheWaitingNotice) {
    // Goes through the form rather than calling the client directly, because the waiting notice
    // belongs to that road. A failure told within the call must still be the notice left on
    // screen, and one the player can close.
    auto logInFromTheForm = [&] {
        PopupsManager::Instance()->OpenPopupLogin(PopupLoginAccion::LOGIN);
        auto* form = PopupsManager::Instance()->Get<PopupLogin>(PopupName::LOGIN);
        ASSERT_TRUE(form && form->isOpened);
        form->inputEmail->SetText("ana@example.com");
        form->inputPass->SetText("paso secreto");
        form->OnButton();
        h->Frames(1);
    };
    // Offline while a transfer runs.
    backend->globalFileLock = 1;
    NetworkReachability::probe = [] { return false; };
    logInFromTheForm();
    EXPECT_EQ(NoticeText(), T("settings_log_error_internet"));
    EXPECT_TRUE(Notice()->canBeClosed);
    PopupsManager::Instance()->ForceCloseLastPopUp();
    // No back end at all.
    backend->globalFileLock = 0;
    NetworkReachability::probe = nullptr;
    // With no service installed the log-in cannot be sent at all, and it ends in the same text as
    // being offline.
    platform::Backend::Install(nullptr);
    logInFromTheForm();
    EXPECT_EQ(NoticeText(), T("settings_log_error_internet"));
    EXPECT_TRUE(Notice()->canBeClosed);
}

TEST_F(BackendLoginTest, TheDisplayNameNoticeSaysWhyAndTheFailActionWaitsForIt) {
    LogIn();
    const std::pair<int, const char*> cases[] = {
        {Code::NameTaken, "user_already_exists"},
        {Code::InvalidName, "user_already_exists"},
        {Code::Timeout, "settings_log_error_internet"},
        {Code::InternalError, "settings_log_error_internet"},
    };
    for (const auto& [code, key] : cases) {
        SCOPED_TRACE(key);
        service->Fail("display_name", code);
        int ok = 0, failed = 0;
        // The fail action is handed over with the request but tied to the closing of the notice,
        // so it runs after the player has read why. The success action must not run at all.
        backend->UpdateDisplayName("Ana Luz", [&] { ++ok; }, [&] { ++failed; });
        h->Frames(3);
        EXPECT_EQ(NoticeText(), T(key));
        EXPECT_EQ(failed, 0) << "not before the notice is closed";
        h->Frames(60);
        CloseNotice();
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(failed, 1);
        // The account came without a name, so an empty one here means that the refused name was
        // not taken over.
        EXPECT_EQ(backend->TitleDisplayName(), "");
    }
    service->Succeed("display_name", "Ana Luz");
    int ok = 0, failed = 0;
    // Sent in lower case with a trailing space, while the scripted answer is "Ana Luz". The answer
    // is what gets kept, not the text that was sent.
    backend->UpdateDisplayName("ana luz ", [&] { ++ok; }, [&] { ++failed; });
    h->Frames(3);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(backend->TitleDisplayName(), "Ana Luz") << "the name as the back end set it";
    EXPECT_EQ(GlobalData::AuthorName(), "Ana Luz");
}

TEST_F(BackendLoginTest, AMenuLogInHoldsUploadsUntilTheAccountsCopyIsIn) {
    service->Succeed("login", ScriptedBackendService::SessionValue(kToken, "acc1"));
    // With the file listing left unanswered, the log-in stops at the point under test: the session
    // is open but the account's save has not arrived.
    service->Hold("files");
    backend->LoginWithEmail("ana@example.com", "paso secreto", Kind::MenuLogin);
    h->Frames(3);
    ASSERT_TRUE(backend->isLogged);
    EXPECT_TRUE(backend->UploadsBlocked());
    EXPECT_EQ(service->CountOf("catalog"), 0) << "prizes wait for the restart";
    // Even with no transfer in flight, the tree from before the log-in stays here.
    int lock = backend->globalFileLock;
    // The transfer counter alone would refuse an upload, so it is set to 0 for the call. What
    // refuses it then is the hold of the log-in. The count is put back afterwards as it was found.
    backend->globalFileLock = 0;
    backend->UploadFile(SaveManager::CloudFileName);
    EXPECT_EQ(service->CountOf("begin_upload"), 0);
    backend->globalFileLock = lock;
    // A log-in of another kind holds nothing.
    backend->LogOut();
    h->Frames(1);
    EXPECT_FALSE(backend->UploadsBlocked());
    EXPECT_FALSE(platform::CredentialStore::Exists());
    EXPECT_EQ(service->CountOf("logout"), 1) << "the session is revoked on the service";
}

TEST_F(BackendLoginTest, EachPrizeIsGrantedOnceItsConsumeSucceedsAndABadKeyIsLeftAlone) {
    LogIn();
    // For gems the key is the amount to grant. "50" is usable, while "cincuenta" is no number and
    // "-5" is below zero, so units of those two items must not be consumed.
    service->Succeed("catalog", Json::array({Item("g50", "gems", "50"), Item("gbad", "gems", "cincuenta"),
                                             Item("gneg", "gems", "-5"), Item("m1", "message", "news_one"),
                                             Item("m2", "message", "news_two"), Item("t", "trophy", ""),
                                             Item("d", "debug", "")}));
    // Nine units, of which six reach a consume: i2 and i3 have bad keys, and i7 belongs to an item
    // that is not in the catalogue.
    service->Succeed("inventory",
                     Json::array({Held("g50", "i1", "gems"), Held("gbad", "i2", "gems"), Held("gneg", "i3", "gems"),
                                  Held("t", "i4", "trophy"), Held("m1", "i5", "message"), Held("m2", "i6", "message"),
                                  Held("otro", "i7", "gems"), Held("g50", "i8", "gems"), Held("d", "i9", "debug")}));
    // i1, i4, i5, i6 succeed; the second gems unit (i8) fails; the debug one succeeds.
    service->Succeed("consume", 0);
    // The answers carry no unit id and are used in the order queued, so this sequence has to match
    // the order of the inventory. Moving a unit above means moving its answer too.
    service->Succeed("consume", 0);
    service->Succeed("consume", 0);
    service->Succeed("consume", 0);
    service->Fail("consume", Code::NoUsesLeft);
    service->Succeed("consume", 0);
    backend->itemsChecked = false;  // the log-in's own pass found nothing; this is the run's first
    backend->GetCatalogItems();
    h->Frames(2);
    EXPECT_EQ(MngCurrency::Gemas(), 0) << "nothing before the consume answers";
    h->Frames(3);
    // The failed consume of i8 does not stop the pass: i9 is still sent after it.
    EXPECT_EQ(Consumed(), (std::vector<std::string>{"i1", "i4", "i5", "i6", "i8", "i9"}));
    EXPECT_TRUE(backend->itemsChecked);
    // i1 grants 50 and i8 would have added another 50, but its consume failed, so the total is 50
    // and not 100. The save tree holds the same amount as the running wallet.
    EXPECT_EQ(MngCurrency::Gemas(), 50);
    EXPECT_EQ(SaveManager::save->currencyData.gemas, 50);
    EXPECT_EQ(GlobalData::Trophies(), 1);
    EXPECT_EQ(backend->currentPopUpToShow, Shown::OnlinePrizeObteined);
    // Two messages were consumed and there is room for one, so the later one stays.
    EXPECT_EQ(backend->onlinePrizeMessage, "news_two");

    // Once a run: a later pass fetches the catalogue only.
    service->ClearCalls();
    // itemsChecked is now true, which keeps this pass from asking for the inventory.
    backend->GetCatalogItems();
    h->Frames(3);
    EXPECT_EQ(service->CountOf("catalog"), 1);
    EXPECT_EQ(service->CountOf("inventory"), 0);
}

}  // namespace
}  // namespace game
