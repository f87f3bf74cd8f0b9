/*
 * Replaces the HTTP library's handling of an accepted socket, so that connections are bounded in
 * number and in time. Guarded hands each socket to Serve on a ConnectionThreads worker; Serve asks
 * Ledger for a place, does the TLS handshake and lets the library parse and answer each request
 * through a GuardedStream, whose reads and writes give up at a deadline. One server's connections
 * share its Ledger, while closeAfterAnswer belongs to a thread and carries a handler's wish back
 * to Serve. Stopping the server clears its listening socket, which running_ reports and a waiting
 * stream notices within about 100 ms.
 */
#include "server/HttpGuard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Per thread, as a request's handler runs on the thread that Serve uses for its connection:
// CloseAfterThisAnswer sets it there, and Serve clears it before each request and after the last,
// so that it cannot reach the next connection on this thread.
thread_local bool closeAfterAnswer = false;

// How many connections are open, in all and per address.
class Ledger {
public:
    explicit Ledger(const HttpLimits& limits) : limits_(limits) {}

    bool Admit(const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lookup adds a zero entry for an unknown address, so a refusal has to erase it again;
        // otherwise refused addresses would pile up in the map. With 256 in all and 16 per
        // address, a 17th connection from one address is refused with mine at 16, and its entry
        // stays.
        int& mine = perAddress_[address];
        if (total_ >= limits_.maxConnections || mine >= limits_.maxPerAddress) {
            if (mine == 0) perAddress_.erase(address);
            NoteRefusal();
            return false;
        }
        ++mine;
        ++total_;
        return true;
    }

    void Release(const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = perAddress_.find(address);
        // An address without open connections keeps no entry, so the map does not grow with past
        // visitors.
        if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
        --total_;
    }

private:
    // One line per ten seconds at most, however many are refused.
    void NoteRefusal() {
        // Runs with mutex_ held by Admit. If one refusal is logged and 40 more come within ten
        // seconds, those are only counted; the next one after that logs 41.
        ++refused_;
        auto now = Clock::now();
        if (now - lastLog_ < std::chrono::seconds(10)) return;
        platform::Log::Warning(
            "zunquenzo-server: {0} connections refused (over {1} in all or {2} from one address)",
            refused_, limits_.maxConnections, limits_.maxPerAddress);
        refused_ = 0;
        lastLog_ = now;
    }

    const HttpLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, int> perAddress_;
    int total_ = 0;
    long long refused_ = 0;
    Clock::time_point lastLog_ = Clock::now() - std::chrono::hours(1);
};

// The address a connection counts against: an IPv4 address (also when mapped
// into IPv6), or the /64 network of an IPv6 one, as one host holds a whole /64.
std::string PeerKey(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
        return text;
    }
    if (peer.ss_family == AF_INET6) {
        in6_addr a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            // A mapped address has its IPv4 part in the last four of its 16 bytes, so a client
            // gets the same key on an IPv4 and an IPv6 listener.
            inet_ntop(AF_INET, a.s6_addr + 12, text, sizeof text);
            return text;
        }
        std::memset(a.s6_addr + 8, 0, 8);
        inet_ntop(AF_INET6, &a, text, sizeof text);
        return std::string(text) + "/64";
    }
    return "?";
}

void Numeric(const sockaddr_storage& a, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {}, serv[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), len, host, sizeof host, serv,
                    sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(serv);
    }
}

// One connection's reads and writes, over TLS or not, on a non-blocking
// socket: each waits no later than the current deadline, and none outlives
// the server's stop.
class GuardedStream : public httplib::Stream {
public:
    // Owns neither the socket nor the SSL object and keeps a reference to running, so all three
    // must outlive the stream.
    GuardedStream(int fd, SSL* ssl, const std::function<bool()>& running)
        : fd_(fd), ssl_(ssl), running_(running) {}

    // A new request: it must arrive by then.
    void Expect(Clock::time_point deadline) {
        readBy_ = deadline;
        writing_ = false;
    }
    void Answer(double seconds) { answerSeconds_ = seconds; }
    // A read or write ran out of time: the connection is done with.
    bool Overdue() const { return overdue_; }

    // Data before the deadline (or waiting already inside TLS).
    bool WaitReadable(Clock::time_point deadline) const {
        // Bytes that OpenSSL has already decrypted no longer show up in poll, so without this
        // check a pipelined request would sit there until the deadline.
        if (ssl_ && SSL_pending(ssl_) > 0) return true;
        return Wait(POLLIN, deadline);
    }

    bool is_readable() const override { return WaitReadable(readBy_); }
    bool is_writable() const override { return Wait(POLLOUT, WriteBy()); }

