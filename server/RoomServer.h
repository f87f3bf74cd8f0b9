#pragma once
// The room service for many players: the rooms of RoomHub behind TCP, on a
// thread of its own. Every connection is a peer of the hub; the server pings
// each one and sweeps the hub for silent peers. Used by zunquenzo-server and by the tests,
// which start it on an ephemeral loopback port. A peer silent for the time-out
// is gone by then (the sweep runs every twentieth of it, at most every 0.5 s).
//
// Descriptors: the connections it keeps open (hello said or not, and those
// closing) stay under a cap derived from the process's open-file limit, with
// room left for the back end's HTTP side and its database. A dropped peer's
// socket is closed once its last messages are sent, or after a short grace
// whatever is still pending. When accepting fails (no descriptor left) the
// server waits before trying again and says so at most once a minute.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/hosted/RoomHub.h"

namespace server {

class RoomServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        int maxClients = 1000;
        double timeoutSeconds = 10.0;
        // Seconds a dropped peer's socket may stay open for what is still being sent to it.
        double closeGraceSeconds = 2.0;
        // Seconds between a peer's refusal summaries in the log.
        double refusalLogSeconds = 10.0;
        // Developer lines (refusals, drops); empty: the developer log. Called
        // on the server's thread.
        std::function<void(int level, const std::string& line)> log;
        // Set: a player needs a valid back-end session (its token comes with
        // the hello) and plays under its account's display name. Called on a
        // worker thread of the server, one check at a time.
        std::function<platform::RoomHub::Account(const std::string& token)> lookupSession;
        // Both set: every connection speaks TLS with this certificate (PEM),
        // so that the session tokens in the hellos stay secret.
        std::string certFile, keyFile;
    };

    explicit RoomServer(Options options);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds and serves; the bound port, or -1 (also when the certificate or
    // its key cannot be used).
    int Start();
    void Stop();
    int Port() const { return port_; }
    // Connections open now, closing ones included (any thread).
    int Connections() const { return connections_.load(); }
    // Payload bytes the rooms hold (objects and buffers), as of the last sweep.
    size_t HeldBytes() const { return heldBytes_.load(); }
    // After Start: the most connections it keeps, and the most players it welcomes.
    int ConnectionCap() const { return connectionCap_; }
    int MaxUsers() const { return maxUsers_; }

    // The process's soft open-file limit.
    static int OpenFileLimit();
    // Raises the soft open-file limit as far as the hard one allows; the limit now.
    static int RaiseOpenFileLimit();
    // Connections the room service may keep within `openFiles` descriptors,
    // leaving the rest to the HTTP side, the database and the process itself.
    static int ConnectionBudget(int openFiles);

private:
    struct Impl;
    Options options_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = -1;
    int connectionCap_ = 0;
    int maxUsers_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<size_t> heldBytes_{0};
};

}  // namespace server
