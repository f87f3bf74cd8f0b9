#pragma once
// What every back-end store shares, whichever database it writes: the secrets'
// hashing (Argon2id for passwords, BLAKE2b for tokens and codes), the random
// ids, the catalogue's reading and the recovery mail's writing.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendService.h"

namespace platform::storeshared {

// Runs one store operation: a database error is logged and answered as
// InternalError, never thrown at the service above.
template <class T, class F>
BackendResult<T> Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Log::Error("Backend: database error: {0}", std::string(e.what()));
        return BackendResult<T>::Fail(BackendCode::InternalError, "the back end could not do it");
    }
}

std::string RandomHex(std::size_t bytes);
// Tokens and codes are kept only as this unkeyed BLAKE2b digest (32 raw bytes).
std::string Digest(const std::string& secret);
bool IsHex(const std::string& s, std::size_t length);
std::string AsciiLower(std::string s);
bool ValidUtf8(const std::string& s);
// The weekly board's statistic, whose scores count only in their own week.
bool IsWeekly(const std::string& statistic);

// Argon2id at the given cost; throws when memory runs out.
std::string HashPassword(const std::string& password, unsigned long long opsLimit,
                         std::size_t memLimit);
bool VerifyPassword(const std::string& hash, const std::string& password);
bool NeedsRehash(const std::string& hash, unsigned long long opsLimit, std::size_t memLimit);

// The hash an unknown e-mail is checked against, so that it costs what a wrong
// password does; made once.
class DummyHash {
public:
    const std::string& Get(unsigned long long opsLimit, std::size_t memLimit);

private:
    std::mutex mutex_;
    std::string hash_;
};

// The operator's catalogue file, checked item by item.
BackendResult<std::vector<BackendCatalogItem>> ParseCatalogue(const std::string& jsonText);

// Player data within its bounds: a few pairs of short UTF-8 keys and values.
bool ValidUserData(const std::map<std::string, std::string>& data);
bool ValidFileNames(const std::vector<std::string>& names);

// One network address as a rate-limit subject: an IPv6 address by its /64
// network (what one subscriber is given), anything else as it is.
std::string OriginKey(const std::string& origin);

// Writes a recovery mail into the owner-only outbox, with a link to the page
// under `linkBase` (or the bare code without one); throws when it cannot.
// The code is wiped.
void WriteRecoveryMail(const std::filesystem::path& outbox, const std::string& to,
                       std::string code, std::int64_t nowMs, const std::string& linkBase);

}  // namespace platform::storeshared
