/*
 * Turns untrusted text into checked, normalised or hashed values, and does the arithmetic that
 * ranks leaderboard entries. No function here touches a database: BoardMoves returns the count
 * changes for the caller to apply, and FindBoardStart reads counts through a callback. Both rest
 * on the bit layout made by BoardKey, so the key, parent and digit functions must change together.
 * ParseCatalogue reports bad input as a failed result, while HashPassword and WriteRecoveryMail
 * throw. The hashing and random calls expect libsodium to have been initialised already.
 */
#include "platform/hosted/StoreShared.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "platform/hosted/BackendStore.h"
#include "platform/serial/Json.h"

namespace platform::storeshared {

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    // sodium_bin2hex also writes a terminating NUL, so the buffer has one character more than the
    // digits; pop_back then drops it. 16 bytes give 32 digits.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), b.data(), b.size());
    out.pop_back();
    return out;
}

std::string Digest(const std::string& secret) {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// Upper-case digits are refused; RandomHex writes lower case, so its ids pass.
bool IsHex(const std::string& s, std::size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 matches no case and gets 0, which is refused below.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // string fails instead of being read past it.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        if (n == 2 && c < 0xC2) return false;  // overlong
        i += n;
    }
    return true;
}

bool IsWeekly(const std::string& statistic) { return statistic == kWeeklyBoard; }

