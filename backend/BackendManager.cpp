/*
 * Runs the player's account session and everything that depends on it against the installed
 * back-end service: log-in, save files, scores, prizes and the server time. Requests are
 * asynchronous: a method checks its preconditions, sends, and the answer callback updates members
 * that other code reads or polls. A log-in waits until globalFileLock is 0, then stores the new
 * token, reads the account and, depending on the log-in type, uploads the local progress or waits
 * for the cloud copy and restarts the game. File transfers count themselves in that same lock,
 * which also keeps a second listing or upload from starting. Ranking requests share one set of
 * flags and use a sequence number to drop outdated answers.
 */
#include "backend/BackendManager.h"

#include <charconv>

#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "core/state/MngSkin.h"
#include "core/state/NetworkReachability.h"
#include "core/state/SaveManager.h"
#include "menu/HighScoreManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/hosted/BackendService.h"
#include "platform/serial/Json.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/Preferences.h"
#include "services/LanguageManager.h"
#include "services/PopupsManager.h"
#include "services/TransicionManager.h"
#include "services/UISuperiorManager.h"

namespace game {

using platform::BackendResult;

// The manager has no per-frame work of its own, so it asks for neither kind of update; waiting is
// done in coroutines and service callbacks.
void BackendManager::Awake() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    platform::ClaimSingleton(Instance, this, false);
}

void BackendManager::OnDestroy() {
    platform::ReleaseSingleton(Instance, this);
}

// Looked up anew on each call and not stored, so callbacks that need the service ask again and
// must handle null even if the request was sent through a valid one.
platform::IBackendService* BackendManager::Service() {
    return platform::Backend::Current();
}

// The service test comes first, so without a service the answer is false whatever the network
// state.
bool BackendManager::CheckInternetConnection() {
    return Service() && NetworkReachability::Any();
}

// ---- session ----

namespace {
// The presence of this preference is what makes the next start try an automatic log-in; its value
// is also the name under which the session token is looked up.
constexpr const char* kEmailKey = "Email";
}

// Without a popup manager nothing is shown and the follow-up action is dropped, not run. A caller
// whose action must run in any case has to test for the manager itself, as UpdateDisplayName does.
void BackendManager::Notice(const std::string& key, std::function<void()> then) {
    if (PopupsManager* p = PopupsManager::Instance())
        p->OpenPopUpMessage(LanguageManager::Trad(key), std::move(then), true, "activar_message_gral");
}

void BackendManager::NoticeThenSettings(const std::string& key) {
    Notice(key, [] {
        if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopUpOptions();
    });
}

void BackendManager::TitleDisplayName(const std::string& name) {
    titleDisplayName = name;
    GlobalData::AuthorName(name);
}

// The two parts go together: the e-mail alone would start an automatic log-in that finds no token,
// and the token cannot be looked up without the e-mail.
void BackendManager::ForgetStoredLogin() {
    platform::Preferences::DeleteKey(kEmailKey);
    platform::CredentialStore::Delete();
}

// No stored e-mail means there is no account to restore, and the method leaves every flag as it
// was. Otherwise the outcome is decided later, in WaitForLogin and the handlers it calls.
void BackendManager::StartAndLoginIfNecessary(LoginType loginType) {
    if (!platform::Preferences::HasKey(kEmailKey)) return;
    std::string email = platform::Preferences::GetString(kEmailKey);
    std::optional<std::string> token = platform::CredentialStore::Load(email);
    if (!token) {
        // A stored e-mail without its credential cannot log in: the session is over.
        platform::Log::Warning("No hay credencial guardada para la cuenta; se cierra la sesion");
        ForgetStoredLogin();
        // Only recorded here, for whoever shows the start popups; no notice is opened from this
        // path.
        currentPopUpToShow = PopUpToShowAtStart::SessionClosed;
        return;
    }
    if (SaveManager* saves = SaveManager::Instance) saves->StopCloudCoroutine();
    // A log-in still waiting for transfers is replaced by this one, so two waiting routines cannot
    // both go on to send a request. Id 0 means none is waiting.
    if (loginRoutine_ != 0) StopCoroutine(loginRoutine_);
    loginRoutine_ = StartCoroutine(WaitForLogin(email, std::move(*token), true, loginType));
}

