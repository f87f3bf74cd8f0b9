#pragma once
// The back end's requests as JSON: one operation name, the session token beside
// it (never in the body) and a JSON body; the answer is {"code", "report",
// "value"}. The embedded service and zunquenzo-server both answer through
// BackendDispatch, so they are the same service code.
#include <string>

#include "platform/hosted/BackendService.h"
#include "platform/serial/Json.h"

namespace platform {

class BackendStoreApi;

// Runs one request against the store. Secrets in `body` (passwords) are wiped.
// `origin` is the network address the request came from (none in-process).
Json BackendDispatch(BackendStoreApi& store, const std::string& op, const std::string& token,
                     Json& body, const std::string& origin = {});

// The answer forms, shared by both ends.
Json BackendAnswerJson(int code, const std::string& report, Json value = nullptr);

// Wipes every string member named "password" in a request body.
void WipeJsonSecrets(Json& body);

std::string BackendBase64(const std::string& bytes);
// False for text that is not Base64.
bool BackendUnbase64(const std::string& text, std::string& bytes);

// The largest cloud save the HTTP back end takes. The game's fullest save is a
// few kilobytes; this leaves room for content that grows many times over.
inline constexpr std::size_t kBackendMaxSaveBytes = 128 * 1024;
// Largest request body of an operation: each fits the largest request the game
// sends for it (an upload carries the save as Base64), so nobody makes the
// server read or hold more.
std::size_t BackendMaxRequestBytes(const std::string& op);
// A request names a handful of values; the tree of any body stays small.
inline constexpr std::size_t kBackendMaxRequestValues = 1024;
// What the client reads of an answer: a download of the largest file the store
// keeps, as Base64, and leaderboards, catalogues and inventories of any real size.
inline constexpr std::size_t kBackendMaxAnswerBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kBackendMaxAnswerValues = 200000;
// Operations that hash or check a password (Argon2id: costly in memory).
bool BackendHashesPassword(const std::string& op);

// Whether a host name or address (without brackets or port) is this machine's
// loopback: "localhost", 127.0.0.0/8 or ::1. Only there may the back end speak
// plain HTTP.
bool IsLoopbackHost(const std::string& host);

}  // namespace platform
