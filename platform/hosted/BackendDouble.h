#pragma once
// A scripted back end for tests: every request is recorded (passwords blanked)
// and answered from a script, in the answer form of the real services, through
// the same delivery (a later frame, once, with the time-out).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hosted/BackendClient.h"

namespace platform {

class ScriptedBackendService : public BackendClient {
public:
    struct Call {
        std::string op;     // the operation names of BackendDispatch ("login", "begin_upload", ...)
        std::string token;  // the session token sent with it
        Json body;          // passwords read "***"
    };

    explicit ScriptedBackendService(double timeoutSeconds = BackendAnswers::kDefaultTimeoutSeconds);

    // Answers of one operation, used in order; when none is left, its default
    // answers (failing with InternalError "nothing scripted" unless set).
    void Succeed(const std::string& op, Json value = nullptr);
    void Fail(const std::string& op, int code, const std::string& report = {});
    void SetDefault(const std::string& op, Json answer);
    void SetDefaultSuccess(const std::string& op, Json value = nullptr);
    // Requests of this operation get no answer at all: only the time-out answers them.
    void Hold(const std::string& op, bool hold = true);

    const std::vector<Call>& Calls() const { return calls_; }
    int CountOf(const std::string& op) const;
    void ClearCalls() { calls_.clear(); }

    // Value forms for the script.
    static Json SessionValue(const std::string& token, const std::string& accountId);
    static Json BoardValue(const std::string& statistic,
                           const std::vector<BackendLeaderboardEntry>& entries,
                           int startPosition = 0);

private:
    friend class ScriptTransport;
    Json Answer(const std::string& op, const std::string& token, Json& body);

    std::map<std::string, std::vector<Json>> script_;
    std::map<std::string, Json> defaults_;
    std::map<std::string, bool> held_;
    std::vector<Call> calls_;
};

}  // namespace platform