// Takes the password by value so that it can be moved into the routine without leaving another
// copy in this class. The routine sends it later, once no transfer is running.
void BackendManager::LoginWithEmail(const std::string& email, std::string password, LoginType loginType) {
    if (SaveManager* saves = SaveManager::Instance) saves->StopCloudCoroutine();
    if (loginRoutine_ != 0) StopCoroutine(loginRoutine_);
    loginRoutine_ = StartCoroutine(WaitForLogin(email, std::move(password), false, loginType));
    // A moved-from string may still hold its characters, short ones in particular, so the
    // parameter is wiped after the move as well.
    platform::WipeSecret(password);
}

// The parameters are by value because the coroutine outlives the call that starts it; references
// would dangle after the first suspension. The flag byToken tells whether the secret is a stored
// session token or a typed password.
platform::Routine BackendManager::WaitForLogin(std::string email, std::string secret, bool byToken,
                                               LoginType loginType) {
    // Set before the wait so that LoggingIn covers the waiting time too. Both early exits and the
    // answer callback must clear it, or the log-in would seem to go on forever.
    loggingIn_ = true;
    // Never while a transfer of the previous session is in flight; each of them
    // ends by its answer or its time-out.
    while (globalFileLock != 0) {
        // Losing the connection while transfers are pending ends the log-in with a notice. With
        // the lock already at 0 this test is not reached, and a missing network shows up through
        // the request's own failure.
        if (!CheckInternetConnection()) {
            platform::WipeSecret(secret);
            loggingIn_ = false;
            loginRoutine_ = 0;
            NoticeThenSettings("settings_log_error_internet");
            co_return;
        }
        co_await platform::EndOfFrame{};
    }
    // There is no suspension after this point, so there is nothing left for a later log-in to
    // stop.
    loginRoutine_ = 0;
    platform::IBackendService* service = Service();
    if (!service) {
        platform::WipeSecret(secret);
        loggingIn_ = false;
        OnLoginFailure(platform::BackendCode::Timeout, "sin servicio de back end", loginType);
        co_return;
    }
    service->ForgetSession();
    // OnLoginSuccess takes the address from this member, both for the stored preference and as the
    // name the token is saved under, so it has to be set before the request goes out.
    emailUser = email;
    platform::Ref<BackendManager> self(this);
    // The flag is cleared before the handlers run, so code they call already sees the log-in as
    // finished. If the manager is gone when the answer comes, the answer is ignored.
    auto answered = [self, loginType](const BackendResult<platform::BackendSession>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        b->loggingIn_ = false;
        if (r.Ok())
            b->OnLoginSuccess(r.value, loginType);
        else
            b->OnLoginFailure(r.code, r.report, loginType);
    };
    // The service wipes its own copy; this one goes now.
    if (byToken)
        service->LoginWithToken(secret, answered);
    else
        service->LoginWithEmail(email, secret, answered);
    platform::WipeSecret(secret);
}

// The flags are set first because GetPlayerAccountInfo refuses to work when not logged in. What
// follows depends on the type: after a registration the local progress goes up, a menu log-in
// brings the account's progress down, and the start types only fetch prizes.
void BackendManager::OnLoginSuccess(const platform::BackendSession& session, LoginType loginType) {
    LoggedWithMail(true);
    entityID = session.accountId;
    entityType = session.entityType;
    platform::Preferences::SetString(kEmailKey, emailUser);
    // What is kept for the next start is the token from this answer, not the password or token the
    // request was made with.
    platform::CredentialStore::Save(emailUser, session.sessionToken);
    // From here until the account's copy has replaced the tree, the tree in
    // memory belongs to the player before the log-in: it must not be uploaded.
    if (loginType == LoginType::MenuLogin) uploadsBlocked_ = true;
    GetPlayerAccountInfo();
    switch (loginType) {
        case LoginType::MenuLoginAfterRegistration:
            if (HighScoreManager* rankings = HighScoreManager::Instance) rankings->CheckWhatToShow();
            // The new account gets the current progress as its cloud copy.
            if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(true);
            break;
        case LoginType::MenuLogin:
            if (SaveManager* saves = SaveManager::Instance) {
                platform::Ref<BackendManager> self(this);
                // The rest of a menu log-in runs in this callback, after the cloud data has been
                // dealt with. Until then uploadsBlocked_ makes UploadFile turn requests away.
                saves->WaitForCloudData([self] {
                    BackendManager* b = self.Get();
                    if (!b) return;
                    // Lifted on success and failure alike, before the restart; otherwise no upload
                    // would be accepted for the rest of the session.
                    b->uploadsBlocked_ = false;
                    // The download failed and the local tree was kept: the log-in
                    // counts as failed, so the next start does not upload that tree
                    // over the account's copy.
                    if (!b->isLogged) {
                        b->ForgetStoredLogin();
                        if (platform::IBackendService* s = Service()) s->LogOut(nullptr);
                    }
                    b->RestartGame();
                    // Prizes go into the tree the restart loads, never the one replaced.
                    if (b->isLogged) b->StartCoroutine(b->PrizesAfterRestart());
                });
            } else {
                // With no save manager there is no download to wait for, so the block is lifted
                // and the game restarts at once.
                uploadsBlocked_ = false;
                RestartGame();
            }
            // Returns instead of breaking, so that the prize pass below does not run now: it would
            // grant into the tree that is about to be replaced. PrizesAfterRestart does it later.
            return;
        default: break;
    }
    GetCatalogItems();
}

