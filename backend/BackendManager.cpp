#include "backend/BackendManager.h"

#include "core/state/NetworkReachability.h"
#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

namespace game {

void BackendManager::Awake() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    platform::ClaimSingleton(Instance, this, false);
}

void BackendManager::OnDestroy() { platform::ReleaseSingleton(Instance, this); }

void BackendManager::StartAndLoginIfNecessary(LoginType) {
    // No hosted service yet: the stored account stays logged out.
    if (platform::Preferences::HasKey("Email")) platform::Log::Message("Sin servicio de back end: no se inicia sesion");
}

void BackendManager::LoadAllFiles() {
    if (!isLogged || globalFileLock != 0) return;
    entityFileJson.clear();
    fileListingFailed = false;
}

void BackendManager::SubmitScore(const std::string& leaderboardId, int) {
    rankingLeaderboardId = leaderboardId;
    CurrentPlayerLeaderBoard.reset();
    RankingSuccess = false;
    RankingRequestDone = true;
}

void BackendManager::RequestLeaderboardWithPlayer(const std::string& leaderboardId) {
    rankingLeaderboardId = leaderboardId;
    CurrentPlayerLeaderBoard.reset();
    RankingSuccess = false;
    RankingRequestDone = true;
}

void BackendManager::UploadFile(const std::string&) {
    // Refused: there is no service to upload to.
}

void BackendManager::AskForServerTime() {
    timeUpdated = false;
    timeFailure = false;
    if (!NetworkReachability::Any() || !timeService) {
        AnswerServerTime(std::nullopt);
        return;
    }
    // Copied: the service may replace itself while it answers.
    auto service = timeService;
    service(*this);
}

void BackendManager::AnswerServerTime(std::optional<DateTime> now) {
    if (now) serverTime = *now;
    timeUpdated = true;
    timeFailure = !now;
}

}  // namespace game
