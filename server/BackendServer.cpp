#include "server/BackendServer.h"

#include <httplib.h>

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendProtocol.h"
#include "platform/hosted/RecoveryPage.h"

namespace server {

BackendServer::BackendServer(platform::BackendStore& store, Options options)
    : store_(store), options_(std::move(options)) {
    if (!options_.certFile.empty() || !options_.keyFile.empty()) {
        if (options_.certFile.empty() || options_.keyFile.empty())
            throw std::runtime_error("HTTPS needs both a certificate and a key");
        auto tls = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(),
                                                        options_.keyFile.c_str());
        if (!tls->is_valid()) throw std::runtime_error("the certificate or the key cannot be used");
        http_ = std::move(tls);
        tls_ = true;
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    http_->set_payload_max_length(platform::kBackendMaxBodyBytes);
    http_->set_tcp_nodelay(true);
    http_->Post(R"(/v1/([a-z_]{1,32}))", [this](const httplib::Request& req,
                                                httplib::Response& res) {
        std::string op = req.matches[1];
        std::string token;
        std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
        platform::WipeSecret(auth);
        platform::Json body = platform::Json::parse(req.body, nullptr, false);
        // The request's text may hold a password: gone once parsed.
        auto& text = const_cast<std::string&>(req.body);
        platform::WipeSecret(text);
        platform::Json answer =
            body.is_discarded() ? platform::BackendAnswerJson(platform::BackendCode::InvalidRequest,
                                                              "the body is not JSON")
                                : platform::BackendDispatch(store_, op, token, body, req.remote_addr);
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
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Serving once the thread runs its loop; requests before that wait in the backlog.
    return port_;
}

void BackendServer::Stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string BackendServer::Url() const {
    return std::string(tls_ ? "https://" : "http://") + options_.host + ":" + std::to_string(port_);
}

}  // namespace server
