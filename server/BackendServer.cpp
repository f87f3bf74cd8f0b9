#include "server/BackendServer.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendProtocol.h"
#include "platform/hosted/RecoveryPage.h"

namespace server {

namespace {

// What a request to a path may carry: an operation's own limit, and for any
// other path (pages) a small form.
std::size_t BodyLimit(const std::string& path) {
    if (path.rfind("/v1/", 0) == 0) return platform::BackendMaxRequestBytes(path.substr(4));
    return platform::BackendMaxRequestBytes("");
}

void Refuse(httplib::Response& res, int status, const std::string& report) {
    res.status = status;
    res.set_content(platform::JsonCompact(
                        platform::BackendAnswerJson(platform::BackendCode::InvalidRequest, report)),
                    "application/json");
    // The body was not read: the connection cannot carry another request.
    CloseAfterThisAnswer();
}

}  // namespace

BackendServer::BackendServer(platform::BackendStoreApi& store, Options options)
    : store_(store),
      options_(std::move(options)),
      hashes_(options_.hashSlots, options_.hashWaiting, options_.hashWaitSeconds) {
    if (options_.certFile.empty() && options_.keyFile.empty() &&
        !platform::IsLoopbackHost(options_.host))
        throw std::runtime_error("to listen on " + options_.host +
                                 ", which is not this machine's loopback, give a certificate "
                                 "(--cert FILE --key FILE): without one, passwords, sessions "
                                 "and saves would cross the network in clear");
    http_ = MakeGuardedHttp(options_.limits, options_.certFile, options_.keyFile);
    tls_ = !options_.certFile.empty();
    http_->set_payload_max_length(platform::BackendMaxRequestBytes("put"));
    http_->set_tcp_nodelay(true);
    // Before a body is read: over its operation's limit, or of a length not
    // given, it is refused unread.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header("Transfer-Encoding")) {
            Refuse(res, 411, "the request needs a Content-Length");
        } else if (req.get_header_value<std::uint64_t>("Content-Length") > BodyLimit(req.path)) {
            Refuse(res, 413, "the request is over " + std::to_string(BodyLimit(req.path)) +
                                 " bytes");
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        if (options_.logRequests)
            platform::Log::Message("zunquenzo-server: refused a request ({0})", res.status);
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->Post(R"(/v1/([a-z_]{1,32}))", [this](const httplib::Request& req,
                                                httplib::Response& res) {
        std::string op = req.matches[1];
        std::string token;
        std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
        platform::WipeSecret(auth);
        std::string why;
        std::optional<platform::Json> body = platform::TryParseJson(
            req.body, why, {BodyLimit(req.path), platform::kBackendMaxRequestValues});
        // The request's text may hold a password: gone once parsed.
        auto& text = const_cast<std::string&>(req.body);
        platform::WipeSecret(text);
        platform::Json answer;
        if (!body) {
            answer = platform::BackendAnswerJson(platform::BackendCode::InvalidRequest,
                                                 "the body is not JSON (" + why + ")");
        } else if (platform::BackendHashesPassword(op)) {
            HashGate::Turn turn(hashes_);
            if (turn.Held()) {
                answer = platform::BackendDispatch(store_, op, token, *body, req.remote_addr);
            } else {
                platform::WipeJsonSecrets(*body);
                answer = platform::BackendAnswerJson(
                    platform::BackendCode::Busy,
                    "the server is busy checking passwords; try again in a moment");
                res.set_header("Retry-After", "5");
            }
        } else {
            answer = platform::BackendDispatch(store_, op, token, *body, req.remote_addr);
        }
        platform::WipeSecret(token);
        int code = answer["code"].get<int>();
        if (options_.logRequests) platform::Log::Message("zunquenzo-server: {0} -> {1}", op, code);
        res.set_content(platform::JsonCompact(answer), "application/json");
    });
    // The page a recovery mail links to.
    auto page = [](httplib::Response& res, const platform::RecoveryPageAnswer& a) {
        res.status = a.status;
        for (const auto& [name, value] : a.headers) res.set_header(name, value);
        res.set_content(a.html, "text/html; charset=utf-8");
    };
    http_->Get("/reset", [this, page](const httplib::Request& req, httplib::Response& res) {
        page(res, platform::RecoveryPageForm(store_, req.get_param_value("code")));
    });
    http_->Post("/reset", [this, page](const httplib::Request& req, httplib::Response& res) {
        // A new password is hashed: it waits its turn like a log-in.
        HashGate::Turn turn(hashes_);
        if (!turn.Held()) {
            platform::WipeSecret(const_cast<std::string&>(req.body));
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("The server is busy; try again in a moment.", "text/plain; charset=utf-8");
            return;
        }
        page(res, platform::RecoveryPageSubmit(store_, const_cast<std::string&>(req.body)));
    });
}

BackendServer::~BackendServer() {
    Stop();
}

int BackendServer::Start() {
    if (options_.port == 0)
        port_ = http_->bind_to_any_port(options_.host.c_str());
    else
        port_ = http_->bind_to_port(options_.host.c_str(), options_.port) ? options_.port : -1;
    if (port_ < 0) return -1;
    ListenDeep(*http_);
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Serving once the thread runs its loop; requests before that wait in the backlog.
    return port_;
}

void BackendServer::Stop() {
    // Must come before the join, which waits for listen_after_bind to return.
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string BackendServer::Url() const {
    const std::string host =
        options_.host.find(':') == std::string::npos ? options_.host : "[" + options_.host + "]";
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

}  // namespace server
