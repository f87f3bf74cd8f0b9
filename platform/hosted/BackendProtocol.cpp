/*
 * Turns a named operation with a JSON body into a call on a BackendStoreApi, and the store's
 * result back into answer JSON. BackendDispatch looks the operation up in a fixed table; the
 * handler found there checks the fields it needs, calls the store and encodes the result. A
 * malformed body is reported by throwing BadRequest, which the dispatcher turns into an
 * InvalidRequest answer, so a new handler needs no error answers of its own. Passwords in the body
 * are wiped once the handler is done. Besides the table there are helpers for Base64, request size
 * limits and the loopback test.
 */
#include "platform/hosted/BackendProtocol.h"

#include <arpa/inet.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>

#include "platform/hosted/BackendStore.h"

namespace platform {

// The value is sent only with the Ok code, so a reader must look at the code first. An operation
// without a result still answers Ok with a value of null, while a failure has no value key. An
// empty report is left out altogether.
Json BackendAnswerJson(int code, const std::string& report, Json value) {
    Json j = Json::object();
    j["code"] = code;
    if (!report.empty()) j["report"] = report;
    if (code == BackendCode::Ok) j["value"] = std::move(value);
    return j;
}

// Looks only at the top level and only at the key "password", so a secret under another name or in
// a nested object would stay. The text is overwritten through a reference, in the JSON's own
// string; wiping a copy would leave the original in memory.
void WipeJsonSecrets(Json& body) {
    if (!body.is_object()) return;
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() == "password" && it.value().is_string())
            WipeSecret(it.value().get_ref<std::string&>());
}

std::string BackendBase64(const std::string& bytes) {
    // The length macro counts the terminating zero that sodium writes: 4 bytes need 8 characters
    // and give 9 here, cut back to 8 below. Empty input gives 1 and ends as an empty text.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating zero
    return out;
}

// Replaces whatever bytes held and leaves it empty on failure. An empty text is valid and gives no
// bytes. Spaces and line breaks are refused, since no characters to ignore are passed to sodium.
bool BackendUnbase64(const std::string& text, std::string& bytes) {
    // Room for the largest possible result, with the 3 extra bytes covering the rounding down: 8
    // characters reserve 9 bytes and decode to at most 6. The resize below cuts it to the real
    // length.
    bytes.assign(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // When sodium is given an end pointer it may report success after stopping at a character that
    // is not Base64. Comparing end with the end of the text is what refuses valid Base64 followed
    // by something else.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        bytes.clear();
        return false;
    }
    bytes.resize(length);
    return true;
}

// Limit for the whole request text, by operation; unknown operations get the small one. A new
// operation with a larger body needs its own line here.
std::size_t BackendMaxRequestBytes(const std::string& op) {
    // Names, texts and numbers: an e-mail and a password, a few statistic or
    // file names. The player-data record is the contest form's (under 2 KB).
    constexpr std::size_t kSmall = 4 * 1024;
    // Base64 makes four characters of every three bytes, so the limit is taken from the encoded
    // size of the largest save. The small allowance on top leaves room for the handle and the JSON
    // around it.
    if (op == "put")
        return sodium_base64_ENCODED_LEN(kBackendMaxSaveBytes, sodium_base64_VARIANT_ORIGINAL) +
               kSmall;
    if (op == "update_data") return 32 * 1024;
    if (op == "update_stats" || op == "get_stats") return 8 * 1024;
    return kSmall;
}

// These are the operations whose handlers read a password field. Keep the list in step with the
// table in Handlers.
bool BackendHashesPassword(const std::string& op) {
    return op == "register" || op == "login" || op == "reset_password";
}

