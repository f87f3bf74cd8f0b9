/*
 * Turns typed back-end calls into named JSON operations and their answers back into typed results
 * for callbacks. The public methods pass an operation name, a body and a decoder to Send, which
 * adds the session token and makes the call either at once or on one worker thread, as the
 * transport asks. Answers share one envelope of code, report and value, and go through answers_,
 * which holds the callbacks. Log-ins fill the shared token_ that session calls need, so they must
 * be answered first. Two transports serve the same operations: an embedded store called in the
 * process, and an HTTP client whose address is checked before it is built.
 */
#include "platform/hosted/BackendClient.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendProtocol.h"
#include "platform/store/Files.h"

namespace platform {

// --- the worker thread -----------------------------------------------------------

struct BackendClient::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    // Declared last, so the mutex, the condition, the queue and the flag exist before the thread
    // starts running Loop on them.
    std::thread thread;

    Worker() : thread([this] { Loop(); }) {}
    // Jobs still waiting are dropped without being run. A job that has already begun runs to its
    // end, and join waits for it, so destruction can last as long as one transport call.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        thread.join();
    }
    void Push(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken thread does not at once block on the
        // mutex.
        wake.notify_one();
    }
    // One thread takes jobs from the front, so they run one at a time in the order they were
    // pushed.
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The condition is tested before sleeping and again after each wake-up, so a job
                // pushed before the wait began is not missed and a spurious wake-up does no harm.
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Tested before the queue is touched: after the destructor has cleared it, front()
                // would have nothing to return.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Run with the mutex released, so Push from another thread is not held up while a slow
            // call is under way.
            job();
        }
    }
};

BackendClient::BackendClient(std::unique_ptr<BackendTransport> transport, double timeoutSeconds)
    : answers_(timeoutSeconds),
      transport_(std::move(transport)),
      worker_(std::make_unique<Worker>()) {}

BackendClient::~BackendClient() {
    // The worker goes first: its jobs use transport_ through this, and joining the thread here
    // ensures none is running when the members are destroyed.
    worker_.reset();
    WipeSecret(*token_);
}

namespace {

// Unpacks the envelope. A code other than Ok becomes a failure with the answer's report; Ok hands
// the value to the decoder. A missing value is decoded as JSON null, which suits calls that return
// nothing. A decoder reports a bad shape by throwing: a missing field, a wrong type or its own
// exception all become InternalError, so no exception from decoding reaches the caller or ends the
// worker thread.
template <class T, class Decode>
BackendResult<T> DecodeAnswer(const Json& answer, Decode decode) {
    if (!answer.is_object() || !answer.contains("code") || !answer["code"].is_number_integer())
        return BackendResult<T>::Fail(BackendCode::InternalError,
                                      "malformed answer from the back end");
    int code = answer["code"].get<int>();
    if (code != BackendCode::Ok) return BackendResult<T>::Fail(code, JsonString(answer, "report"));
    try {
        return BackendResult<T>::Success(
            decode(answer.contains("value") ? answer["value"] : Json()));
    } catch (const std::exception&) {
        return BackendResult<T>::Fail(BackendCode::InternalError,
                                      "malformed answer from the back end");
    }
}

// Ignores its argument, so for calls without a result the code alone decides success.
BackendNone NoValue(const Json&) {
    return {};
}

// The token and the account id are required, and at() throws without them. The entity type keeps
// the struct's default when absent, and the expiry becomes 0.
BackendSession SessionOf(const Json& v) {
    BackendSession s;
    s.sessionToken = v.at("sessionToken").get<std::string>();
    s.accountId = v.at("accountId").get<std::string>();
    s.entityType = v.value("entityType", s.entityType);
    s.expiresUnix = v.value("expiresUnix", std::int64_t{0});
    return s;
}

// Entries keep the order of the answer. One entry with a missing or mistyped field makes the whole
// board fail rather than arrive with a gap.
BackendLeaderboard BoardOf(const Json& v) {
    BackendLeaderboard b;
    b.statisticName = v.at("statisticName").get<std::string>();
    b.startPosition = v.at("startPosition").get<int>();
    for (const auto& e : v.at("entries"))
        b.entries.push_back({e.at("displayName").get<std::string>(), e.at("position").get<int>(),
                             e.at("value").get<int>()});
    return b;
}

Json NameList(const std::vector<std::string>& names) {
    // Starts as an array, so an empty list is sent as [] and not as null.
    Json a = Json::array();
    for (const auto& n : names) a.push_back(n);
    return a;
}

}  // namespace