// Delays the prize pass until the restarted game has loaded its data, no transition is blocking
// and the menu is the active scene.
platform::Routine BackendManager::PrizesAfterRestart() {
    co_await platform::NextFrame{};
    // Up to a minute for the menu; the pass runs then in any case.
    for (int f = 0; f < 60 * 60; ++f) {
        if (GlobalData::Loaded && !TransicionManager::bloqueada &&
            platform::Engine::Current().ActiveSceneName() == TransicionManager::MENU_SCENE_NAME)
            break;
        co_await platform::NextFrame{};
    }
    GetCatalogItems();
}

// A menu log-in has a player waiting, so the reason is shown at once. In the other cases, or when
// no popup manager exists, the result is left in currentPopUpToShow.
void BackendManager::OnLoginFailure(int code, const std::string& report, LoginType loginType) {
    LoggedWithMail(false);
    platform::Log::Warning("No se pudo iniciar sesion: {0}", report);
    bool fromMenu = loginType == LoginType::MenuLogin || loginType == LoginType::MenuLoginAfterRegistration;
    if (fromMenu && PopupsManager::Instance()) {
        NoticeThenSettings(code == platform::BackendCode::Timeout ? "settings_log_error_internet"
                                                                  : "settings_log_error");
        return;
    }
    // These two codes mean that the stored token is useless, so it is dropped. Any other failure,
    // such as a time-out, keeps the stored login and the next start can try again.
    if (code == platform::BackendCode::SessionRejected || code == platform::BackendCode::NotLoggedIn) {
        // The service no longer knows the token: it would fail at every start.
        ForgetStoredLogin();
        currentPopUpToShow = PopUpToShowAtStart::SessionClosed;
        return;
    }
    currentPopUpToShow = PopUpToShowAtStart::ConectionError;
}

// Creates the account and, on success, logs in with the same credentials. The log-in type passed
// on makes OnLoginSuccess upload the current progress instead of waiting for a download.
void BackendManager::RegisterWithEmail(const std::string& email, std::string password) {
    platform::IBackendService* service = Service();
    emailUser = email;
    platform::WipeSecret(passUser);
    if (!service) {
        platform::WipeSecret(password);
        Notice("settings_register_error");
        return;
    }
    // Copied before the move below, because the request takes the password away and the log-in
    // after a successful answer needs it again. Both outcomes of the answer clear this copy.
    passUser = password;
    platform::Ref<BackendManager> self(this);
    service->RegisterWithEmail(email, std::move(password), [self](const BackendResult<platform::BackendNone>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        if (!r.Ok()) {
            platform::WipeSecret(b->passUser);
            platform::Log::Warning("No se pudo registrar la cuenta: {0}", r.report);
            Notice("settings_register_error");
            return;
        }
        Notice("settings_register_success");
        std::string password = std::move(b->passUser);
        platform::WipeSecret(b->passUser);
        b->LoginWithEmail(b->emailUser, std::move(password), LoginType::MenuLoginAfterRegistration);
        if (SaveManager* saves = SaveManager::Instance) saves->SaveGameData(false);
    });
}