// Judges the text alone and never looks a name up, so another name that resolves to this machine
// gives false. An IPv6 address must come without brackets: "::1" is accepted, "[::1]" is not.
bool IsLoopbackHost(const std::string& host) {
    std::string h = host;
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can have.
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
    if (h == "localhost" || h == "localhost.") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

namespace {

// Thrown by the field readers and handlers, caught in BackendDispatch. The text goes back to the
// sender in the report, so it names the field and never quotes its content.
struct BadRequest {
    std::string what;
};

// Returns a reference into body, so no second copy of a password is made here; it holds only while
// body is unchanged. The limit counts bytes, not characters, and is inclusive: with 254, a text of
// 254 bytes passes and 255 throws. An empty text passes.
const std::string& Str(const Json& body, const char* key, std::size_t maxBytes = 4096) {
    const Json* v = body.is_object() ? JsonMember(body, key) : nullptr;
    if (!v || !v->is_string()) throw BadRequest{std::string("needs the text ") + key};
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() > maxBytes) throw BadRequest{std::string(key) + " is too long"};
    return s;
}

// A number written with a fraction, even 1.0, is not an integer to the JSON library and is
// refused.
int Int(const Json& body, const char* key) {
    const Json* v = body.is_object() ? JsonMember(body, key) : nullptr;
    if (!v || !v->is_number_integer())
        throw BadRequest{std::string("needs the whole number ") + key};
    auto n = v->get<long long>();
    // Checked in the wider type before the cast, so that 2147483648 is refused instead of turning
    // into a negative int.
    if (n < INT32_MIN || n > INT32_MAX) throw BadRequest{std::string(key) + " is out of range"};
    return static_cast<int>(n);
}

// Takes at most 32 names of at most 256 bytes. An empty list, empty names and duplicates pass
// through in their order, so the store has to deal with them.
std::vector<std::string> Names(const Json& body, const char* key) {
    const Json* v = body.is_object() ? JsonMember(body, key) : nullptr;
    if (!v || !v->is_array() || v->size() > 32)
        throw BadRequest{std::string("needs the list ") + key};
    std::vector<std::string> out;
    for (const auto& n : *v) {
        if (!n.is_string() || n.get_ref<const std::string&>().size() > 256)
            throw BadRequest{"a name is not a text"};
        out.push_back(n.get<std::string>());
    }
    return out;
}

// Joins a store result to its encoder. The encoder runs only on success, so it need not cope with
// the value of a failed result.
template <class T, class Encode>
Json Answer(const BackendResult<T>& r, Encode encode) {
    if (!r.Ok()) return BackendAnswerJson(r.code, r.report);
    return BackendAnswerJson(r.code, r.report, encode(r.value));
}

Json Nothing(const BackendNone&) {
    return nullptr;
}

Json SessionJson(const BackendSession& s) {
    return Json{{"sessionToken", s.sessionToken},
                {"accountId", s.accountId},
                {"entityType", s.entityType},
                {"expiresUnix", s.expiresUnix}};
}

Json BoardJson(const BackendLeaderboard& b) {
    // Starting from an explicit array makes an empty board go out as [] and not as null. The other
    // list encoders do the same.
    Json entries = Json::array();
    for (const auto& e : b.entries)
        entries.push_back(
            {{"displayName", e.displayName}, {"position", e.position}, {"value", e.value}});
    return Json{{"statisticName", b.statisticName},
                {"startPosition", b.startPosition},
                {"entries", entries}};
}

Json StatsJson(const std::vector<BackendStatistic>& stats) {
    Json out = Json::array();
    for (const auto& s : stats) out.push_back({{"name", s.name}, {"value", s.value}});
    return out;
}

// (store, session token, body, network address of origin)
using Handler = std::function<Json(BackendStoreApi&, const std::string&, Json&, const std::string&)>;

// Built once, on the first call, and only read afterwards, so several threads may look operations
// up at the same time. In each handler the body is checked completely before the store is called,
// so a bad request changes nothing there. Session tokens are not checked here but handed to the
// store.
const std::unordered_map<std::string, Handler>& Handlers() {
    static const std::unordered_map<std::string, Handler> handlers = {
        {"register",
         [](BackendStoreApi& s, const std::string&, Json& b, const std::string& origin) {
             // The one handler that passes the origin on. If both fields are bad, either may be
             // the one reported, as C++ does not fix the order in which arguments are evaluated.
             return Answer(s.Register(Str(b, "email", 254), Str(b, "password", 128), origin),
                           Nothing);
         }},
        {"login",
         [](BackendStoreApi& s, const std::string&, Json& b, const std::string&) {
             return Answer(s.LoginWithEmail(Str(b, "email", 254), Str(b, "password", 128)),
                           SessionJson);
         }},
        {"login_token", [](BackendStoreApi& s, const std::string& t,
                           Json&, const std::string&) { return Answer(s.LoginWithToken(t), SessionJson); }},
        {"logout",
         [](BackendStoreApi& s, const std::string& t, Json&, const std::string&) { return Answer(s.LogOut(t), Nothing); }},
        {"recovery",
         [](BackendStoreApi& s, const std::string&, Json& b, const std::string&) {
             return Answer(s.SendRecoveryMail(Str(b, "email", 254)), Nothing);
         }},
        {"reset_password",
         [](BackendStoreApi& s, const std::string&, Json& b, const std::string&) {
             // Works without a session: the code from the body takes the token's place. The field
             // must stay named "password" for WipeJsonSecrets to find it.
             return Answer(s.ResetPassword(Str(b, "code", 64), Str(b, "password", 128)), Nothing);
         }},
        {"account",
         [](BackendStoreApi& s, const std::string& t, Json&, const std::string&) {
             return Answer(s.GetAccountInfo(t), [](const BackendAccountInfo& i) {
                 return Json{{"accountId", i.accountId}, {"displayName", i.displayName}};
             });
         }},
        {"display_name",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             return Answer(s.UpdateDisplayName(t, Str(b, "name", 256)),
                           [](const std::string& n) { return Json(n); });
         }},
        {"files",
         [](BackendStoreApi& s, const std::string& t, Json&, const std::string&) {
             return Answer(s.ListFiles(t), [](const std::vector<BackendFileEntry>& files) {
                 Json out = Json::array();
                 for (const auto& f : files)
                     out.push_back({{"name", f.name},
                                    {"downloadHandle", f.downloadHandle},
                                    {"size", f.size}});
                 return out;
             });
         }},
        {"download",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             // File content is arbitrary bytes, while JSON texts must be UTF-8, so it travels as
             // Base64 in both directions.
             return Answer(s.DownloadFile(t, Str(b, "handle", 256)),
                           [](const std::string& bytes) { return Json(BackendBase64(bytes)); });
         }},
        {"begin_upload",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             // An upload starts here with names; each slot in the answer pairs a name with a
             // handle. The put operation takes a handle, while finalize and abort take names
             // again.
             return Answer(
                 s.BeginUpload(t, Names(b, "names")),
                 [](const std::vector<BackendUploadSlot>& slots) {
                     Json out = Json::array();
                     for (const auto& u : slots)
                         out.push_back({{"name", u.name}, {"uploadHandle", u.uploadHandle}});
                     return out;
                 });
         }},
        {"put",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             std::string bytes;
             // The default limit of Str, 4096 bytes, would refuse larger saves, so the encoded
             // size of the largest file is passed instead. It bounds the text before any decoding
             // is done.
             if (!BackendUnbase64(
                     Str(b, "bytes", sodium_base64_ENCODED_LEN(BackendStore::kMaxFileBytes,
                                                               sodium_base64_VARIANT_ORIGINAL)),
                     bytes))
                 throw BadRequest{"bytes is not Base64"};
             return Answer(s.PutFile(t, Str(b, "handle", 256), bytes), Nothing);
         }},
        {"finalize",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             return Answer(s.FinalizeUpload(t, Names(b, "names")), Nothing);
         }},
        {"abort", [](BackendStoreApi& s, const std::string& t,
                     Json& b, const std::string&) { return Answer(s.AbortUpload(t, Names(b, "names")), Nothing); }},
        {"update_stats",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             const Json* list = b.is_object() ? JsonMember(b, "stats") : nullptr;
             if (!list || !list->is_array() || list->size() > 32)
                 throw BadRequest{"needs the list stats"};
             std::vector<BackendStatistic> stats;
             // Str and Int also refuse an entry that is not an object, so one bad entry rejects
             // the whole list before any statistic is stored.
             for (const auto& e : *list) stats.push_back({Str(e, "name", 256), Int(e, "value")});
             return Answer(s.UpdateStatistics(t, stats), Nothing);
         }},
        {"get_stats",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             return Answer(s.GetStatistics(t, Names(b, "names")), StatsJson);
         }},
        {"leaderboard",
         [](BackendStoreApi& s, const std::string&, Json& b, const std::string&) {
             // Start and max are checked only for being whole numbers; zero and negative values
             // reach the store as they are.
             return Answer(
                 s.GetLeaderboard(Str(b, "statistic", 256), Int(b, "start"), Int(b, "max")),
                 BoardJson);
         }},
        {"leaderboard_around",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             return Answer(s.GetLeaderboardAroundPlayer(t, Str(b, "statistic", 256), Int(b, "max")),
                           BoardJson);
         }},
        {"catalog",
         [](BackendStoreApi& s, const std::string&, Json&, const std::string&) {
             return Answer(s.GetCatalogItems(), [](const std::vector<BackendCatalogItem>& items) {
                 Json out = Json::array();
                 for (const auto& i : items)
                     out.push_back({{"itemId", i.itemId},
                                    {"itemClass", i.itemClass},
                                    {"customData", i.customData}});
                 return out;
             });
         }},
        {"inventory",
         [](BackendStoreApi& s, const std::string& t, Json&, const std::string&) {
             return Answer(s.GetInventory(t), [](const std::vector<BackendInventoryItem>& items) {
                 Json out = Json::array();
                 for (const auto& i : items)
                     out.push_back({{"itemId", i.itemId},
                                    {"instanceId", i.instanceId},
                                    {"itemClass", i.itemClass},
                                    {"remainingUses", i.remainingUses}});
                 return out;
             });
         }},
        {"consume",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             // The count is passed on unchecked beyond its type, and the answer's value is a bare
             // number, not an object.
             return Answer(s.ConsumeItem(t, Str(b, "instanceId", 256), Int(b, "count")),
                           [](int n) { return Json(n); });
         }},
        {"update_data",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             const Json* data = b.is_object() ? JsonMember(b, "data") : nullptr;
             if (!data || !data->is_object() || data->size() > 32)
                 throw BadRequest{"needs the object data"};
             std::map<std::string, std::string> pairs;
             for (auto it = data->begin(); it != data->end(); ++it) {
                 // Numbers, booleans and null are refused, not converted; null therefore cannot be
                 // sent as a way to remove a key.
                 if (!it.value().is_string()) throw BadRequest{"player data values are texts"};
                 pairs[it.key()] = it.value().get<std::string>();
             }
             return Answer(s.UpdateUserData(t, pairs), Nothing);
         }},
        {"get_data",
         [](BackendStoreApi& s, const std::string& t, Json& b, const std::string&) {
             return Answer(s.GetUserData(t, Names(b, "keys")),
                           [](const std::map<std::string, std::string>& m) {
                               // An explicit object, so that a result without entries is {} and
                               // not null.
                               Json out = Json::object();
                               for (const auto& [k, v] : m) out[k] = v;
                               return out;
                           });
         }},
        {"time",
         [](BackendStoreApi& s, const std::string&, Json&, const std::string&) {
             return Answer(s.GetTime(), [](std::int64_t ms) { return Json(ms); });
         }},
    };
    return handlers;
}

}  // namespace

// Answers unknown operations and malformed bodies with InvalidRequest instead of throwing. The
// body is changed: its password is gone afterwards, so a caller cannot send the same body again.
Json BackendDispatch(BackendStoreApi& store, const std::string& op, const std::string& token,
                     Json& body, const std::string& origin) {
    Json answer;
    auto it = Handlers().find(op);
    if (it == Handlers().end()) {
        answer = BackendAnswerJson(BackendCode::InvalidRequest, "unknown operation");
    } else {
        try {
            answer = it->second(store, token, body, origin);
        } catch (const BadRequest& bad) {
            answer = BackendAnswerJson(BackendCode::InvalidRequest, "bad request: " + bad.what);
        } catch (const Json::exception&) {
            // Catches the JSON library's own errors. Their text is not passed on; the sender gets
            // only the general report.
            answer = BackendAnswerJson(BackendCode::InvalidRequest, "bad request");
        }
    }
    // Must come after the handler, because Str hands out references into this body. It stands
    // outside the branches so that unknown operations and bad requests are wiped too.
    WipeJsonSecrets(body);
    return answer;
}

}  // namespace platform
