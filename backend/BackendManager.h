#pragma once
// The back-end client. Its file, statistics and time requests go to the
// installed back-end service (platform::Backend); without one it behaves as for
// a player who is never logged in: no transfer in flight, uploads refused, a
// download finds no file, statistics fail at once. The account and file
// operations are virtual so that tests can answer them directly.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/state/DateTime.h"
#include "platform/engine/GameObject.h"

namespace platform {
class IBackendService;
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

    // Sets both log-in flags.
    void LoggedWithMail(bool value) {
        loggedWithMail = value;
        isLogged = value;
    }

    // Logs the stored account in (when there is one) without downloading.
    virtual void StartAndLoginIfNecessary(LoginType loginType);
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
    void ReleaseFileLock();
    void BeginUpload(bool retried);
    // Starts a statistics request: clears the flags, returns its tag.
    int StartRankingRequest(const std::string& leaderboardId);
    void FinishRankingRequest(bool success);
    // Each request carries a tag; only the latest one's answer is used.
    int rankingRequestSeq_ = 0;
};

}  // namespace game