// The log-in popup is opened again when the notice is closed, whether the mail was sent or not.
// The callback uses nothing of the manager, so it works even if the manager is gone by then.
void BackendManager::ChangePassword(const std::string& email) {
    auto reopen = [] {
        if (PopupsManager* p = PopupsManager::Instance()) p->OpenPopupLogin(PopupLoginAccion::LOGIN);
    };
    platform::IBackendService* service = Service();
    if (!service) {
        Notice("send_email_failure_connection", reopen);
        return;
    }
    service->SendRecoveryMail(email, [reopen](const BackendResult<platform::BackendNone>& r) {
        if (!r.Ok()) platform::Log::Warning("No se pudo enviar el correo de recuperacion: {0}", r.report);
        Notice(r.Ok() ? "send_email_success" : "send_email_failure_connection", reopen);
    });
}

// Clears the account's identity in memory as well as the stored login. The save is set up anew
// before RestartGame, so the restarted game does not go on with the account's progress.
void BackendManager::LogOut() {
    // Revoked on the service, forgotten here at once.
    if (platform::IBackendService* service = Service()) service->LogOut(nullptr);
    ForgetStoredLogin();
    LoggedWithMail(false);
    uploadsBlocked_ = false;
    // Also empties the author name, through the setter. With an empty display name SubmitScore
    // sends nothing.
    TitleDisplayName("");
    backendID.clear();
    entityID.clear();
    entityType.clear();
    if (SaveManager* saves = SaveManager::Instance) saves->InitializeSaveManager();
    RestartGame();
}

// Shared by log-out and the menu log-in. Each screen or state object is optional and skipped when
// absent; the transition to the load scene is requested last, after the old state and open popups
// have been dealt with.
void BackendManager::RestartGame() {
    MngSkin::Olvidar();
    if (GlobalData* hub = GlobalData::Singleton()) hub->Restart();
    if (UISuperiorManager* top = UISuperiorManager::Instance()) top->Hide();
    if (PopupsManager* popups = PopupsManager::Instance()) popups->ForceCloseLastPopUp();
    TransicionManager::IniciarTransicion(TransicionManager::LOAD_SCENE_NAME, 0, false);
}

// Fills in the account id and display name, which the log-in answer handler does not set. On
// failure both keep their earlier values, and scores are refused as long as the name is empty.
void BackendManager::GetPlayerAccountInfo() {
    platform::IBackendService* service = Service();
    if (!isLogged || !service) {
        Notice("must_login");
        return;
    }
    platform::Ref<BackendManager> self(this);
    service->GetAccountInfo([self](const BackendResult<platform::BackendAccountInfo>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        if (!r.Ok()) {
            platform::Log::Error("No se pudo leer la cuenta: {0}", r.report);
            return;
        }
        b->backendID = r.value.accountId;
        b->TitleDisplayName(r.value.displayName);
    });
}

void BackendManager::UpdateDisplayName(const std::string& name, std::function<void()> success,
                                       std::function<void()> fail) {
    // Missing actions become empty lambdas, so the code below can call them without a test;
    // calling an empty std::function throws.
    OnUpdateNameSuccessAction = success ? std::move(success) : [] {};
    OnUpdateNameFailAction = fail ? std::move(fail) : [] {};
    platform::Ref<BackendManager> self(this);
    // Shared by the checks before sending and by the answer. With popups the caller's fail action
    // waits until the notice is closed; without them it runs immediately, so the caller hears of
    // the failure either way.
    auto failed = [self](int code, const std::string& report) {
        platform::Log::Error("No se pudo cambiar el nombre: {0}", report);
        // The notice names the cause: a name taken or not allowed, or no way to ask.
        const char* key = code == platform::BackendCode::NameTaken || code == platform::BackendCode::InvalidName
                              ? "user_already_exists"
                          : code == platform::BackendCode::NotLoggedIn || code == platform::BackendCode::SessionRejected
                              ? "must_login"
                              : "settings_log_error_internet";
        auto action = [self] {
            if (BackendManager* b = self.Get()) {
                // Called through a copy because the action may start another name change, which
                // would replace the member while it is still executing.
                auto f = b->OnUpdateNameFailAction;
                f();
            }
        };
        if (PopupsManager::Instance())
            Notice(key, action);
        else
            action();
    };
    platform::IBackendService* service = Service();
    if (!service || !isLogged) {
        failed(service ? platform::BackendCode::NotLoggedIn : platform::BackendCode::Timeout,
               service ? "sin sesion" : "sin servicio de back end");
        return;
    }
    service->UpdateDisplayName(name, [self, failed](const BackendResult<std::string>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        if (!r.Ok()) {
            failed(r.code, r.report);
            return;
        }
        // Uses the name the service answered with, which need not be spelled exactly as the one
        // requested.
        b->TitleDisplayName(r.value);
        // With a name, the scores kept while there was none go up.
        if (GlobalData* g = GlobalData::Singleton()) g->CheckForLevelsOnCloud();
        // Copied for the same reason as the fail action: the callee may assign a new one to the
        // member.
        auto ok = b->OnUpdateNameSuccessAction;
        ok();
        if (HighScoreManager* rankings = HighScoreManager::Instance) rankings->CheckWhatToShow();
    });
}

