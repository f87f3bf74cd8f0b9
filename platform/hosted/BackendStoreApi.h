#pragma once
// What a back-end store does, whichever database holds it: the embedded SQLite
// store (BackendStore) or zunquenzo-server's PostgreSQL one (PgBackendStore).
// BackendDispatch, the HTTP server and the room service's session check speak
// to this, so the service above never knows which store it runs on.
//
// Every operation is synchronous and thread-safe. The password arguments are
// wiped before they return.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/hosted/BackendService.h"

namespace platform {

class BackendStoreApi {
public:
    virtual ~BackendStoreApi() = default;

    // Accounts.
    // `origin`: the network address the request came from ("" for the embedded
    // service), for the limit of new accounts per address.
    virtual BackendResult<BackendNone> Register(std::string email, std::string password,
                                                const std::string& origin = {}) = 0;
    virtual BackendResult<BackendSession> LoginWithEmail(std::string email,
                                                         std::string password) = 0;
    virtual BackendResult<BackendSession> LoginWithToken(const std::string& token) = 0;
    virtual BackendResult<BackendNone> LogOut(const std::string& token) = 0;
    virtual BackendResult<BackendNone> SendRecoveryMail(const std::string& email) = 0;
    // The link a recovery mail carries; zunquenzo-server serves the page there.
    virtual void SetRecoveryLinkBase(const std::string& url) = 0;
    // Whether a recovery code is still unused and within its hour.
    virtual bool ResetCodeLive(const std::string& resetCode) = 0;
    // Sets a new password with the single-use code of a recovery mail; every
    // session of the account is revoked.
    virtual BackendResult<BackendNone> ResetPassword(const std::string& resetCode,
                                                     std::string newPassword) = 0;
    virtual BackendResult<BackendAccountInfo> GetAccountInfo(const std::string& token) = 0;
    virtual BackendResult<std::string> UpdateDisplayName(const std::string& token,
                                                         const std::string& name) = 0;

    // Files: begun, filled and finished in three steps, each of which may reach
    // a different server process.
    virtual BackendResult<std::vector<BackendFileEntry>> ListFiles(const std::string& token) = 0;
    virtual BackendResult<std::string> DownloadFile(const std::string& token,
                                                    const std::string& handle) = 0;
    virtual BackendResult<std::vector<BackendUploadSlot>> BeginUpload(
        const std::string& token, const std::vector<std::string>& names) = 0;
    virtual BackendResult<BackendNone> PutFile(const std::string& token, const std::string& handle,
                                               const std::string& bytes) = 0;
    virtual BackendResult<BackendNone> FinalizeUpload(const std::string& token,
                                                      const std::vector<std::string>& names) = 0;
    virtual BackendResult<BackendNone> AbortUpload(const std::string& token,
                                                   const std::vector<std::string>& names) = 0;

    // Statistics and leaderboards.
    virtual BackendResult<BackendNone> UpdateStatistics(
        const std::string& token, const std::vector<BackendStatistic>& stats) = 0;
    virtual BackendResult<std::vector<BackendStatistic>> GetStatistics(
        const std::string& token, const std::vector<std::string>& names) = 0;
    virtual BackendResult<BackendLeaderboard> GetLeaderboard(const std::string& statistic,
                                                             int startPosition, int maxCount) = 0;
    virtual BackendResult<BackendLeaderboard> GetLeaderboardAroundPlayer(
        const std::string& token, const std::string& statistic, int maxCount) = 0;

    // Prizes.
    virtual BackendResult<std::vector<BackendCatalogItem>> GetCatalogItems() = 0;
    virtual BackendResult<std::vector<BackendInventoryItem>> GetInventory(
        const std::string& token) = 0;
    virtual BackendResult<int> ConsumeItem(const std::string& token,
                                           const std::string& instanceId, int count) = 0;

    // Player data.
    virtual BackendResult<BackendNone> UpdateUserData(
        const std::string& token, const std::map<std::string, std::string>& data) = 0;
    virtual BackendResult<std::map<std::string, std::string>> GetUserData(
        const std::string& token, const std::vector<std::string>& keys) = 0;

    // Never earlier than an answer given before when the store is told so
    // (the embedded service's clock), so it may write.
    virtual BackendResult<std::int64_t> GetTime() = 0;

    // Operator commands: the catalogue as a JSON list of {"itemId", "itemClass",
    // "customData": {string members}} replaces the catalogue (answers its size);
    // a grant gives `uses` of an item to the account with that e-mail (answers
    // the new instance id).
    virtual BackendResult<int> SeedCatalogue(const std::string& jsonText) = 0;
    virtual BackendResult<std::string> GrantItem(const std::string& email,
                                                 const std::string& itemId, int uses) = 0;
};

}  // namespace platform
