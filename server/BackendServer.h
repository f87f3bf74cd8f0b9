#pragma once
// The back end's service code behind HTTP (or HTTPS when given a certificate
// and key): POST /v1/OPERATION with a JSON body, the session token in the
// Authorization header, the answer as JSON. Used by zunquenzo-server and by the
// tests, which start it on an ephemeral loopback port.
#include <memory>
#include <string>
#include <thread>

#include "platform/hosted/BackendStore.h"

namespace httplib {
class Server;
}

namespace server {

class BackendServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;                   // 0: any free port
        std::string certFile, keyFile;  // both set: HTTPS
        bool logRequests = false;       // one line per request: operation and answer code
    };

    // Throws std::runtime_error when the certificate or key cannot be used.
    BackendServer(platform::BackendStore& store, Options options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds and serves on a thread of its own; the bound port, or -1.
    int Start();
    void Stop();
    int Port() const { return port_; }
    bool Tls() const { return tls_; }
    // "http://127.0.0.1:PORT" or "https://..."
    std::string Url() const;

private:
    platform::BackendStore& store_;
    Options options_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = -1;
    bool tls_ = false;
};

}  // namespace server