// The manager is not touched in the answer, so done hears the result even if the manager has been
// destroyed in the meantime. When a precondition fails, done runs before this method returns.
void BackendManager::UpdatePlayerData(const std::string& key, const std::string& value,
                                      std::function<void(bool)> done) {
    platform::IBackendService* service = Service();
    if (!isLogged || !service || !service->HasSession()) {
        if (done) done(false);
        return;
    }
    service->UpdateUserData({{key, value}}, [done](const BackendResult<platform::BackendNone>& r) {
        if (done) done(r.Ok());
    });
}

// ---- prizes ----

void BackendManager::GetCatalogItems() {
    platform::IBackendService* service = Service();
    if (!service) return;
    platform::Ref<BackendManager> self(this);
    service->GetCatalogItems([self](const BackendResult<std::vector<platform::BackendCatalogItem>>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        if (!r.Ok()) {
            platform::Log::Message("Error al cargar los items: " + r.report);
            return;
        }
        // Cleared only after a good answer, so a failed request leaves the previous catalogue
        // usable.
        b->_catalogItems.clear();
        for (const auto& item : r.value) {
            // The entry is created even if the custom data cannot be parsed. A trophy needs no
            // data and can still be granted, while a gem prize with empty data is rejected by
            // GemsOf.
            std::map<std::string, std::string>& data = b->_catalogItems[item.itemId];
            std::string error;
            std::optional<platform::Json> j = platform::TryParseJson(item.customData, error);
            // Only string values are taken: from {"key":"25","n":3} the map gets key = "25" and n
            // is left out.
            if (j && j->is_object())
                for (auto it = j->begin(); it != j->end(); ++it)
                    if (it.value().is_string()) data[it.key()] = it.value().get<std::string>();
        }
        // The inventory is asked for only now because GetItems needs the catalogue to know what an
        // item is worth.
        if (!b->itemsChecked) b->GetItems();
    });
}

namespace {
// The gems of a prize's "key": a positive decimal number, or none.
std::optional<int> GemsOf(const std::map<std::string, std::string>& data) {
    auto key = data.find("key");
    if (key == data.end()) return std::nullopt;
    int n = 0;
    const std::string& t = key->second;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be the number: "25" gives 25, while "25x" stops early, an empty text or
    // "+5" does not parse, "-5" and "0" are not positive, and "3000000000" overflows a 32-bit int.
    if (ec != std::errc() || end != t.data() + t.size() || n <= 0) return std::nullopt;
    return n;
}
}  // namespace

// Matches each inventory item with its catalogue entry and turns its class into a reward. The
// reward is only passed to ConsumeItem here and runs when that request succeeds.
void BackendManager::GetItems() {
    platform::IBackendService* service = Service();
    if (!isLogged || !service) {
        itemsChecked = true;
        return;
    }
    platform::Ref<BackendManager> self(this);
    service->GetInventory([self](const BackendResult<std::vector<platform::BackendInventoryItem>>& r) {
        BackendManager* b = self.Get();
        if (!b) return;
        // Set before the result is looked at, so a failed fetch also counts and a later catalogue
        // pass in the same run does not ask again.
        b->itemsChecked = true;
        if (!r.Ok()) {
            platform::Log::Message("No tengo items en el inventario");
            return;
        }
        for (const auto& item : r.value) {
            auto found = b->_catalogItems.find(item.itemId);
            // An item unknown to the catalogue is left unconsumed, so it stays in the inventory.
            if (found == b->_catalogItems.end()) continue;
            const auto& data = found->second;
            if (item.itemClass == "gems") {
                std::optional<int> gems = GemsOf(data);
                if (!gems) {
                    platform::Log::Error("El premio {0} no tiene un numero de gemas valido", item.itemId);
                    // Skipped before the consume: using up the item first would lose the prize
                    // without giving anything.
                    continue;
                }
                // The amount is captured by value because the catalogue entry may be cleared by
                // another pass before the answer comes. A "key" of "25" ends as AddGemas(25,
                // true).
                b->ConsumeItem(item.instanceId, [n = *gems] { MngCurrency::AddGemas(n, true); });
            } else if (item.itemClass == "trophy") {
                b->ConsumeItem(item.instanceId, [] { GlobalData::Trophies(GlobalData::Trophies() + 1); });
            } else if (item.itemClass == "message") {
                auto key = data.find("key");
                std::string text = key == data.end() ? std::string() : key->second;
                // The text is copied into the callback, and the popup choice is recorded only
                // after the consume succeeded. A message without a "key" gives an empty text.
                b->ConsumeItem(item.instanceId, [self, text] {
                    if (BackendManager* m = self.Get()) {
                        m->currentPopUpToShow = PopUpToShowAtStart::OnlinePrizeObteined;
                        m->onlinePrizeMessage = text;
                    }
                });
            } else if (item.itemClass == "debug") {
                b->ConsumeItem(item.instanceId, [] { platform::Log::Message("Item debug"); });
            }
        }
    });
}

