#pragma once
// The back-end client: the session (register, log in by e-mail or by the
// stored token, log out, display name), the account's files, statistics,
// prizes, player data and time, all through the installed back-end service
// (platform::Backend). Without one it behaves as for a player who is never
// logged in: no transfer in flight, uploads refused, a download finds no file,
// statistics fail at once. The password is used for one request and wiped;
// only the session token the service issues is kept, in the credential store.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace platform {
class IBackendService;
struct BackendSession;
}

namespace game {

// One leaderboard row; `position` is 0-based.
struct LeaderboardEntry {
    std::string displayName;
    int position = 0;
    int value = 0;
};

class BackendManager : public platform::Component {
public:
    enum class LoginType {
        StartGameLoadData = 0,
        StartGameDontLoadData = 1,
        MenuLogin = 2,
        MenuLoginAfterRegistration = 3
    };
    enum class PopUpToShowAtStart {
        Nothing = 0,
        MultipleSessions = 1,
        ConectionError = 2,
        SessionClosed = 3,
        OnlinePrizeObteined = 4
    };

    static inline BackendManager* Instance = nullptr;

    // Number of file requests in flight; 0 = idle.
    int globalFileLock = 0;
    bool isLogged = false;
    bool loggedWithMail = false;
    // File name to downloaded text; a file whose download failed has no text.
    std::map<std::string, std::optional<std::string>> entityFileJson;
    // Set when the last listing of the account's files failed, so that an
    // unanswered listing is not taken for an account without files.
    bool fileListingFailed = false;
    PopUpToShowAtStart currentPopUpToShow = PopUpToShowAtStart::Nothing;
    // Key of the text shown with OnlinePrizeObteined.
    std::string onlinePrizeMessage;
    // The account's display name; empty until the log-in answers.
    std::string titleDisplayName;
    // The logged-in account's entity key, from the log-in answer.
    std::string entityID, entityType;
    // The account id from the account-info answer.
    std::string backendID;
    // E-mail of the last register or log-in request.
    std::string emailUser;
    // The prize catalogue: item id to its custom data.
    std::map<std::string, std::map<std::string, std::string>> _catalogItems;
    // The player's prizes were fetched in this run.
    bool itemsChecked = false;
    // Actions of the running display-name change.
    std::function<void()> OnUpdateNameSuccessAction = [] {};
    std::function<void()> OnUpdateNameFailAction = [] {};

    // Sets both log-in flags.
    void LoggedWithMail(bool value) {
        loggedWithMail = value;
        isLogged = value;
    }
    // Stores the name and makes it the author name (which saves).
    void TitleDisplayName(const std::string& name);
    const std::string& TitleDisplayName() const { return titleDisplayName; }

    // Logs the stored account in (when there is one) with its stored token.
    virtual void StartAndLoginIfNecessary(LoginType loginType);
    // Stops a waiting cloud copy, waits for file transfers to end, then logs in.
    void LoginWithEmail(const std::string& email, std::string password, LoginType loginType);
    void RegisterWithEmail(const std::string& email, std::string password);
    // Asks for the account-recovery mail.
    void ChangePassword(const std::string& email);
    // Ends the session (revoked on the service), forgets the stored login,
    // starts a fresh save and restarts the game.
    void LogOut();
    void RestartGame();
    // Sets the account's display name; `fail` runs once its notice is closed.
    void UpdateDisplayName(const std::string& name, std::function<void()> success,
                           std::function<void()> fail);
    void GetPlayerAccountInfo();
    // Writes one pair of player data when logged in; `done` hears whether it
    // reached the back end (false at once when not logged in).
    void UpdatePlayerData(const std::string& key, const std::string& value,
                          std::function<void(bool)> done = {});
    // The prize pass: the catalogue, then (once a run) the inventory, each
    // prize granted when its consume succeeds.
    void GetCatalogItems();
    void GetItems();
    void ConsumeItem(const std::string& itemInstanceId, std::function<void()> action);
    // Uploads are held from a menu log-in until its download has replaced the
    // tree, so the tree from before the log-in never reaches that account.
    bool UploadsBlocked() const { return uploadsBlocked_; }
    // A log-in is under way (sent or waiting for transfers).
    bool LoggingIn() const { return loggingIn_; }
    // Downloads every file of the account into entityFileJson; only when logged
    // in and idle.
    virtual void LoadAllFiles();
    // Uploads the current save tree as the cloud body under fileName; only when
    // logged in and idle.
    virtual void UploadFile(const std::string& fileName);

    // Statistics and leaderboards share one set of flags, polled by the caller:
    // a request clears them, its answer sets the done flag and one of success
    // or failure. `rankingLeaderboardId` names the leaderboard the last answer
    // is about, so that a late answer to an earlier request can be told apart.
    bool RankingRequestDone = false;
    bool RankingSuccess = false;
    std::optional<LeaderboardEntry> CurrentPlayerLeaderBoard;
    std::string rankingLeaderboardId;

    // Without a service both answer at once as for a player who is not logged in.
    virtual void SubmitScore(const std::string& leaderboardId, int score);
    virtual void RequestLeaderboardWithPlayer(const std::string& leaderboardId);
    // Top `count` entries into CurrentLeaderboard.
    virtual void RequestLeaderboard(const std::string& leaderboardId, int count);
    bool RankingFailure = false;
    std::vector<LeaderboardEntry> CurrentLeaderboard;
    // Whether the device reaches the network; no service, no network.
    virtual bool CheckInternetConnection();
    // The service in use, or none.
    static platform::IBackendService* Service();
    bool LoggedWithMail() const { return loggedWithMail; }

    // The server time has its own set of flags, polled by the clock: a request
    // clears them, its answer sets TimeUpdated and, on failure, TimeFailure.
    // The time needs no log-in (players without an account use the clock too).
    virtual void AskForServerTime();
    // An answer to the time request: the current time (UTC), or none on failure.
    void AnswerServerTime(std::optional<DateTime> now);
    DateTime ServerTime() const { return serverTime; }
    bool TimeUpdated() const { return timeUpdated; }
    bool TimeFailure() const { return timeFailure; }
    // The time service, when there is one: it gets each request once the network
    // is reachable and answers through AnswerServerTime, at once or later.
    // Without one the request fails at once.
    std::function<void(BackendManager&)> timeService;

    // The file being uploaded.
    std::string _activeUploadFileName;

protected:
    void Awake() override;
    DateTime serverTime;
    bool timeUpdated = false;
    bool timeFailure = false;

    void OnDestroy() override;

private:
    platform::Routine WaitForLogin(std::string email, std::string secret, bool byToken,
                                   LoginType loginType);
    platform::Routine PrizesAfterRestart();
    void OnLoginSuccess(const platform::BackendSession& session, LoginType loginType);
    void OnLoginFailure(int code, const std::string& report, LoginType loginType);
    // Forgets the e-mail and the token kept for the automatic log-in.
    void ForgetStoredLogin();
    // A notice of the back-end client; closing it opens `then` (may be empty).
    static void Notice(const std::string& key, std::function<void()> then = {});
    static void NoticeThenSettings(const std::string& key);
    void ReleaseFileLock();
    void BeginUpload(bool retried);
    // Starts a statistics request: clears the flags, returns its tag.
    int StartRankingRequest(const std::string& leaderboardId);
    void FinishRankingRequest(bool success);
    // Each request carries a tag; only the latest one's answer is used.
    int rankingRequestSeq_ = 0;
    bool uploadsBlocked_ = false;
    bool loggingIn_ = false;
    int loginRoutine_ = 0;
    // Held only between a registration and the log-in that follows it.
    std::string passUser;
};

}  // namespace game
