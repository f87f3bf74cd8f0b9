/*
 * Stands in for the real transport: a request handed to ScriptTransport goes straight to the
 * owning service's Answer, on the calling thread. Answer first records the request, then picks a
 * reply: none while the operation is held, else the oldest scripted one, else the default, else an
 * InternalError. The script, defaults, hold flags and call log are plain members without a lock,
 * so set-up and requests belong on one thread.
 */
#include "platform/hosted/BackendDouble.h"

#include "platform/hosted/BackendProtocol.h"

namespace platform {

class ScriptTransport : public BackendTransport {
public:
    ScriptedBackendService* owner = nullptr;
    Json Call(const std::string& op, const std::string& token, Json& body) override {
        return owner->Answer(op, token, body);
    }
    bool OnMainThread() const override { return true; }
};

ScriptedBackendService::ScriptedBackendService(double timeoutSeconds)
    : BackendClient(std::make_unique<ScriptTransport>(), timeoutSeconds) {
    // The transport is created before this object can be named as its owner, so the link is made
    // here; the cast holds because the initializer above creates exactly this type.
    static_cast<ScriptTransport&>(transport()).owner = this;
}

void ScriptedBackendService::Succeed(const std::string& op, Json value) {
    script_[op].push_back(BackendAnswerJson(BackendCode::Ok, "", std::move(value)));
}

void ScriptedBackendService::Fail(const std::string& op, int code, const std::string& report) {
    script_[op].push_back(BackendAnswerJson(code, report.empty() ? BackendCodeName(code) : report));
}

void ScriptedBackendService::SetDefault(const std::string& op, Json answer) {
    defaults_[op] = std::move(answer);
}

void ScriptedBackendService::SetDefaultSuccess(const std::string& op, Json value) {
    SetDefault(op, BackendAnswerJson(BackendCode::Ok, "", std::move(value)));
}

void ScriptedBackendService::Hold(const std::string& op, bool hold) {
    held_[op] = hold;
}

int ScriptedBackendService::CountOf(const std::string& op) const {
    int n = 0;
    for (const auto& c : calls_) n += c.op == op;
    return n;
}

Json ScriptedBackendService::SessionValue(const std::string& token, const std::string& accountId) {
    return Json{{"sessionToken", token},
                {"accountId", accountId},
                {"entityType", "title_player_account"},
                {"expiresUnix", 0}};
}

Json ScriptedBackendService::BoardValue(const std::string& statistic,
                                        const std::vector<BackendLeaderboardEntry>& entries,
                                        int startPosition) {
    Json list = Json::array();
    for (const auto& e : entries)
        list.push_back(
            {{"displayName", e.displayName}, {"position", e.position}, {"value", e.value}});
    return Json{{"statisticName", statistic}, {"startPosition", startPosition}, {"entries", list}};
}

Json ScriptedBackendService::Answer(const std::string& op, const std::string& token, Json& body) {
    Json recorded = body;
    // Only the recorded copy is masked; the caller's body keeps its password.
    if (recorded.is_object() && recorded.contains("password")) recorded["password"] = "***";
    calls_.push_back({op, token, std::move(recorded)});
    // A held request is already in the log but takes nothing from the script, so answers queued
    // earlier are still there after Hold(op, false).
    if (held_[op]) return nullptr;
    auto& queue = script_[op];
    if (!queue.empty()) {
        Json answer = std::move(queue.front());
        queue.erase(queue.begin());
        return answer;
    }
    auto d = defaults_.find(op);
    // Returned as a copy, so a default can serve repeated requests, while scripted answers are
    // used up.
    if (d != defaults_.end()) return d->second;
    return BackendAnswerJson(BackendCode::InternalError, "nothing scripted for " + op);
}

}  // namespace platform