void BackendManager::ConsumeItem(const std::string& itemInstanceId, std::function<void()> action) {
    platform::IBackendService* service = Service();
    if (!service) return;
    // Granted only once the back end has taken the unit, so a failed consume
    // never gives the prize twice.
    service->ConsumeItem(itemInstanceId, 1, [action](const BackendResult<int>& r) {
        if (!r.Ok()) {
            platform::Log::Message("Error al consumir item " + r.report);
            return;
        }
        if (action) action();
    });
}

// ---- files ----

void BackendManager::ReleaseFileLock() {
    // Every count taken by a request is given back here exactly once, on success or failure. The
    // test keeps the lock from going below 0, which the idle checks would read as busy.
    if (globalFileLock > 0) --globalFileLock;
}

// Lists the files and then starts one download for each, without waiting between them. The result
// is complete when globalFileLock is back at 0.
void BackendManager::LoadAllFiles() {
    if (!isLogged || globalFileLock != 0) return;
    // The listing starts empty, so a failed one never leaves another account's files.
    entityFileJson.clear();
    fileListingFailed = false;
    platform::IBackendService* service = Service();
    if (!service || !service->HasSession()) return;
    // The listing holds one count of its own until its loop has ended. With three files the lock
    // goes from 1 to 4, drops to 3 after the loop and reaches 0 with the last download. Without
    // that count, downloads answered at once could make it look idle midway.
    globalFileLock = 1;
    platform::Ref<BackendManager> self(this);
    service->ListFiles(
        [self](const BackendResult<std::vector<platform::BackendFileEntry>>& listing) {
            BackendManager* b = self.Get();
            if (!b) return;
            if (!listing.Ok()) {
                platform::Log::Error("No se pudo listar los archivos: {0}", listing.report);
                b->fileListingFailed = true;
                b->ReleaseFileLock();
                return;
            }
            platform::IBackendService* s = Service();
            for (const auto& file : listing.value) {
                // Entered before the download, so a file that exists but could not be fetched has
                // an entry without text and differs from a file the account does not have.
                b->entityFileJson[file.name] = std::nullopt;
                if (!s) continue;
                ++b->globalFileLock;
                std::string name = file.name;
                s->DownloadFile(
                    file.downloadHandle, [self, name](const BackendResult<std::string>& got) {
                        BackendManager* m = self.Get();
                        if (!m) return;
                        if (got.Ok())
                            m->entityFileJson[name] = got.value;
                        else
                            platform::Log::Error("No se pudo descargar {0}: {1}", name, got.report);
                        m->ReleaseFileLock();
                    });
            }
            b->ReleaseFileLock();
        });
}

// Requests made while busy, logged out or blocked are dropped, not queued. The checks come before
// the lock is taken, so a refused call changes nothing.
void BackendManager::UploadFile(const std::string& fileName) {
    if (!isLogged || globalFileLock != 0) return;
    if (uploadsBlocked_) {
        platform::Log::Message("Subida retenida hasta que el save de la cuenta reemplace al local");
        return;
    }
    platform::IBackendService* service = Service();
    if (!service || !service->HasSession()) return;
    // BeginUpload reads the name from here, also on its second attempt. It cannot change in
    // between, because the lock stays above 0 for the whole chain and UploadFile refuses new work.
    _activeUploadFileName = fileName;
    globalFileLock = 1;
    BeginUpload(false);
}