// The common path of the public calls. With Session::Needed the stored token is used and the token
// argument is overwritten; with Session::None the argument goes out as given, empty for anonymous
// calls.
template <class T, class Decode>
void BackendClient::Send(const char* op, Json body, Session session, BackendCallback<T> done,
                         Decode decode, std::string token) {
    // The callback is registered before anything can fail, so the "not logged in" result below
    // takes the same route as a real answer instead of calling done directly.
    auto complete = answers_.Expect<T>(std::move(done));
    if (session == Session::Needed) {
        if (token_->empty()) {
            complete(BackendResult<T>::Fail(BackendCode::NotLoggedIn, "not logged in"));
            return;
        }
        // A copy taken now: a log-out or a new log-in while the job waits does not change the
        // token this request carries, and the worker never reads token_ itself.
        token = *token_;
    }
    std::string name = op;
    // Such a transport is called right here, and the caller waits for it. A null answer is not
    // passed on from here, whereas on the worker path below null would be decoded as a malformed
    // answer.
    if (transport_->OnMainThread()) {
        Json answer = transport_->Call(name, token, body);
        // Wiped as soon as the call returns, since the body may hold a password and neither it nor
        // the token is needed to decode the answer.
        WipeJsonSecrets(body);
        WipeSecret(token);
        if (!answer.is_null())
            complete(DecodeAnswer<T>(answer, decode));  // delivered in a later frame
        return;
    }
    // The job owns its copies of the name, token and body, because this function returns before it
    // runs. It is mutable so that the transport can take the body by reference and both secrets
    // can be wiped afterwards. Capturing this is sound because the destructor joins the worker
    // before the transport goes.
    worker_->Push([this, name, token, body = std::move(body), complete, decode]() mutable {
        Json answer = transport_->Call(name, token, body);
        WipeJsonSecrets(body);
        WipeSecret(token);
        complete(DecodeAnswer<T>(answer, decode));
    });
}

// Wraps a log-in callback so that a successful answer also stores the session token. The token is
// written before done runs, so done can at once make calls that need a session. A failed log-in
// leaves the token of an earlier session in place.
BackendCallback<BackendSession> BackendClient::KeepSession(BackendCallback<BackendSession> done) {
    // Held weakly: if the callback outlives the client, lock() gives null and nothing is written.
    std::weak_ptr<std::string> slot = token_;
    return [slot, done](const BackendResult<BackendSession>& r) {
        if (r.Ok())
            if (auto t = slot.lock()) *t = r.value.sessionToken;
        if (done) done(r);
    };
}

void BackendClient::RegisterWithEmail(std::string email, std::string password,
                                      BackendCallback<BackendNone> done) {
    Json body{{"email", email}, {"password", password}};
    // The body has its own copy by now, which Send wipes after the call.
    WipeSecret(password);
    Send<BackendNone>("register", std::move(body), Session::None, std::move(done), NoValue);
}

void BackendClient::LoginWithEmail(std::string email, std::string password,
                                   BackendCallback<BackendSession> done) {
    Json body{{"email", email}, {"password", password}};
    WipeSecret(password);
    Send<BackendSession>("login", std::move(body), Session::None, KeepSession(std::move(done)),
                         SessionOf);
}

// The given token travels as Send's argument with Session::None, so no session need exist yet. On
// success the token in the answer is the one kept, not the one passed in.
void BackendClient::LoginWithToken(std::string token, BackendCallback<BackendSession> done) {
    Send<BackendSession>("login_token", Json::object(), Session::None, KeepSession(std::move(done)),
                         SessionOf, std::move(token));
}

// The stored token is copied out and wiped before the request goes, so the local log-out does not
// wait for the answer and holds even if the request fails.
void BackendClient::LogOut(BackendCallback<BackendNone> done) {
    std::string token = *token_;
    WipeSecret(*token_);
    if (token.empty()) {
        // With no token stored, Session::Needed makes Send deliver NotLoggedIn without calling the
        // transport.
        Send<BackendNone>("logout", Json::object(), Session::Needed, std::move(done), NoValue);
        return;
    }
    // Session::None, because the stored token is already wiped: Send must use the copy handed to
    // it.
    Send<BackendNone>("logout", Json::object(), Session::None, std::move(done), NoValue,
                      std::move(token));
}

