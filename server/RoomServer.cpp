/*
 * Runs the TCP side of a room hub on one io_context thread. Start binds on the caller's thread and
 * queues the first accept and tick, then the new thread runs the context; until Stop has joined
 * it, wires and hub are touched only by handlers there and need no lock. Incoming payloads go from
 * a wire's handlers to the hub, and its answers come back through two callbacks that look the peer
 * up in wires. The connection count is atomic because other threads read it.
 */
#include "server/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/engine/Log.h"
#include "platform/hosted/RoomHub.h"
#include "platform/hosted/RoomWire.h"

namespace server {

using platform::RoomHub;
using platform::RoomWire;

struct RoomServer::Impl {
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor{context};
    asio::steady_timer ticker{context};
    std::map<int, std::shared_ptr<RoomWire>> wires;
    std::unique_ptr<RoomHub> hub;
    std::atomic<int>* connections = nullptr;
    double interval = 1.0;
    bool stopping = false;

    void Accept() {
        acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
            // Closing the acceptor completes the pending accept with an error; without this check
            // Accept would queue itself again on the closed acceptor and the thread would never
            // run out of work.
            if (stopping) return;
            if (!ec) Adopt(std::move(socket));
            Accept();
        });
    }

    void Adopt(asio::ip::tcp::socket socket) {
        // Connections that never say hello count too, up to twice the limit:
        // past that a newcomer is closed at once.
        if (static_cast<int>(wires.size()) >= 2 * hub->options().maxClients) {
            // With the default limit of 1000 the 2000th open connection is still adopted and the
            // next one ends here, before it gets a peer number.
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
        int peer = hub->AddPeer();
        auto wire = std::make_shared<RoomWire>(std::move(socket));
        wires[peer] = wire;
        connections->store(static_cast<int>(wires.size()));
        wire->Start(RoomWire::Handlers{
            [this, peer](std::string payload) { hub->Receive(peer, payload); },
            [this, peer](std::uint32_t bytes) { hub->Oversized(peer, bytes); },
            [this, peer](const std::string& why) {
                // Erased before the hub is told, so anything the hub still sends to this peer
                // finds no entry and is dropped.
                wires.erase(peer);
                connections->store(static_cast<int>(wires.size()));
                hub->RemovePeer(peer, why.c_str());
            }});
    }

    void Tick() {
        ticker.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(interval)));
        ticker.async_wait([this](asio::error_code ec) {
            if (ec || stopping) return;
            // A peer dropped here leaves wires through the hub's second callback, so the sweep has
            // to finish before the loop below walks that map.
            hub->Sweep(RoomHub::Clock::now());
            platform::RoomMessage ping;
            ping.type = platform::RoomMsg::Ping;
            std::string payload = platform::EncodeRoomMessage(ping);
            for (auto& [peer, wire] : wires) wire->Write(payload);
            Tick();
        });
    }

    void Shutdown() {
        stopping = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        ticker.cancel();
        for (auto& [peer, wire] : wires) wire->Close();
        wires.clear();
        connections->store(0);
    }
};

RoomServer::RoomServer(Options options) : options_(std::move(options)) {}

RoomServer::~RoomServer() { Stop(); }

int RoomServer::Start() {
    if (impl_) return port_;
    auto impl = std::make_unique<Impl>();
    impl->connections = &connections_;
    // Swept often enough that a silent peer is gone within the time-out, not
    // a sweep after it.
    impl->interval = std::clamp(options_.timeoutSeconds / 20, 0.01, 0.5);
    RoomHub::Options hubOptions;
    hubOptions.maxClients = options_.maxClients;
    // A peer can wait up to one interval for the next sweep, so that much is taken off: 10 s gives
    // an interval of 0.5 s and a hub time-out of 9.5 s.
    hubOptions.timeoutSeconds = options_.timeoutSeconds - impl->interval;
    hubOptions.logPrefix = "Room server";
    if (options_.log)
        hubOptions.log = [log = options_.log](platform::LogLevel level, const std::string& line) {
            log(static_cast<int>(level), line);
        };
    Impl* raw = impl.get();
    impl->hub = std::make_unique<RoomHub>(
        hubOptions,
        [raw](int peer, std::string payload) {
            auto it = raw->wires.find(peer);
            if (it != raw->wires.end()) it->second->Write(payload);
        },
        [raw](int peer) {
            auto it = raw->wires.find(peer);
            if (it == raw->wires.end()) return;
            it->second->CloseWhenSent();
            raw->wires.erase(it);
            raw->connections->store(static_cast<int>(raw->wires.size()));
        });
    try {
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options_.host),
                                         static_cast<unsigned short>(options_.port));
        impl->acceptor.open(endpoint.protocol());
        impl->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        impl->acceptor.bind(endpoint);
        impl->acceptor.listen();
        // Asked of the socket, because with port 0 the system chooses the number.
        port_ = impl->acceptor.local_endpoint().port();
    } catch (const std::exception& e) {
        platform::Log::Error("Room server: cannot listen on {0}:{1} ({2})", options_.host, options_.port,
                             e.what());
        return -1;
    }
    // Both queue work before the thread starts, since run() returns at once when nothing is
    // pending.
    impl->Accept();
    impl->Tick();
    impl_ = std::move(impl);
    thread_ = std::thread([raw] { raw->context.run(); });
    return port_;
}

// Does nothing when not running, so the destructor may follow an explicit Stop. Must not be called
// on the server's own thread, for example from the log callback, because it joins that thread.
void RoomServer::Stop() {
    if (!impl_) return;
    Impl* raw = impl_.get();
    asio::post(raw->context, [raw] { raw->Shutdown(); });
    // Every connection, the acceptor and the ticker end there, so the thread runs out of work.
    if (thread_.joinable()) thread_.join();
    impl_.reset();
    port_ = -1;
}

}  // namespace server