// Runs the chain begin, put, finalize. The caller must already hold one count for it. Each step
// takes the next step's count before giving up its own, so the lock goes 1, 2, 1, 2, 1 and 0 and
// never shows idle between steps.
void BackendManager::BeginUpload(bool retried) {
    platform::IBackendService* service = Service();
    if (!service) {
        ReleaseFileLock();
        return;
    }
    platform::Ref<BackendManager> self(this);
    std::string name = _activeUploadFileName;
    service->BeginUpload(
        {name}, [self, name,
                 retried](const BackendResult<std::vector<platform::BackendUploadSlot>>& begun) {
            BackendManager* b = self.Get();
            if (!b) return;
            platform::IBackendService* s = Service();
            if (!begun.Ok()) {
                // An upload left pending is aborted and begun again, once.
                if (begun.code == platform::BackendCode::UploadPending && !retried && s) {
                    // The abort gets its own count before the failed begin releases its one below:
                    // 1, 2, then 1 while the abort is running.
                    ++b->globalFileLock;
                    s->AbortUpload(
                        {name}, [self](const BackendResult<platform::BackendNone>& aborted) {
                            BackendManager* m = self.Get();
                            if (!m) return;
                            if (!aborted.Ok()) {
                                platform::Log::Error("No se pudo abortar la subida: {0}",
                                                     aborted.report);
                                m->ReleaseFileLock();
                                return;
                            }
                            m->BeginUpload(true);  // keeps the abort's count for the new chain
                        });
                } else {
                    platform::Log::Error("No se pudo iniciar la subida de {0}: {1}", name,
                                         begun.report);
                }
                b->ReleaseFileLock();
                return;
            }
            // The body is the tree as it is now, not as it was when the save was asked.
            if (!SaveManager::save || begun.value.empty() || !s) {
                b->ReleaseFileLock();
                return;
            }
            ++b->globalFileLock;
            s->PutFile(
                begun.value.front().uploadHandle, SaveManager::save->ToCloudJson(),
                [self, name](const BackendResult<platform::BackendNone>& put) {
                    BackendManager* m = self.Get();
                    if (!m) return;
                    platform::IBackendService* svc = Service();
                    if (!put.Ok() || !svc) {
                        platform::Log::Error("No se pudo subir {0}: {1}", name, put.report);
                        m->ReleaseFileLock();
                        return;
                    }
                    ++m->globalFileLock;
                    // The uploaded body still has to be finalized under the same file name; the
                    // chain's last count is released when that is answered.
                    svc->FinalizeUpload(
                        {name}, [self, name](const BackendResult<platform::BackendNone>& done) {
                            BackendManager* f = self.Get();
                            if (!f) return;
                            if (!done.Ok())
                                platform::Log::Error("No se pudo completar la subida de {0}: {1}",
                                                     name, done.report);
                            f->ReleaseFileLock();
                        });
                    m->ReleaseFileLock();
                });
            b->ReleaseFileLock();
        });
}

// ---- statistics and leaderboards ----

int BackendManager::StartRankingRequest(const std::string& leaderboardId) {
    // Clears the flags for every kind of ranking request, so a caller polling them cannot take the
    // previous result for the new one. The number returned is kept by the callback to recognise
    // its own answer.
    RankingRequestDone = false;
    RankingSuccess = false;
    RankingFailure = false;
    rankingLeaderboardId = leaderboardId;
    return ++rankingRequestSeq_;
}

void BackendManager::FinishRankingRequest(bool success) {
    RankingRequestDone = true;
    RankingSuccess = success;
    RankingFailure = !success;
}

// A refused submission still goes through StartRankingRequest first, so it finishes as a failure
// and also makes answers to older requests outdated.
void BackendManager::SubmitScore(const std::string& leaderboardId, int score) {
    int tag = StartRankingRequest(leaderboardId);
    platform::IBackendService* service = Service();
    // Without a display name nothing is sent, and the flags say so.
    if (titleDisplayName.empty() || !CheckInternetConnection() || !loggedWithMail || !service) {
        FinishRankingRequest(false);
        return;
    }
    platform::Ref<BackendManager> self(this);
    service->UpdateStatistics(
        {{leaderboardId, score}}, [self, tag](const BackendResult<platform::BackendNone>& r) {
            BackendManager* b = self.Get();
            // If this request has tag 4 and a newer one has moved the sequence to 5, this answer
            // returns here and leaves the newer request's flags alone.
            if (!b || b->rankingRequestSeq_ != tag) return;
            if (!r.Ok()) {
                platform::Log::Warning(
                    "Something went wrong with your API call. Here's some debug information:");
                platform::Log::Error(r.report);
            }
            b->FinishRankingRequest(r.Ok());
        });
}