void BackendClient::SendRecoveryMail(std::string email, BackendCallback<BackendNone> done) {
    Send<BackendNone>("recovery", Json{{"email", email}}, Session::None, std::move(done), NoValue);
}

void BackendClient::GetAccountInfo(BackendCallback<BackendAccountInfo> done) {
    Send<BackendAccountInfo>("account", Json::object(), Session::Needed, std::move(done),
                             [](const Json& v) {
                                 return BackendAccountInfo{v.at("accountId").get<std::string>(),
                                                           v.at("displayName").get<std::string>()};
                             });
}

void BackendClient::UpdateDisplayName(std::string name, BackendCallback<std::string> done) {
    Send<std::string>("display_name", Json{{"name", name}}, Session::Needed, std::move(done),
                      [](const Json& v) { return v.get<std::string>(); });
}

// Iterating over JSON null yields nothing, so an Ok answer without a value gives an empty list
// here, not a failure. The other list decoders behave the same way.
void BackendClient::ListFiles(BackendCallback<std::vector<BackendFileEntry>> done) {
    Send<std::vector<BackendFileEntry>>(
        "files", Json::object(), Session::Needed, std::move(done), [](const Json& v) {
            std::vector<BackendFileEntry> out;
            for (const auto& f : v)
                out.push_back({f.at("name").get<std::string>(),
                               f.at("downloadHandle").get<std::string>(),
                               f.at("size").get<std::int64_t>()});
            return out;
        });
}

void BackendClient::DownloadFile(std::string handle, BackendCallback<std::string> done) {
    Send<std::string>("download", Json{{"handle", handle}}, Session::Needed, std::move(done),
                      [](const Json& v) {
                          std::string bytes;
                          // File contents travel as Base64 because JSON strings cannot hold
                          // arbitrary bytes. The exception is caught in DecodeAnswer, so the
                          // caller sees InternalError and not damaged bytes.
                          if (!BackendUnbase64(v.get<std::string>(), bytes))
                              throw std::runtime_error("not Base64");
                          return bytes;
                      });
}

// Opens an upload: names go in, and slots pairing each name with an upload handle come back.
// PutFile then sends contents by handle, while FinalizeUpload and AbortUpload refer to the files
// by name again.
void BackendClient::BeginUpload(std::vector<std::string> names,
                                BackendCallback<std::vector<BackendUploadSlot>> done) {
    Send<std::vector<BackendUploadSlot>>(
        "begin_upload", Json{{"names", NameList(names)}}, Session::Needed, std::move(done),
        [](const Json& v) {
            std::vector<BackendUploadSlot> out;
            for (const auto& u : v)
                out.push_back(
                    {u.at("name").get<std::string>(), u.at("uploadHandle").get<std::string>()});
            return out;
        });
}

void BackendClient::PutFile(std::string handle, std::string bytes,
                            BackendCallback<BackendNone> done) {
    Send<BackendNone>("put", Json{{"handle", handle}, {"bytes", BackendBase64(bytes)}},
                      Session::Needed, std::move(done), NoValue);
}

void BackendClient::FinalizeUpload(std::vector<std::string> names,
                                   BackendCallback<BackendNone> done) {
    Send<BackendNone>("finalize", Json{{"names", NameList(names)}}, Session::Needed,
                      std::move(done), NoValue);
}

void BackendClient::AbortUpload(std::vector<std::string> names, BackendCallback<BackendNone> done) {
    Send<BackendNone>("abort", Json{{"names", NameList(names)}}, Session::Needed, std::move(done),
                      NoValue);
}

void BackendClient::UpdateStatistics(std::vector<BackendStatistic> stats,
                                     BackendCallback<BackendNone> done) {
    Json list = Json::array();
    // As list is an array, the nested braces append one object with the fields name and value, not
    // a pair of arrays.
    for (const auto& s : stats) list.push_back({{"name", s.name}, {"value", s.value}});
    Send<BackendNone>("update_stats", Json{{"stats", list}}, Session::Needed, std::move(done),
                      NoValue);
}

