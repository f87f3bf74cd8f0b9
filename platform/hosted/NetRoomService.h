#pragma once
// The client of the room server inside zunquenzo-server, over TCP. Its own
// network thread connects, writes, reads and keeps the heartbeat; what it
// reads waits for Pump() on the main thread (RoomClientBase). Both sides send
// a ping every quarter of the time-out (at most every second) and count any
// frame as a sign of life; a server silent past the time-out is reported as
// RoomDisconnectCause::Timeout.
#include <memory>
#include <string>
#include <thread>

#include "platform/hosted/RoomClient.h"

namespace platform {

class NetRoomService : public RoomClientBase {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8428;
        double timeoutSeconds = kDefaultRoomTimeoutSeconds;
        double connectTimeoutSeconds = 5.0;
        // TLS, checking the server's certificate against `host` with the
        // system's authorities, or those of `caFile` when set.
        bool tls = false;
        std::string caFile;
    };
    explicit NetRoomService(Options options);
    ~NetRoomService() override;

    const Options& options() const { return options_; }

    // "HOST:PORT" (a name or an IPv4 address; [v6]:PORT) into host and port;
    // false when it is not one.
    static bool ParseAddress(const std::string& text, std::string& host, int& port);

    // Tests: stop sending anything, heartbeat included, as a hung game would.
    void SetSilent(bool silent);
    // Tests: drop the connection without a goodbye, as a killed game would.
    void Vanish();

protected:
    // The session token goes only where nobody else reads it: over TLS, or to
    // this machine.
    bool TransportKeepsSecrets() const override;
    void TransportOpen(std::uint64_t epoch) override;
    void TransportSend(std::string payload) override;
    void TransportClose() override;

private:
    struct Link;
    struct Io;
    Options options_;
    std::unique_ptr<Io> io_;
    std::shared_ptr<Link> link_;
};

}  // namespace platform