namespace {
std::vector<LeaderboardEntry> Rows(const platform::BackendLeaderboard& board) {
    std::vector<LeaderboardEntry> rows;
    // The braces fill LeaderboardEntry in the order of its fields, so reordering position and
    // value there would swap them silently: both are int.
    for (const auto& e : board.entries) rows.push_back({e.displayName, e.position, e.value});
    return rows;
}
}  // namespace

void BackendManager::RequestLeaderboard(const std::string& leaderboardId, int count) {
    int tag = StartRankingRequest(leaderboardId);
    platform::IBackendService* service = Service();
    if (!CheckInternetConnection() || !loggedWithMail || !service) {
        FinishRankingRequest(false);
        return;
    }
    platform::Ref<BackendManager> self(this);
    // Asks for count rows from position 0. On failure CurrentLeaderboard keeps its earlier rows,
    // so callers should look at RankingSuccess before using them.
    service->GetLeaderboard(leaderboardId, 0, count,
                            [self, tag](const BackendResult<platform::BackendLeaderboard>& r) {
                                BackendManager* b = self.Get();
                                if (!b || b->rankingRequestSeq_ != tag) return;
                                if (r.Ok()) b->CurrentLeaderboard = Rows(r.value);
                                b->FinishRankingRequest(r.Ok());
                            });
}

// Asks for a window of a single row around the player, so the first row of the answer is the
// player's own.
void BackendManager::RequestLeaderboardWithPlayer(const std::string& leaderboardId) {
    int tag = StartRankingRequest(leaderboardId);
    platform::IBackendService* service = Service();
    if (!service || !isLogged) {
        CurrentPlayerLeaderBoard.reset();
        FinishRankingRequest(false);
        return;
    }
    platform::Ref<BackendManager> self(this);
    service->GetLeaderboardAroundPlayer(
        leaderboardId, 1, [self, tag](const BackendResult<platform::BackendLeaderboard>& r) {
            BackendManager* b = self.Get();
            if (!b || b->rankingRequestSeq_ != tag) return;
            // Emptied for good and bad answers alike, so a row from an earlier request is never
            // left standing. Success with no row means the player has no entry on this
            // leaderboard.
            b->CurrentPlayerLeaderBoard.reset();
            if (!r.Ok()) platform::Log::Error(r.report);
            // A player without an entry gets none.
            if (r.Ok() && !r.value.entries.empty())
                b->CurrentPlayerLeaderBoard = Rows(r.value).front();
            b->FinishRankingRequest(r.Ok());
        });
}

// ---- time ----

void BackendManager::AskForServerTime() {
    // Only the flags are reset; serverTime keeps the last known time while the request runs.
    timeUpdated = false;
    timeFailure = false;
    platform::IBackendService* service = Service();
    // The network is required even for timeService. That function is preferred when set, and the
    // back-end service is the fallback; with neither of them the request fails at once.
    if (!NetworkReachability::Any() || (!timeService && !service)) {
        AnswerServerTime(std::nullopt);
        return;
    }
    if (timeService) {
        // Copied: the service may replace itself while it answers.
        auto time = timeService;
        time(*this);
        return;
    }
    platform::Ref<BackendManager> self(this);
    // The service answers in milliseconds and the conversion takes seconds: 1700000000500 / 1000
    // gives 1700000000, and the remaining 500 ms are dropped.
    service->GetTime([self](const BackendResult<std::int64_t>& r) {
        if (BackendManager* b = self.Get())
            b->AnswerServerTime(
                r.Ok() ? std::optional<DateTime>(DateTime::FromUnixSeconds(r.value / 1000))
                       : std::nullopt);
    });
}

// The time is stored before timeUpdated is set. A failure also sets timeUpdated, meaning only that
// an answer came, so readers must check timeFailure too; serverTime then still holds its previous
// value.
void BackendManager::AnswerServerTime(std::optional<DateTime> now) {
    if (now) serverTime = *now;
    timeUpdated = true;
    timeFailure = !now;
}

}  // namespace game
