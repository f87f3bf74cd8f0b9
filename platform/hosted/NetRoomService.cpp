/*
 * Runs a room connection over TCP, with or without TLS, on one network thread. Calls from the
 * game's side touch only link_ and post the rest as handlers, so sockets, timers and queues stay
 * on the network thread and need no lock. A link resolves, connects, hands its socket to a
 * RoomWire and then beats until it is finished; messages sent earlier wait in a queue. Arrivals
 * and endings go back to the base class with the epoch the link was opened with, which tells one
 * connection's reports from another's.
 */
#include "platform/hosted/NetRoomService.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/engine/Log.h"
#include "platform/hosted/RoomWire.h"

namespace platform {

struct NetRoomService::Io {
    // Before the event loop, whose pending handlers hold wires that use it.
    std::unique_ptr<asio::ssl::context> tls;
    asio::io_context context;
    // Keeps run() from returning while no connection exists; without it the thread would end
    // before the first TransportOpen.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    // Declared last because the thread starts in the constructor and uses the context at once, so
    // the members above must already be built.
    std::thread thread;
    Io() : thread([this] { context.run(); }) {}
    // Every link is shut by then, so the thread runs out of work and ends.
    ~Io() {
        work.reset();
        if (thread.joinable()) thread.join();
    }
};

// One connection attempt and its life, on the network thread.
struct NetRoomService::Link : std::enable_shared_from_this<Link> {
    NetRoomService* owner;
    std::uint64_t epoch;
    asio::io_context& context;
    asio::ip::tcp::resolver resolver;
    asio::steady_timer timer;  // connect time-out, then the heartbeat
    std::shared_ptr<asio::ip::tcp::socket> connecting;
    std::shared_ptr<RoomWire> wire;
    std::deque<std::string> pending;  // sent before the connection stood
    std::chrono::steady_clock::time_point lastHeard;
    // Atomic because SetSilent writes it directly from the caller's thread while the network
    // thread reads it.
    std::atomic<bool> silent{false};
    // Cancelling does not call back a handler that is already queued, so handlers test this before
    // they go on.
    bool finished = false;

    Link(NetRoomService* o, std::uint64_t e, asio::io_context& c)
        : owner(o), epoch(e), context(c), resolver(c), timer(c) {}

    // Seconds between beats: a time-out of 2 gives 0.5, one of 10 gives 1.0 (not 2.5), and one of
    // 0.04 gives 0.02.
    double Interval() const {
        return std::clamp(owner->options_.timeoutSeconds / 4, 0.02, 1.0);
    }

    void Open() {
        auto self = shared_from_this();
        timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(owner->options_.connectTimeoutSeconds)));
        timer.async_wait([self](asio::error_code ec) {
            // The timer may expire just as the connection succeeds, leaving this handler queued
            // without an error; the test for a wire keeps it from ending a live link.
            if (!ec && !self->wire) self->Finish(RoomDisconnectCause::ConnectFailed, true);
        });
        resolver.async_resolve(
            owner->options_.host, std::to_string(owner->options_.port),
            [self](asio::error_code ec, asio::ip::tcp::resolver::results_type results) {
                if (self->finished) return;
                if (ec) return self->Finish(RoomDisconnectCause::ConnectFailed, true);
                // Held as a member so that Shut can close it and abort a connect still under way.
                self->connecting = std::make_shared<asio::ip::tcp::socket>(self->context);
                asio::async_connect(*self->connecting, results,
                                    [self](asio::error_code ec, const asio::ip::tcp::endpoint&) {
                                        if (self->finished) return;
                                        if (ec) return self->Finish(RoomDisconnectCause::ConnectFailed, true);
                                        auto socket = std::move(self->connecting);
                                        self->Connected(std::move(*socket));
                                    });
            });
    }

    void Connected(asio::ip::tcp::socket socket) {
        auto self = shared_from_this();
        if (owner->io_->tls)
            wire = std::make_shared<RoomWire>(std::move(socket), *owner->io_->tls, false, owner->options_.host);
        else
            wire = std::make_shared<RoomWire>(std::move(socket));
        // Silence is counted from the connection on; a default time point would make the first
        // beat report a time-out.
        lastHeard = std::chrono::steady_clock::now();
        // The wire's handlers hold the link weakly: the link holds the wire.
        std::weak_ptr<Link> weak = self;
        wire->Start(RoomWire::Handlers{
            [weak](std::string payload) {
                if (auto link = weak.lock()) {
                    link->lastHeard = std::chrono::steady_clock::now();
                    link->owner->Arrived(link->epoch, std::move(payload));
                }
            },
            [](std::uint32_t) {},
            [weak](const std::string&) {
                if (auto link = weak.lock()) link->Finish(RoomDisconnectCause::ServerClosed, true);
            }});
        // Sends run on this same thread, so none can slip in between: the queued messages go out
        // first and in their order.
        for (auto& p : pending) wire->Write(p);
        pending.clear();
        // The same timer now serves the heartbeat, so the connect time-out has to be called off
        // first.
        timer.cancel();
        Beat();
    }

    // Each beat checks the silence, pings and arms the next one. With a time-out of 2 seconds the
    // check runs every 0.5, so a dead server is noticed roughly 2 to 2.5 seconds after its last
    // frame.
    void Beat() {
        auto self = shared_from_this();
        timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(Interval())));
        timer.async_wait([self](asio::error_code ec) {
            if (ec || self->finished) return;
            auto quiet = std::chrono::steady_clock::now() - self->lastHeard;
            if (quiet > std::chrono::duration<double>(self->owner->options_.timeoutSeconds))
                return self->Finish(RoomDisconnectCause::Timeout, true);
            // A silenced link skips only the ping; it still watches the server and keeps beating.
            if (!self->silent) {
                RoomMessage ping;
                ping.type = RoomMsg::Ping;
                self->wire->Write(EncodeRoomMessage(ping));
            }
            self->Beat();
        });
    }

    void Send(std::string payload) {
        // Messages given while silent are dropped, not queued for later.
        if (finished || silent) return;
        if (wire)
            wire->Write(payload);
        else
            pending.push_back(std::move(payload));
    }

    // Stops everything at once.
    void Shut(bool flush = false) {
        // Set before the wire is closed, so that a closing notice from the wire finds the link
        // finished and reports nothing.
        finished = true;
        timer.cancel();
        resolver.cancel();
        if (connecting) {
            asio::error_code ignored;
            connecting->close(ignored);
        }
        if (wire) {
            if (flush)
                wire->CloseWhenSent();
            else
                wire->Close();
        }
    }

    // Ends this link; `report` tells the owner (not when the owner ended it,
    // which lets what it queued, its goodbye, go out first).
    void Finish(RoomDisconnectCause cause, bool report) {
        // The first cause wins: a time-out followed by the wire's closing notice reaches the owner
        // once, as a time-out.
        if (finished) return;
        Shut(!report);
        if (report) owner->Ended(epoch, cause);
    }
};

