/*
 * Runs the room service on one network thread: RoomServer::Start builds an Impl, sizes it to the
 * descriptors available and starts a thread on its asio context. Accepted sockets become RoomWires
 * keyed by the peer number the hub gives; payloads go from wire to hub, and the hub answers
 * through callbacks that look the wire up again. Once the thread runs, the wires, timers and hub
 * belong to it, so other threads reach them by asio::post. SessionChecks looks tokens up on a
 * worker, whose results are posted back. Stop posts Shutdown, joins the thread, then ends the
 * worker.
 */
#include "server/RoomServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/hosted/BackendService.h"
#include "platform/hosted/RoomWire.h"

namespace server {

using platform::RoomHub;
using platform::RoomWire;

namespace {
using Seconds = std::chrono::duration<double>;
std::chrono::steady_clock::duration Ticks(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}
// Failed accepts wait from the first to the last of these before the next try.
constexpr double kAcceptRetryFirst = 0.05, kAcceptRetryLast = 1.0;
constexpr double kAcceptLogSeconds = 60.0;
constexpr int kSendBufferBytes = 64 * 1024;
}  // namespace

// Session checks off the network thread: they may wait on the back end's
// database. Each peer has at most one in flight, so the queue is bounded by
// the connection cap.
class SessionChecks {
public:
    using Lookup = std::function<RoomHub::Account(const std::string&)>;
    using Done = std::function<void(int peer, RoomHub::Account)>;
    SessionChecks(Lookup lookup, Done done) : lookup_(std::move(lookup)), done_(std::move(done)) {
        thread_ = std::thread([this] { Run(); });
    }
    // A lookup in progress is waited for; queued ones are dropped unanswered, and after the join
    // their tokens can be wiped without the lock.
    ~SessionChecks() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        for (auto& job : jobs_) platform::WipeSecret(job.second);
    }
    void Check(int peer, std::string token) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.emplace_back(peer, std::move(token));
        }
        wake_.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::pair<int, std::string> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            RoomHub::Account account;
            try {
                // Called outside the lock, so that Check on the network thread does not wait for a
                // database.
                account = lookup_(job.second);
            } catch (const std::exception& e) {
                // An exception that left the thread would end the process, so it becomes a
                // refusal.
                account.refusal = platform::RoomDisconnectCause::SessionRejected;
                account.why = std::string("the session could not be checked (") + e.what() + ")";
            }
            platform::WipeSecret(job.second);
            done_(job.first, std::move(account));
        }
    }
    Lookup lookup_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<int, std::string>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

struct RoomServer::Impl {
    // Before the event loop, whose pending handlers hold wires that use it.
    std::unique_ptr<asio::ssl::context> tls;
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor{context};
    asio::steady_timer ticker{context};
    asio::steady_timer acceptRetry{context};
    std::map<int, std::shared_ptr<RoomWire>> wires;
    // Dropped peers whose sockets are still closing: they hold descriptors too.
    std::vector<std::shared_ptr<RoomWire>> closing;
    std::unique_ptr<RoomHub> hub;
    std::unique_ptr<SessionChecks> sessions;
    // Both pointers lead into the RoomServer, which outlives its Impl; atomic, so that other
    // threads can read the values.
    std::atomic<int>* connections = nullptr;
    std::atomic<size_t>* heldBytes = nullptr;
    std::function<void(platform::LogLevel, const std::string&)> log;
    double interval = 1.0;
    double closeGrace = RoomWire::kCloseGraceSeconds;
    int connectionCap = 0;
    bool stopping = false;
    // Accept failures: the current wait, how many in a row, and when they were last logged.
    double acceptWait = 0;
    // acceptFailures is never reset; acceptFailuresUnlogged starts again with each log line.
    std::uint64_t acceptFailures = 0, acceptFailuresUnlogged = 0;
    std::chrono::steady_clock::time_point acceptLogged{};
    // Needed because acceptLogged starts at the steady clock's zero, which may be less than a
    // minute ago on a machine that has just booted.
    bool acceptEverLogged = false;

    void Say(platform::LogLevel level, const std::string& line) {
        if (log)
            log(level, line);
        else
            platform::Log::Write(level, line);
    }

    int Open() const { return static_cast<int>(wires.size() + closing.size()); }
    void Count() { connections->store(Open()); }