void BackendClient::GetStatistics(std::vector<std::string> names,
                                  BackendCallback<std::vector<BackendStatistic>> done) {
    Send<std::vector<BackendStatistic>>(
        "get_stats", Json{{"names", NameList(names)}}, Session::Needed, std::move(done),
        [](const Json& v) {
            std::vector<BackendStatistic> out;
            for (const auto& s : v)
                out.push_back({s.at("name").get<std::string>(), s.at("value").get<int>()});
            return out;
        });
}

// Needs no session, so a board can be read before log-in. The variant around the player does need
// one, as the token is all that tells the service who the player is.
void BackendClient::GetLeaderboard(std::string statistic, int startPosition, int maxCount,
                                   BackendCallback<BackendLeaderboard> done) {
    Send<BackendLeaderboard>(
        "leaderboard", Json{{"statistic", statistic}, {"start", startPosition}, {"max", maxCount}},
        Session::None, std::move(done), BoardOf);
}

void BackendClient::GetLeaderboardAroundPlayer(std::string statistic, int maxCount,
                                               BackendCallback<BackendLeaderboard> done) {
    Send<BackendLeaderboard>("leaderboard_around",
                             Json{{"statistic", statistic}, {"max", maxCount}}, Session::Needed,
                             std::move(done), BoardOf);
}

void BackendClient::GetCatalogItems(BackendCallback<std::vector<BackendCatalogItem>> done) {
    Send<std::vector<BackendCatalogItem>>(
        "catalog", Json::object(), Session::None, std::move(done), [](const Json& v) {
            std::vector<BackendCatalogItem> out;
            for (const auto& i : v)
                out.push_back({i.at("itemId").get<std::string>(),
                               i.at("itemClass").get<std::string>(),
                               i.at("customData").get<std::string>()});
            return out;
        });
}

void BackendClient::GetInventory(BackendCallback<std::vector<BackendInventoryItem>> done) {
    Send<std::vector<BackendInventoryItem>>(
        "inventory", Json::object(), Session::Needed, std::move(done), [](const Json& v) {
            std::vector<BackendInventoryItem> out;
            for (const auto& i : v)
                out.push_back(
                    {i.at("itemId").get<std::string>(), i.at("instanceId").get<std::string>(),
                     i.at("itemClass").get<std::string>(), i.at("remainingUses").get<int>()});
            return out;
        });
}

void BackendClient::ConsumeItem(std::string instanceId, int count, BackendCallback<int> done) {
    Send<int>("consume", Json{{"instanceId", instanceId}, {"count", count}}, Session::Needed,
              std::move(done), [](const Json& v) { return v.get<int>(); });
}

void BackendClient::UpdateUserData(std::map<std::string, std::string> data,
                                   BackendCallback<BackendNone> done) {
    // Starts as an object, so an empty map is sent as {} and not as null.
    Json object = Json::object();
    for (const auto& [k, v] : data) object[k] = v;
    Send<BackendNone>("update_data", Json{{"data", object}}, Session::Needed, std::move(done),
                      NoValue);
}

void BackendClient::GetUserData(std::vector<std::string> keys,
                                BackendCallback<std::map<std::string, std::string>> done) {
    Send<std::map<std::string, std::string>>("get_data", Json{{"keys", NameList(keys)}},
                                             Session::Needed, std::move(done), [](const Json& v) {
                                                 std::map<std::string, std::string> out;
                                                 // Walks the object by iterator because the keys are
                                                 // data here. A value that is not a string throws and
                                                 // fails the whole call.
                                                 for (auto it = v.begin(); it != v.end(); ++it)
                                                     out[it.key()] = it.value().get<std::string>();
                                                 return out;
                                             });
}

void BackendClient::GetTime(BackendCallback<std::int64_t> done) {
    Send<std::int64_t>("time", Json::object(), Session::None, std::move(done),
                       [](const Json& v) { return v.get<std::int64_t>(); });
}

// --- the embedded service -----------------------------------------------------------

namespace {
// Answers operations in the process from its own store, with the same names, tokens and bodies as
// the HTTP transport sends, so BackendClient needs no special case. The store is public so that
// LocalBackendService can hand it out.
class StoreTransport : public BackendTransport {
public:
    explicit StoreTransport(BackendStore::Options options) : store(std::move(options)) {}
    Json Call(const std::string& op, const std::string& token, Json& body) override {
        return BackendDispatch(store, op, token, body);
    }
    BackendStore store;
};
}  // namespace