NetRoomService::NetRoomService(Options options)
    : options_(std::move(options)), io_(std::make_unique<Io>()) {
    logPrefix_ = "Rooms (" + options_.host + ":" + std::to_string(options_.port) + ")";
    if (options_.tls) {
        // The network thread already runs, but it has no link to serve until TransportOpen posts
        // one, so the context can still be set up here.
        io_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        asio::error_code ec;
        // tls_client negotiates the version; these flags rule out everything below TLS 1.2.
        io_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                  asio::ssl::context::no_tlsv1_1,
                              ec);
        if (options_.caFile.empty())
            io_->tls->set_default_verify_paths(ec);
        else
            io_->tls->load_verify_file(options_.caFile, ec);
        // Without authorities no certificate passes: the connection fails, it is never trusted blindly.
        if (ec) Log::Warning("{0}: the certificates to trust cannot be read ({1})", logPrefix_, ec.message());
    }
}

bool NetRoomService::TransportKeepsSecrets() const {
    if (options_.tls || options_.host == "localhost") return true;
    asio::error_code ec;
    auto address = asio::ip::make_address(options_.host, ec);
    return !ec && address.is_loopback();
}

NetRoomService::~NetRoomService() {
    Vanish();
    // Joins the network thread while the options and the base class, which link handlers reach
    // through their owner pointer, still exist.
    io_.reset();
}

void NetRoomService::TransportOpen(std::uint64_t epoch) {
    // One link at a time: the former one is closed without a report before its successor starts.
    if (link_) TransportClose();
    link_ = std::make_shared<Link>(this, epoch, io_->context);
    auto link = link_;
    asio::post(io_->context, [link] { link->Open(); });
}

void NetRoomService::TransportSend(std::string payload) {
    if (!link_) return;
    auto link = link_;
    // One thread runs the handlers in the order they were posted, so a message follows the Open of
    // its link and precedes its Finish.
    asio::post(io_->context, [link, p = std::move(payload)]() mutable { link->Send(std::move(p)); });
}

void NetRoomService::TransportClose() {
    if (!link_) return;
    auto link = link_;
    // Later sends stop here at once, while the posted handler's own pointer keeps the link alive
    // until it has finished.
    link_.reset();
    asio::post(io_->context, [link] { link->Finish(RoomDisconnectCause::ClientRequest, false); });
}

void NetRoomService::SetSilent(bool silent) {
    if (link_) link_->silent = silent;
}

void NetRoomService::Vanish() {
    if (!link_) return;
    auto link = link_;
    link_.reset();
    // Unlike TransportClose, this does not let queued messages go out first; neither of them
    // reports an ending.
    asio::post(io_->context, [link] { link->Shut(); });
}

// Splits at the last colon, so "[::1]:8428" gives "::1" and 8428. The outputs are written only
// after every check, so a refused text leaves them unchanged.
bool NetRoomService::ParseAddress(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    std::string h = text.substr(0, colon), p = text.substr(colon + 1);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    // At most five digits, and at least one by the check above, so stoi can neither overflow nor
    // throw; 99999 gets through here and fails the range check.
    if (p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int n = std::stoi(p);
    if (n < 1 || n > 65535) return false;
    for (char c : h)
        if (c <= ' ' || c == '/' || c == '@' || c == '?' || c == '#') return false;
    host = h;
    port = n;
    return true;
}

}  // namespace platform