    // One accept is pending at a time: success starts the next here, failure through the
    // acceptRetry timer, and a stop ends the chain.
    void Accept() {
        acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
            if (stopping) return;
            if (ec) return AcceptFailed(ec);
            acceptWait = 0;
            Adopt(std::move(socket));
            Accept();
        });
    }

    // Out of descriptors the pending connection stays in the backlog, so an
    // immediate retry fails again at once: wait, longer each time.
    void AcceptFailed(const asio::error_code& ec) {
        ++acceptFailures;
        ++acceptFailuresUnlogged;
        auto now = std::chrono::steady_clock::now();
        if (!acceptEverLogged || now - acceptLogged >= Seconds(kAcceptLogSeconds)) {
            Say(platform::LogLevel::Warning,
                platform::Format("Room server: cannot accept connections ({0}); {1} failed since the last "
                                 "line, {2} in all; trying again in up to {3} s",
                                 ec.message(), acceptFailuresUnlogged, acceptFailures, kAcceptRetryLast));
            acceptEverLogged = true;
            acceptLogged = now;
            acceptFailuresUnlogged = 0;
        }
        // Successive failures wait 0.05, 0.1, 0.2, 0.4, 0.8 and then 1 second each; one accepted
        // connection sets acceptWait to 0, and the next failure starts at 0.05 again.
        acceptWait = acceptWait <= 0 ? kAcceptRetryFirst : std::min(acceptWait * 2, kAcceptRetryLast);
        acceptRetry.expires_after(Ticks(acceptWait));
        acceptRetry.async_wait([this](asio::error_code e) {
            // A cancelled timer reports an error; stopping covers a timer that had already expired
            // when Shutdown cancelled it.
            if (!e && !stopping) Accept();
        });
    }

    void Adopt(asio::ip::tcp::socket socket) {
        // Connections that never say hello count too, and closing ones: past
        // the cap a newcomer is closed at once.
        Prune();
        if (Open() >= connectionCap) {
            asio::error_code ignored;
            socket.close(ignored);
            return;
        }
        // The game's messages are small: a fixed kernel buffer keeps what a
        // peer that does not read costs the system small too.
        asio::error_code ignored;
        socket.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ignored);
        int peer = hub->AddPeer();
        auto wire = tls ? std::make_shared<RoomWire>(std::move(socket), *tls, true)
                        : std::make_shared<RoomWire>(std::move(socket));
        // Stored before Start, as the hub's send and drop callbacks find the wire through this
        // map.
        wires[peer] = wire;
        Count();
        wire->Start(RoomWire::Handlers{
            [this, peer](std::string payload) { hub->Receive(peer, payload); },
            [this, peer](std::uint32_t bytes) { hub->Oversized(peer, bytes); },
            [this, peer](const std::string& why) {
                // Out of the map first, so that anything the hub sends or drops for this peer
                // during RemovePeer finds no wire.
                wires.erase(peer);
                Count();
                hub->RemovePeer(peer, why.c_str());
            }});
    }

    void Prune() {
        std::erase_if(closing, [](const std::shared_ptr<RoomWire>& w) { return w->closed(); });
    }

    // Re-arms itself only at the end of a round, so rounds never overlap and are spaced by
    // interval plus the round's own work.
    void Tick() {
        ticker.expires_after(Ticks(interval));
        ticker.async_wait([this](asio::error_code ec) {
            if (ec || stopping) return;
            hub->Sweep(RoomHub::Clock::now());
            Prune();
            Count();
            heldBytes->store(hub->HeldBytes());
            platform::RoomMessage ping;
            ping.type = platform::RoomMsg::Ping;
            std::string payload = platform::EncodeRoomMessage(ping);
            for (auto& [peer, wire] : wires) wire->Write(payload);
            Tick();
        });
    }

    // Must run on the network thread, which owns all this. stopping is set first, as handlers
    // already queued still run and test it.
    void Shutdown() {
        stopping = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        ticker.cancel();
        acceptRetry.cancel();
        for (auto& [peer, wire] : wires) wire->Close();
        for (auto& wire : closing) wire->Close();
        wires.clear();
        closing.clear();
        connections->store(0);
    }
};

RoomServer::RoomServer(Options options) : options_(std::move(options)) {}

RoomServer::~RoomServer() { Stop(); }

int RoomServer::OpenFileLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    if (r.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<int>(std::min<rlim_t>(r.rlim_cur, 1 << 20));
}

// Call before Start, which sizes its caps from the limit then in force. Only the soft limit moves,
// up to the hard one at most, which needs no privilege; a failing setrlimit is ignored, as the
// result is read afresh.
int RoomServer::RaiseOpenFileLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
        // The kernel refuses more than its own ceiling (1 << 20 by default).
        rlim_t want = r.rlim_max == RLIM_INFINITY ? rlim_t{1 << 20} : std::min<rlim_t>(r.rlim_max, 1 << 20);
        if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur < want) {
            rlimit raised = r;
            raised.rlim_cur = want;
            setrlimit(RLIMIT_NOFILE, &raised);
        }
    }
    return OpenFileLimit();
}

int RoomServer::ConnectionBudget(int openFiles) {
    // The process's own (standard streams, the event loops, the listeners,
    // the database and its journal, the outbox) and a quarter of the rest for
    // the HTTP side's connections.
    constexpr int kProcess = 64;
    // With 1024 files, 960 are left, 240 of them for HTTP and 720 for rooms. With 64 or fewer,
    // rest is zero or below and the floor of 8 applies.
    int rest = openFiles - kProcess;
    return std::max(8, rest - rest / 4);
}

