#pragma once
// The back end's requests as JSON: one operation name, the session token beside
// it (never in the body) and a JSON body; the answer is {"code", "report",
// "value"}. The embedded service and zunquenzo-server both answer through
// BackendDispatch, so they are the same service code.
#include <string>

#include "platform/hosted/BackendService.h"
#include "platform/serial/Json.h"

namespace platform {

class BackendStore;

// Runs one request against the store. Secrets in `body` (passwords) are wiped.
// `origin` is the network address the request came from (none in-process).
Json BackendDispatch(BackendStore& store, const std::string& op, const std::string& token,
                     Json& body, const std::string& origin = {});

// The answer forms, shared by both ends.
Json BackendAnswerJson(int code, const std::string& report, Json value = nullptr);

// Wipes every string member named "password" in a request body.
void WipeJsonSecrets(Json& body);

std::string BackendBase64(const std::string& bytes);
// False for text that is not Base64.
bool BackendUnbase64(const std::string& text, std::string& bytes);

// Largest request body either end accepts.
inline constexpr std::size_t kBackendMaxBodyBytes = 8 * 1024 * 1024;

}  // namespace platform
