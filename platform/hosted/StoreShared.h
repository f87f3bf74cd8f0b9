#pragma once
// What every back-end store shares, whichever database it writes: the secrets'
// hashing (Argon2id for passwords, BLAKE2b for tokens and codes), the random
// ids, the catalogue's reading, the recovery mail's writing and the
// leaderboards' counting tree.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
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
inline constexpr const char* kWeeklyBoard = "online_normal";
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

// --- the leaderboards' counting tree ---------------------------------------------
//
// A board's order is value (higher first), then the time it was written
// (earlier first), then the account. Beside its rows each board keeps how many
// entries fall in each bucket of a 16-way tree over one 64-bit key per entry:
// the value and the second of writing (16 levels of 4 bits), a bucket being
// (board, week, level, parent, digit). An entry's rank is the sum of at most 15
// buckets per level, and the entry at a position is found by walking down the
// levels to a bucket of a few, so neither costs in proportion to the rank; only
// the entries of one value written within one second are counted one by one.

constexpr int kBucketLevels = 16;

// Where an entry stands on a board.
struct BoardPlace {
    std::int64_t week, value, updatedMs;
};

// Greater for a better place.
std::uint64_t BoardKey(std::int64_t value, std::int64_t updatedMs);
std::int64_t BucketParent(std::uint64_t key, int level);
std::int64_t BucketDigit(std::uint64_t key, int level);
// The value a key stands for, and the first millisecond of its second.
std::int64_t KeyValue(std::uint64_t key);
std::int64_t KeyFirstMs(std::uint64_t key);
// The first millisecond of the second `ms` falls in, as a key counts it.
std::int64_t FirstMsOfSecond(std::int64_t ms);

struct BucketChange {
    std::int64_t week;
    int level;
    std::int64_t parent, digit;
    int delta;
};
// The buckets an entry moving between two places changes (none: a new entry,
// or one leaving), ordered by (week, level, parent, digit): writers that take
// the buckets' locks in one order never wait on each other in a circle. An
// entry leaving a past week leaves that week's buckets to the sweep.
std::vector<BucketChange> BoardMoves(const BoardPlace* from, const BoardPlace* to);

// Down the tree to a bucket of a few entries that holds the one at `start`:
// its best key, and how many of its entries come before that one. `buckets`
// gives one bucket's children as (digit, count), best first.
struct BoardStart {
    std::uint64_t key = 0;
    std::int64_t skip = 0;
    bool past = false;  // past the board's end
};
BoardStart FindBoardStart(
    std::int64_t start,
    const std::function<std::vector<std::pair<std::int64_t, std::int64_t>>(int level, std::int64_t parent)>&
        buckets);

}  // namespace platform::storeshared