int RoomServer::Start() {
    // A second call changes nothing and returns the port in use.
    if (impl_) return port_;
    auto impl = std::make_unique<Impl>();
    impl->connections = &connections_;
    impl->heldBytes = &heldBytes_;
    impl->closeGrace = options_.closeGraceSeconds;
    if (options_.log)
        impl->log = [log = options_.log](platform::LogLevel level, const std::string& line) {
            log(static_cast<int>(level), line);
        };
    // Swept often enough that a silent peer is gone within the time-out, not
    // a sweep after it.
    impl->interval = std::clamp(options_.timeoutSeconds / 20, 0.01, 0.5);
    int budget = ConnectionBudget(OpenFileLimit());
    maxUsers_ = std::min(options_.maxClients, budget);
    // Up to twice the users, so that connections without a hello or still closing leave room for
    // players: with a budget of 720, 300 clients give a cap of 600, and 500 give 720.
    connectionCap_ = std::min(2 * maxUsers_, budget);
    impl->connectionCap = connectionCap_;
    RoomHub::Options hubOptions;
    hubOptions.maxClients = maxUsers_;
    // One interval less, as a peer can pass the limit just after a sweep: 30 seconds give an
    // interval of 0.5 (1.5 clamped) and a limit of 29.5, and the next sweep comes by about 30.
    hubOptions.timeoutSeconds = options_.timeoutSeconds - impl->interval;
    hubOptions.refusalLogSeconds = options_.refusalLogSeconds;
    hubOptions.logPrefix = "Room server";
    hubOptions.log = impl->log;
    // The lambdas keep this pointer: it stays valid when impl is moved into impl_, as the Impl
    // itself does not move.
    Impl* raw = impl.get();
    if (options_.lookupSession) {
        impl->sessions = std::make_unique<SessionChecks>(
            options_.lookupSession, [raw](int peer, RoomHub::Account account) {
                // Brings the answer from the worker to the network thread, the only one that may
                // touch the hub by then.
                asio::post(raw->context, [raw, peer, account = std::move(account)] {
                    if (!raw->stopping) raw->hub->SessionChecked(peer, account);
                });
            });
        hubOptions.checkSession = [raw](int peer, const std::string& token) {
            raw->sessions->Check(peer, token);
        };
    }
    impl->hub = std::make_unique<RoomHub>(
        hubOptions,
        [raw](int peer, std::string payload) {
            auto it = raw->wires.find(peer);
            // The peer's wire may be gone already; then the payload is dropped.
            if (it != raw->wires.end()) it->second->Write(payload);
        },
        [raw](int peer) {
            auto it = raw->wires.find(peer);
            if (it == raw->wires.end()) return;
            // A wire that is not closed at once moves to closing, where it counts against the cap
            // until Prune finds it closed.
            it->second->CloseWhenSent(raw->closeGrace);
            if (!it->second->closed()) raw->closing.push_back(it->second);
            raw->wires.erase(it);
            raw->Count();
        });
    // Either setting alone asks for TLS, so a half-filled pair does not fall back to plain
    // connections.
    if (!options_.certFile.empty() || !options_.keyFile.empty()) {
        try {
            impl->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                   asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                   asio::ssl::context::no_tlsv1_1);
            impl->tls->use_certificate_chain_file(options_.certFile);
            impl->tls->use_private_key_file(options_.keyFile, asio::ssl::context::pem);
        } catch (const std::exception& e) {
            platform::Log::Error("Room server: the certificate or its key cannot be used ({0})", e.what());
            // impl_ is still null, so destroying the local impl ends the session worker, and Start
            // may be called again.
            return -1;
        }
    }
    try {
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options_.host),
                                         static_cast<unsigned short>(options_.port));
        impl->acceptor.open(endpoint.protocol());
        impl->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        impl->acceptor.bind(endpoint);
        impl->acceptor.listen();
        // Read back from the socket, since port 0 lets the system choose.
        port_ = impl->acceptor.local_endpoint().port();
    } catch (const std::exception& e) {
        platform::Log::Error("Room server: cannot listen on {0}:{1} ({2})", options_.host, options_.port,
                             e.what());
        return -1;
    }
    // Both are queued before the thread starts, because run() returns at once when the context has
    // no work; until then this thread may touch the Impl without posting.
    impl->Accept();
    impl->Tick();
    impl_ = std::move(impl);
    thread_ = std::thread([raw] { raw->context.run(); });
    return port_;
}

void RoomServer::Stop() {
    if (!impl_) return;
    Impl* raw = impl_.get();
    asio::post(raw->context, [raw] { raw->Shutdown(); });
    // Every connection, the acceptor and the timers end there, so the thread runs out of work.
    if (thread_.joinable()) thread_.join();
    // The session worker ends before the hub it answers.
    raw->sessions.reset();
    // Freed last, as a lookup that ended late has posted to this context; that handler is
    // destroyed without running.
    impl_.reset();
    port_ = -1;
}

}  // namespace server