std::string HashPassword(const std::string& password, unsigned long long opsLimit,
                         std::size_t memLimit) {
    char out[crypto_pwhash_STRBYTES];
    // The resulting string carries its own salt and cost, so VerifyPassword needs nothing else and
    // older hashes still verify after the limits change.
    if (crypto_pwhash_str(out, password.data(), password.size(), opsLimit, memLimit) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Any non-zero answer counts, so a string libsodium cannot parse (-1) is also reported as needing
// a new hash.
bool NeedsRehash(const std::string& hash, unsigned long long opsLimit, std::size_t memLimit) {
    return crypto_pwhash_str_needs_rehash(hash.c_str(), opsLimit, memLimit) != 0;
}

const std::string& DummyHash::Get(unsigned long long opsLimit, std::size_t memLimit) {
    // Held while hashing, so callers arriving together wait for one hash instead of each making
    // their own. Once set, the string never changes, which keeps the returned reference valid
    // after the lock is released. The first caller's limits stick; if hashing throws, the next
    // call tries again.
    std::lock_guard<std::mutex> lock(mutex_);
    if (hash_.empty()) hash_ = HashPassword(RandomHex(16), opsLimit, memLimit);
    return hash_;
}

// All or nothing: the first bad item fails the whole list. An absent customData is stored as an
// empty object.
BackendResult<std::vector<BackendCatalogItem>> ParseCatalogue(const std::string& jsonText) {
    using R = BackendResult<std::vector<BackendCatalogItem>>;
    std::string why;
    std::optional<Json> parsed = TryParseJson(jsonText, why);
    if (!parsed) return R::Fail(BackendCode::InvalidRequest, "the catalogue is not JSON (" + why + ")");
    const Json& list = *parsed;
    if (!list.is_array())
        return R::Fail(BackendCode::InvalidRequest, "the catalogue is not a JSON list");
    std::vector<BackendCatalogItem> items;
    for (const auto& item : list) {
        if (!item.is_object())
            return R::Fail(BackendCode::InvalidRequest, "a catalogue item is not an object");
        std::string id = JsonString(item, "itemId"), cls = JsonString(item, "itemClass");
        const Json* data = JsonMember(item, "customData");
        // Item ids follow the rule of file names: short, plain and not hidden.
        if (!BackendStore::ValidFileName(id) || cls.empty() || cls.size() > 32)
            return R::Fail(BackendCode::InvalidRequest,
                           "a catalogue item needs an itemId and an itemClass");
        Json custom = Json::object();
        if (data) {
            if (!data->is_object())
                return R::Fail(BackendCode::InvalidRequest,
                               "customData of " + id + " is not an object");
            for (auto it = data->begin(); it != data->end(); ++it) {
                if (!it.value().is_string())
                    return R::Fail(BackendCode::InvalidRequest,
                                   "customData of " + id + " holds a value that is not a string");
                custom[it.key()] = it.value();
            }
        }
        // The limit applies to the compact text in bytes, so the spacing of the operator's file
        // does not count towards it.
        std::string text = JsonCompact(custom);
        if (text.size() > 4096)
            return R::Fail(BackendCode::InvalidRequest, "customData of " + id + " is too large");
        items.push_back({id, cls, text});
    }
    return R::Success(std::move(items));
}

bool ValidUserData(const std::map<std::string, std::string>& data) {
    if (data.empty() || data.size() > BackendStore::kMaxUserDataPairs) return false;
    for (const auto& [k, v] : data)
        if (k.empty() || k.size() > BackendStore::kMaxUserDataKey ||
            v.size() > BackendStore::kMaxUserDataValue || !ValidUtf8(k) || !ValidUtf8(v))
            return false;
    return true;
}

bool ValidFileNames(const std::vector<std::string>& names) {
    if (names.empty() || names.size() > BackendStore::kMaxNamesPerRequest) return false;
    for (const auto& n : names)
        if (!BackendStore::ValidFileName(n)) return false;
    return true;
}

std::string OriginKey(const std::string& origin) {
    unsigned char v4[4], v6[16];
    if (inet_pton(AF_INET, origin.c_str(), v4) == 1)
        return "4:" + std::string(reinterpret_cast<const char*>(v4), 4);
    if (inet_pton(AF_INET6, origin.c_str(), v6) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::equal(mapped, mapped + 12, v6))
            return "4:" + std::string(reinterpret_cast<const char*>(v6 + 12), 4);
        return "6:" + std::string(reinterpret_cast<const char*>(v6), 8);
    }
    return "?:" + origin;
}

void WriteRecoveryMail(const std::filesystem::path& outbox, const std::string& to,
                       std::string code, std::int64_t nowMs, const std::string& linkBase) {
    std::error_code ec;
    // Errors here are not examined; a missing folder shows up when the open below fails.
    std::filesystem::create_directories(outbox, ec);
    std::filesystem::permissions(outbox, std::filesystem::perms::owner_all, ec);
    auto path = outbox / ("mail-" + std::to_string(nowMs) + "-" + RandomHex(4) + ".txt");
    // O_EXCL refuses a name that already exists, so no earlier mail is overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        WipeSecret(code);
        throw std::runtime_error("cannot write to the mail outbox");
    }
    std::string mail = "To: " + to + "\nSubject: Your password\n\n";
    if (!linkBase.empty())
        mail += "To choose a new password, open this page within the hour:\n\n    " + linkBase +
                "/reset?code=" + code + "\n";
    else
        mail += "To choose a new password, use this code within the hour: " + code + "\n";
    // A short write counts as a failure. The result is kept until both strings are wiped, then the
    // partial file is removed before throwing.
    bool written = ::write(fd, mail.data(), mail.size()) == static_cast<ssize_t>(mail.size());
    ::close(fd);
    WipeSecret(mail);
    WipeSecret(code);
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        throw std::runtime_error("cannot write to the mail outbox");
    }
}

// --- the leaderboards' counting tree ---------------------------------------------

namespace {
constexpr std::int64_t kLastSecond = 0xFFFFFFFFLL;

// Clamping keeps the second within 32 bits, so it can never spill into the value half of a key.
std::int64_t SecondOf(std::int64_t ms) { return std::clamp<std::int64_t>(ms / 1000, 0, kLastSecond); }
// The first millisecond counted in a second (all before 1970 count in the first).
std::int64_t FirstMsOf(std::int64_t second) { return second == 0 ? INT64_MIN : second * 1000; }
}  // namespace