    ssize_t read(char* ptr, size_t size) override {
        writing_ = false;
        for (;;) {
            if (ssl_) {
                int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) return n;
                int e = SSL_get_error(ssl_, n);
                if (e == SSL_ERROR_ZERO_RETURN) return 0;
                // TLS may have to send before it can read on, so the wait follows what OpenSSL
                // asks for, but the read's deadline holds for both.
                if (e == SSL_ERROR_WANT_READ ? Wait(POLLIN, readBy_)
                    : e == SSL_ERROR_WANT_WRITE ? Wait(POLLOUT, readBy_)
                                                : false)
                    continue;
                return -1;
            }
            ssize_t n = ::recv(fd_, ptr, size, 0);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && Wait(POLLIN, readBy_)) continue;
            return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        // Only the first write after a read sets the deadline, and later ones share it: with 10
        // seconds, a write that begins at second 9 has one left. A client that takes the answer in
        // drips thus cannot stretch it.
        if (!writing_) {
            writing_ = true;
            writeBy_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(answerSeconds_));
        }
        for (;;) {
            if (ssl_) {
                // After a wait the call is repeated with the same pointer and length, which
                // OpenSSL demands of a retried write.
                int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) return n;
                int e = SSL_get_error(ssl_, n);
                if (e == SSL_ERROR_WANT_WRITE ? Wait(POLLOUT, writeBy_)
                    : e == SSL_ERROR_WANT_READ ? Wait(POLLIN, writeBy_)
                                               : false)
                    continue;
                return -1;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which by default would end the process.
            ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && Wait(POLLOUT, writeBy_)) continue;
            return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) Numeric(a, len, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) Numeric(a, len, ip, port);
    }
    socket_t socket() const override { return fd_; }

    // Waits for the socket, in short slices so that a stop is seen at once.
    bool Wait(short events, Clock::time_point deadline) const {
        for (;;) {
            if (!running_()) return false;
            // Cut to whole milliseconds, so less than one left counts as overdue. A stop returns
            // false without setting overdue_.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                overdue_ = true;
                return false;
            }
            pollfd p{fd_, events, 0};
            int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }

private:
    Clock::time_point WriteBy() const {
        return writing_ ? writeBy_
                        : Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(answerSeconds_));
    }

    int fd_;
    SSL* ssl_;
    const std::function<bool()>& running_;
    Clock::time_point readBy_ = Clock::now();
    Clock::time_point writeBy_ = Clock::now();
    double answerSeconds_ = 10;
    bool writing_ = false;
    mutable bool overdue_ = false;
};

