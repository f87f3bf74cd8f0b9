#pragma once
// The back end's service code behind HTTP (or HTTPS when given a certificate
// and key): POST /v1/OPERATION with a JSON body, the session token in the
// Authorization header, the answer as JSON. Used by zunquenzo-server and by the
// tests, which start it on an ephemeral loopback port.
#include <memory>
#include <string>
#include <thread>

#include "platform/hosted/BackendStore.h"
#include "server/HashGate.h"
#include "server/HttpGuard.h"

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
        HttpLimits limits;              // time, connections, requests per connection
        int hashSlots = 2;              // password hashes at once (Argon2id: 64 MiB each)
        int hashWaiting = 64;           // more that wait for a slot; past them: Busy
        double hashWaitSeconds = 10;    // the longest wait for a slot, then Busy
    };

    // Throws std::runtime_error when the certificate or key cannot be used, and
    // when the host is not this machine's loopback and no certificate is given:
    // passwords, sessions and saves never cross a network in clear.
    BackendServer(platform::BackendStoreApi& store, Options options);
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
    platform::BackendStoreApi& store_;
    Options options_;
    HashGate hashes_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = -1;
    bool tls_ = false;
};

}  // namespace server