// The value must fit a signed 32-bit integer; adding 2^31 makes negative values sort below
// positive ones. The second is subtracted so that an earlier one gives a greater key. Value 5 at
// 10000 ms gives 0x80000005 above and 0xFFFFFFF5 below.
std::uint64_t BoardKey(std::int64_t value, std::int64_t updatedMs) {
    auto v = static_cast<std::uint64_t>(value + 2147483648LL);
    return (v << 32) | static_cast<std::uint64_t>(kLastSecond - SecondOf(updatedMs));
}
// Level 0 is the lowest four bits and level 15 the highest. The parent is every bit above the
// digit; the top level has none, and a shift by 64 would be undefined, so it answers 0.
std::int64_t BucketParent(std::uint64_t key, int level) {
    return level + 1 >= kBucketLevels ? 0 : static_cast<std::int64_t>(key >> (4 * (level + 1)));
}
std::int64_t BucketDigit(std::uint64_t key, int level) {
    return static_cast<std::int64_t>((key >> (4 * level)) & 15);
}
// Undoes BoardKey's upper half: 0x80000005 gives 5 again.
std::int64_t KeyValue(std::uint64_t key) { return static_cast<std::int64_t>(key >> 32) - 2147483648LL; }
std::int64_t KeyFirstMs(std::uint64_t key) {
    return FirstMsOf(kLastSecond - static_cast<std::int64_t>(key & 0xFFFFFFFFULL));
}
std::int64_t FirstMsOfSecond(std::int64_t ms) { return FirstMsOf(SecondOf(ms)); }

std::vector<BucketChange> BoardMoves(const BoardPlace* from, const BoardPlace* to) {
    // Past weeks are never read again; the sweep deletes their buckets.
    if (from && to && from->week < to->week) from = nullptr;
    // The 0 for an absent place is only a filler; each use below first checks the pointer.
    std::uint64_t fromKey = from ? BoardKey(from->value, from->updatedMs) : 0;
    std::uint64_t toKey = to ? BoardKey(to->value, to->updatedMs) : 0;
    std::vector<BucketChange> out;
    for (int level = 0; level < kBucketLevels; ++level) {
        // A bucket the entry stays in keeps its count.
        if (from && to && from->week == to->week && (fromKey >> (4 * level)) == (toKey >> (4 * level)))
            continue;
        // Leaving and entering are separate changes. If only the second moves from 10 to 11, the
        // key's last digit goes from 5 to 4, so level 0 yields -1 and +1 under one parent and the
        // higher levels yield nothing.
        if (from)
            out.push_back({from->week, level, BucketParent(fromKey, level), BucketDigit(fromKey, level), -1});
        if (to) out.push_back({to->week, level, BucketParent(toKey, level), BucketDigit(toKey, level), +1});
    }
    std::sort(out.begin(), out.end(), [](const BucketChange& a, const BucketChange& b) {
        return std::tie(a.week, a.level, a.parent, a.digit) < std::tie(b.week, b.level, b.parent, b.digit);
    });
    return out;
}

BoardStart FindBoardStart(
    std::int64_t start,
    const std::function<std::vector<std::pair<std::int64_t, std::int64_t>>(int level, std::int64_t parent)>&
        buckets) {
    BoardStart at;
    at.skip = start;
    // The top of the board is where the best key would be.
    if (start == 0) {
        at.key = ~0ULL;
        return at;
    }
    // The key gathers the digits chosen so far, which is exactly the parent number of the next
    // level down. With start 20 and top buckets (9, 12) and (8, 10), the first is passed, leaving
    // skip 8, and the walk enters digit 8.
    for (int level = kBucketLevels - 1; level >= 0; --level) {
        std::int64_t inBucket = 0;
        for (const auto& [digit, n] : buckets(level, static_cast<std::int64_t>(at.key))) {
            if (at.skip < n) {
                at.key = (at.key << 4) | static_cast<std::uint64_t>(digit);
                inBucket = n;
                break;
            }
            at.skip -= n;
        }
        // No child held the position. The key is then an unfinished prefix, so callers must look
        // at past before using it.
        if (inBucket == 0) {
            at.past = true;
            return at;
        }
        // Sixteen entries or fewer are cheap to step over, so the walk stops early. Filling the
        // lower bits with ones gives the best key the bucket could hold: digit 8 at the top level
        // becomes 0x8FFFFFFFFFFFFFFF. At level 0 a bucket is a single key and cannot be split,
        // however many entries share it.
        if (inBucket <= 16 || level == 0) {
            std::uint64_t below = level == 0 ? 0 : (1ULL << (4 * level)) - 1;
            at.key = (at.key << (4 * level)) | below;
            return at;
        }
    }
    return at;
}

}  // namespace platform::storeshared