namespace {
// The embedded database is one of the game's files: a link or a special file in
// its place (or in its journal's) moves aside before SQLite opens it, so the game
// never uses a database outside its folder.
BackendStore::Options EmbeddedOptions() {
    std::filesystem::path database = DataFolder::Root() / LocalBackendService::kDatabaseFile;
    // The empty suffix stands for the database itself; the others are the side files SQLite keeps
    // next to it. The suffix is joined with +=, which extends the file name, where / would start a
    // new path component.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path file = database;
        file += suffix;
        if (std::optional<std::filesystem::path> aside = Files::KeepAsideUnlessFile(file))
            Log::Warning("{0} was a link or a special file; kept aside as {1}", file.filename().string(),
                         aside->filename().string());
    }
    auto o = BackendStore::Defaults(database);
    // Its clock is the computer's, which the player sets: at least it never
    // answers a time before one it has already answered.
    o.clockNeverBack = true;
    // The boards of the game it runs in; without its content, any name of their forms.
    std::string why;
    if (auto boards = BackendStore::BoardsOfContent(Files::ContentFolder(), why)) o.boards = *boards;
    return o;
}
}  // namespace

LocalBackendService::LocalBackendService() : LocalBackendService(EmbeddedOptions()) {}

LocalBackendService::LocalBackendService(BackendStore::Options options, double timeoutSeconds)
    : BackendClient(std::make_unique<StoreTransport>(std::move(options)), timeoutSeconds) {}

BackendStore& LocalBackendService::Store() {
    // The cast holds because the constructors of this class pass a StoreTransport to the base.
    return static_cast<StoreTransport&>(transport()).store;
}

// --- the client of zunquenzo-server ---------------------------------------------------

namespace {
std::string WithoutSlash(std::string url) {
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// Sends each operation as a POST and turns whatever happens, including a lost connection or an
// unreadable reply, into an answer in the common envelope.
class HttpTransport : public BackendTransport {
public:
    explicit HttpTransport(const HttpBackendService::Options& o)
        : client_(WithoutSlash(o.url)), timeout_(std::max(1.0, o.timeoutSeconds - 1)) {
        // One second less than the client's own time-out, but at least one, so that for longer
        // time-outs a transport error can still be reported in time. With 10 the limit is 9 and
        // connecting gets 5; with 3 it is 2 for both. The cast drops fractions: 9.7 gives 8 here,
        // while timeout_ keeps 8.7.
        auto seconds = static_cast<time_t>(std::max(1.0, o.timeoutSeconds - 1));
        client_.set_connection_timeout(std::min<time_t>(5, seconds), 0);
        client_.set_read_timeout(seconds, 0);
        client_.set_write_timeout(seconds, 0);
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        // A prefix test: rfind from position 0 can match only at the start. The CA file lets a
        // server be accepted whose certificate is signed by an authority outside the system's
        // list.
        if (o.url.rfind("https://", 0) == 0) {
            client_.enable_server_certificate_verification(true);
            if (!o.caFile.empty()) client_.set_ca_cert_path(o.caFile.c_str());
        }
    }
    Json Call(const std::string& op, const std::string& token, Json& body) override {
        httplib::Request req;
        req.method = "POST";
        req.path = "/v1/" + op;
        // Anonymous calls carry no Authorization header at all, rather than one with an empty
        // token.
        if (!token.empty()) req.headers.emplace("Authorization", "Bearer " + token);
        req.headers.emplace("Content-Type", "application/json");
        req.body = JsonCompact(body);
        // The answer is read up to its cap and within the time-out, whatever
        // the other end sends.
        std::string text;
        bool tooLarge = false;
        const auto deadline = std::chrono::steady_clock::now() + timeout_;
        // Returning false makes the library abandon the request. The size is tested before
        // appending, so text never grows past the cap. The deadline covers the answer as a whole:
        // the read time-out applies to each wait for data, so a slow trickle of small pieces would
        // never trip it.
        req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
            if (text.size() + n > kBackendMaxAnswerBytes) {
                tooLarge = true;
                return false;
            }
            text.append(data, n);
            return std::chrono::steady_clock::now() < deadline;
        };
        auto res = client_.send(req);
        // The serialised body and the header values are further copies of the password and token,
        // separate from those Send wipes, so they are cleared here, whether or not the request
        // succeeded.
        WipeSecret(req.body);
        for (auto& h : req.headers) WipeSecret(h.second);
        Json answer;
        // Tested before res: the receiver's refusal also leaves res without a response, and an
        // oversized answer would otherwise be reported as an unreachable server.
        if (tooLarge) {
            answer = BackendAnswerJson(BackendCode::InternalError,
                                       "the back end's answer is over " +
                                           std::to_string(kBackendMaxAnswerBytes) + " bytes");
        } else if (!res) {
            // Also reached when the receiver stopped at the deadline, so a transfer that is too
            // slow counts as a Timeout too.
            answer = BackendAnswerJson(
                BackendCode::Timeout,
                "the back end cannot be reached (" + httplib::to_string(res.error()) + ")");
        } else if (res->status == 200) {
            // With status 200 the envelope's own code tells success from failure, so it is passed
            // on as parsed. The parser is limited in bytes and in number of values.
            std::string why;
            std::optional<Json> parsed =
                TryParseJson(text, why, {kBackendMaxAnswerBytes, kBackendMaxAnswerValues});
            answer = parsed ? std::move(*parsed)
                            : BackendAnswerJson(BackendCode::InternalError,
                                                "malformed answer from the back end (" + why + ")");
        } else {
            // For other statuses the body is ignored: 503 becomes Busy, and for example 404 or 500
            // becomes InvalidRequest.
            answer = BackendAnswerJson(res->status == 503 ? BackendCode::Busy
                                                          : BackendCode::InvalidRequest,
                                       "the back end answered HTTP " + std::to_string(res->status));
        }
        WipeSecret(text);  // a log-in's answer holds the session token
        return answer;
    }

private:
    // Kept between calls, so that with keep-alive on a connection can be reused.
    httplib::Client client_;
    std::chrono::duration<double> timeout_;
};
}  // namespace

