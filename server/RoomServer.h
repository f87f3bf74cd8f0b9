#pragma once
// The room service for many players: the rooms of RoomHub behind TCP, on a
// thread of its own. Every connection is a peer of the hub; the server pings
// each one and sweeps the hub for silent peers. Used by zunquenzo-server and by the tests,
// which start it on an ephemeral loopback port. A peer silent for the time-out
// is gone by then (the sweep runs every twentieth of it, at most every 0.5 s).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace server {

class RoomServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        int maxClients = 1000;
        double timeoutSeconds = 10.0;
        // Developer lines (refusals, drops); empty: the developer log. Called
        // on the server's thread.
        std::function<void(int level, const std::string& line)> log;
    };

    explicit RoomServer(Options options);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds and serves; the bound port, or -1.
    int Start();
    void Stop();
    int Port() const { return port_; }
    // Connections open now (any thread).
    int Connections() const { return connections_.load(); }

private:
    struct Impl;
    Options options_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<int> connections_{0};
};

}  // namespace server
