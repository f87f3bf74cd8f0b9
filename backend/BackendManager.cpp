#include "backend/BackendManager.h"

#include "core/state/NetworkReachability.h"
#include "core/state/SaveManager.h"
#include "platform/engine/Log.h"
#include "platform/hosted/BackendService.h"
#include "platform/store/Preferences.h"

namespace game {

using platform::BackendResult;

void BackendManager::Awake() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    platform::ClaimSingleton(Instance, this, false);
}

void BackendManager::OnDestroy() {
    platform::ReleaseSingleton(Instance, this);
}

platform::IBackendService* BackendManager::Service() {
    return platform::Backend::Current();
}

bool BackendManager::CheckInternetConnection() {
    return Service() && NetworkReachability::Any();
}

void BackendManager::StartAndLoginIfNecessary(LoginType) {
    // The stored account stays logged out until the log-in chain is built.
    if (platform::Preferences::HasKey("Email"))
        platform::Log::Message("Sin servicio de back end: no se inicia sesion");
}

// ---- files ----

void BackendManager::ReleaseFileLock() {
    if (globalFileLock > 0) --globalFileLock;
}

void BackendManager::LoadAllFiles() {
    if (!isLogged || globalFileLock != 0) return;
    // The listing starts empty, so a failed one never leaves another account's files.
    entityFileJson.clear();
    fileListingFailed = false;
    platform::IBackendService* service = Service();
    if (!service || !service->HasSession()) return;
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

void BackendManager::UploadFile(const std::string& fileName) {
    if (!isLogged || globalFileLock != 0) return;
    platform::IBackendService* service = Service();
    if (!service || !service->HasSession()) return;
    _activeUploadFileName = fileName;
    globalFileLock = 1;
    BeginUpload(false);
}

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
    service->GetLeaderboard(leaderboardId, 0, count,
                            [self, tag](const BackendResult<platform::BackendLeaderboard>& r) {
                                BackendManager* b = self.Get();
                                if (!b || b->rankingRequestSeq_ != tag) return;
                                if (r.Ok()) b->CurrentLeaderboard = Rows(r.value);
                                b->FinishRankingRequest(r.Ok());
                            });
}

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
    timeUpdated = false;
    timeFailure = false;
    platform::IBackendService* service = Service();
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
    service->GetTime([self](const BackendResult<std::int64_t>& r) {
        if (BackendManager* b = self.Get())
            b->AnswerServerTime(
                r.Ok() ? std::optional<DateTime>(DateTime::FromUnixSeconds(r.value / 1000))
                       : std::nullopt);
    });
}

void BackendManager::AnswerServerTime(std::optional<DateTime> now) {
    if (now) serverTime = *now;
    timeUpdated = true;
    timeFailure = !now;
}

}  // namespace game