// Returns an empty string for an acceptable address, else the message to show. The port is
// optional, but a path is refused.
std::string HttpBackendService::UrlProblem(const std::string& url) {
    const std::string form = "--backend takes http://HOST:PORT or https://HOST:PORT";
    bool tls = url.rfind("https://", 0) == 0;
    if (!tls && url.rfind("http://", 0) != 0) return form;
    std::string rest = url.substr(tls ? 8 : 7);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find('/') != std::string::npos) return form;
    std::string host = rest, port;
    if (rest[0] == '[') {  // an IPv6 address
        std::size_t close = rest.find(']');
        // Refuses a bracket that is never closed and empty brackets, where the closing one is at
        // index 1.
        if (close == std::string::npos || close == 1) return form;
        // The brackets are dropped for the loopback test: "[::1]:8080" gives host "::1" and port
        // "8080".
        host = rest.substr(1, close - 1);
        std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return form;
            port = after.substr(1);
            if (port.empty()) return form;
        }
    } else if (std::size_t colon = rest.rfind(':'); colon != std::string::npos) {
        // "localhost:8080" splits into "localhost" and "8080". With no colon, host stays the whole
        // text and port stays empty.
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.empty() || port.empty()) return form;
    }
    if (!port.empty()) {
        // At most five digits reach stoi, so the value is at most 99999 and cannot overflow; the
        // range test then refuses 0 and, say, 65536.
        if (port.size() > 5) return form;
        for (char c : port)
            if (c < '0' || c > '9') return form;
        int p = std::stoi(port);
        if (p < 1 || p > 65535) return form;
    }
    if (!tls && !IsLoopbackHost(host))
        return "plain http:// is only for a server on this machine (localhost, 127.x.x.x or "
               "[::1]): to " + host +
               " the password, the session and the cloud save would cross the network "
               "unencrypted; use https://" + rest;
    return "";
}

bool HttpBackendService::ValidUrl(const std::string& url) {
    return UrlProblem(url).empty();
}

namespace {
// Called while the base class's arguments are being built, so a bad address throws
// std::invalid_argument before an HttpTransport or a worker thread exists.
const HttpBackendService::Options& Checked(const HttpBackendService::Options& o) {
    std::string problem = HttpBackendService::UrlProblem(o.url);
    if (!problem.empty()) throw std::invalid_argument(problem);
    return o;
}
}  // namespace

HttpBackendService::HttpBackendService(Options options)
    : BackendClient(std::make_unique<HttpTransport>(Checked(options)), options.timeoutSeconds) {}

}  // namespace platform