Clock::time_point After(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

using ProcessRequest = std::function<bool(httplib::Stream&, bool closeConnection,
                                          bool& connectionClosed, SSL* ssl)>;

// One connection from accept to close: the caps, the TLS handshake, then its
// requests one after the other while each arrives in time.
void Serve(int fd, const HttpLimits& limits, Ledger& ledger, SSL_CTX* tls,
           const std::function<bool()>& running, const ProcessRequest& process) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    std::string key = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 ? PeerKey(peer) : "?";
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // When the server is stopping Admit is not called, and when Admit refuses it counts nothing,
    // so this path must not call Release.
    if (!running() || !ledger.Admit(key)) {
        // Under TLS no handshake has run yet, so the client could not read a plain answer and the
        // socket is just closed.
        if (!tls) {
            static const char busy[] =
                "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 5\r\n"
                "Content-Length: 0\r\n\r\n";
            [[maybe_unused]] ssize_t sent = ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return;
    }
    SSL* ssl = nullptr;
    bool clean = false, linger = false;
    GuardedStream stream(fd, nullptr, running);
    auto deadline = After(limits.requestSeconds);
    if (tls) {
        ssl = SSL_new(tls);
        // SSL_set_fd leaves the descriptor open when the SSL object is freed, so closing it stays
        // Serve's job.
        bool shaken = ssl && SSL_set_fd(ssl, fd) == 1;
        while (shaken) {
            int r = SSL_accept(ssl);
            if (r == 1) break;
            int e = SSL_get_error(ssl, r);
            shaken = e == SSL_ERROR_WANT_READ    ? stream.Wait(POLLIN, deadline)
                     : e == SSL_ERROR_WANT_WRITE ? stream.Wait(POLLOUT, deadline)
                                                 : false;
        }
        if (!shaken) {
            if (ssl) SSL_free(ssl);
            // OpenSSL's error queue belongs to the thread, and a stale entry would mislead
            // SSL_get_error on the next connection served here.
            ERR_clear_error();
            ssl = nullptr;
        }
    }
    if (!tls || ssl) {
        GuardedStream s(fd, ssl, running);
        s.Answer(limits.requestSeconds);
        // The first request is due within the deadline of the connection's start
        // (which the handshake has used), each next one once its first byte comes.
        bool first = true;
        // With a limit of 100, left runs from 100 down to 1, and the hundredth request is
        // processed with closeConnection set, so that its answer tells the client.
        for (int left = limits.maxRequestsPerConnection; left > 0 && running(); --left) {
            if (!first && !s.WaitReadable(After(limits.idleSeconds))) break;  // idle: closed
            // If the handshake took 4 of 10 seconds, the first request has 6 left. A later one
            // gets the full 10 from its first byte.
            s.Expect(first ? deadline : After(limits.requestSeconds));
            first = false;
            closeAfterAnswer = false;
            bool closed = false;
            bool ok = process(s, left == 1, closed, ssl);
            clean = ok;
            linger = closeAfterAnswer;
            if (!ok || closed || closeAfterAnswer || s.Overdue()) break;
        }
        closeAfterAnswer = false;
    }
    // A refusal left the body unread: closing now would reset the connection
    // and could drop the answer before the client reads it. So the sending
    // side closes, and what still comes is read and dropped, for a moment.
    if (ssl) {
        // Sends the TLS close notice, but only after a request that went well: OpenSSL forbids
        // SSL_shutdown after a fatal error on the connection.
        if (clean) SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
    if (linger) {
        ::shutdown(fd, SHUT_WR);
        char sink[16384];
        auto until = After(1.0);
        std::size_t drained = 0;
        // Ends at one second or 1 MiB (64 full sinks), whichever comes first, so a client that
        // keeps sending cannot hold the thread. The bytes are read raw, under TLS too, as they are
        // dropped anyway.
        while (drained < (1u << 20) && stream.Wait(POLLIN, until)) {
            ssize_t n = ::recv(fd, sink, sizeof sink, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (n > 0) drained += static_cast<std::size_t>(n);
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Comes last, so a connection that is still draining counts against the caps.
    ledger.Release(key);
}

// A thread for each connection, up to a cap; past it connections wait their
// turn, and the acceptor waits once too many do (the kernel's backlog then
// holds the rest). The cap leaves threads beyond the connection cap, so a
// connection over a cap is always refused at once.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t maxThreads) : max_(maxThreads) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks the calling acceptor while 64 jobs wait; a stop ends the wait too.
        room_.wait(lock, [&] { return stopping_ || jobs_.size() < kMaxWaiting; });
        jobs_.push_back(std::move(fn));
        if (idle_ == 0 && threads_.size() < max_)
            threads_.emplace_back([this] { Work(); });
        else
            work_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        room_.notify_all();
        // Joined without holding mutex_, which the workers need to finish. The list is then
        // emptied, so the destructor's second call finds nothing to join.
        for (auto& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    static constexpr std::size_t kMaxWaiting = 64;

    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ++idle_;
                work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                --idle_;
                // Jobs left at a stop are still run: Serve then finds running() false and closes
                // the socket, which would otherwise stay open.
                if (jobs_.empty()) return;  // stopping, nothing left to close
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            room_.notify_one();
            job();
        }
    }

    const std::size_t max_;
    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// A common base without the template parameter, so that ListenDeep can reach Deepen by
// dynamic_cast without knowing whether the server speaks TLS.
class DeepBacklog {
public:
    virtual ~DeepBacklog() = default;
    virtual void Deepen() = 0;
};

template <class Base>
class Guarded : public Base, public DeepBacklog {
public:
    void Deepen() override {
        if (this->svr_sock_ != INVALID_SOCKET) ::listen(this->svr_sock_, SOMAXCONN);
    }

    template <class... A>
    explicit Guarded(const HttpLimits& limits, A&&... args)
        : Base(std::forward<A>(args)...), limits_(limits), ledger_(limits) {
        // With 256 connections allowed there are up to 272 threads, so 16 remain to refuse the
        // surplus when each allowed connection holds one.
        const std::size_t threads = static_cast<std::size_t>(limits.maxConnections) + 16;
        this->new_task_queue = [threads] { return new ConnectionThreads(threads); };
        // What the answers' Keep-Alive header tells the client.
        this->set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, limits.maxRequestsPerConnection)));
        this->set_keep_alive_timeout(static_cast<time_t>(std::max(1.0, limits.idleSeconds)));
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        SSL_CTX* tls = nullptr;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) tls = this->ssl_context();
        Serve(sock, limits_, ledger_, tls, running_,
              [this](httplib::Stream& s, bool closeConnection, bool& closed, SSL* ssl) {
                  return this->process_request(s, closeConnection, closed,
                                               [ssl](httplib::Request& req) { req.ssl = ssl; });
              });
        return true;
    }

    const HttpLimits limits_;
    Ledger ledger_;
    // The library resets svr_sock_ when it is stopped, so this turns false and ends the waits in
    // GuardedStream.
    const std::function<bool()> running_ = [this] { return this->svr_sock_ != INVALID_SOCKET; };
};

}  // namespace

std::unique_ptr<httplib::Server> MakeGuardedHttp(const HttpLimits& limits,
                                                 const std::string& certFile,
                                                 const std::string& keyFile) {
    if (certFile.empty() && keyFile.empty()) return std::make_unique<Guarded<httplib::Server>>(limits);
    // One without the other is an error, so that a half-done setup does not quietly serve plain
    // HTTP.
    if (certFile.empty() || keyFile.empty())
        throw std::runtime_error("HTTPS needs both a certificate and a key");
    auto tls = std::make_unique<Guarded<httplib::SSLServer>>(limits, certFile.c_str(), keyFile.c_str());
    if (!tls->is_valid()) throw std::runtime_error("the certificate or the key cannot be used");
    return tls;
}

// Does nothing for a server that MakeGuardedHttp did not make.
void ListenDeep(httplib::Server& server) {
    if (auto* deep = dynamic_cast<DeepBacklog*>(&server)) deep->Deepen();
}

void CloseAfterThisAnswer() {
    closeAfterAnswer = true;
}

}  // namespace server
