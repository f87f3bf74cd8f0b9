/*
 * Carries length-prefixed frames over one TCP connection, plain or TLS, and reports them through
 * the handlers given to Start(). Reading is a chain in which each completed header leads to a body
 * or a skip and then to the next header; writing drains a queue one frame at a time. Each pending
 * operation holds a shared pointer to the wire, so the object must be owned by a shared_ptr before
 * Start(). Close() shuts the socket silently, while End() also reports the reason.
 */
#include "platform/hosted/RoomWire.h"

#include "platform/hosted/RoomProtocol.h"

namespace platform {

RoomWire::RoomWire(asio::ip::tcp::socket socket)
    : socket_(std::move(socket)), grace_(socket_.get_executor()) {}

// The connected socket moves into the TLS stream; socket_ stays unopened on the same executor,
// which Write() still uses for posting.
RoomWire::RoomWire(asio::ip::tcp::socket socket, asio::ssl::context& tls, bool asServer, const std::string& host)
    : socket_(socket.get_executor()), tlsServer_(asServer), grace_(socket.get_executor()) {
    tls_ = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket>>(std::move(socket), tls);
    if (!asServer) {
        tls_->set_verify_mode(asio::ssl::verify_peer);
        tls_->set_verify_callback(asio::ssl::host_name_verification(host));
        // Names the host in the handshake (SNI), so a server with several certificates can pick
        // the matching one.
        SSL_set_tlsext_host_name(tls_->native_handle(), host.c_str());
    }
}

void RoomWire::Start(Handlers handlers) {
    handlers_ = std::move(handlers);
    asio::error_code ignored;
    socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    if (!tls_) return Ready();
    auto self = shared_from_this();
    tls_->async_handshake(tlsServer_ ? asio::ssl::stream_base::server : asio::ssl::stream_base::client,
                          [self](asio::error_code ec) {
                              // Closing the socket completes pending operations with an error.
                              // This test, repeated in the other completions, keeps a deliberate
                              // close from being reported as a failure.
                              if (self->closed_) return;
                              if (ec) return self->End("no TLS handshake (" + ec.message() + ")");
                              self->Ready();
                          });
}

// Frames queued during the handshake go out first, since Write() only stores them until ready_ is
// set.
void RoomWire::Ready() {
    ready_ = true;
    if (!out_.empty() && !writing_) WriteNext();
    if (!closed_) ReadHeader();
}

void RoomWire::ReadHeader() {
    auto self = shared_from_this();
    self->AsyncRead(asio::buffer(header_, 4), [self](asio::error_code ec, size_t) {
        if (self->closed_) return;
        if (ec) return self->End(ec == asio::error::eof ? "closed by the other side" : ec.message());
        std::uint32_t n = ReadRoomFrameHeader(self->header_);
        // Three ranges: up to 4096 bytes is read, 4097 to 65536 is skipped with the connection
        // kept, and more ends it.
        if (n > kMaxSkippedFrameBytes) return self->End("a frame of " + std::to_string(n) + " bytes");
        if (n > static_cast<std::uint32_t>(kMaxMessageBytes)) return self->Skip(n, n);
        self->ReadBody(n);
    });
}

void RoomWire::ReadBody(std::uint32_t bytes) {
    auto self = shared_from_this();
    // The last body was moved out to the handler, so the buffer is sized afresh for each frame.
    body_.resize(bytes);
    self->AsyncRead(asio::buffer(body_.data(), bytes), [self](asio::error_code ec, size_t) {
        if (self->closed_) return;
        if (ec) return self->End(ec.message());
        if (self->handlers_.frame) self->handlers_.frame(std::move(self->body_));
        // The handler may have closed the wire. The next read starts only after it returns, so
        // frames arrive in order and one at a time.
        if (!self->closed_) self->ReadHeader();
    });
}

void RoomWire::Skip(std::uint32_t left, std::uint32_t total) {
    auto self = shared_from_this();
    // Discards in pieces to bound memory: 40000 bytes go as 16384, 16384 and 7232, while `total`
    // keeps the full length for the handler.
    body_.resize(std::min<std::uint32_t>(left, 16 * 1024));
    AsyncRead(asio::buffer(body_.data(), body_.size()),
                     [self, left, total](asio::error_code ec, size_t got) {
                         if (self->closed_) return;
                         if (ec) return self->End(ec.message());
                         auto rest = left - static_cast<std::uint32_t>(got);
                         if (rest > 0) return self->Skip(rest, total);
                         if (self->handlers_.oversized) self->handlers_.oversized(total);
                         if (!self->closed_) self->ReadHeader();
                     });
}

void RoomWire::Write(const std::string& payload) {
    if (closed_ || closing_ || dropping_) return;
    // Counts the 4 header bytes too, to match the whole frame size that WriteNext() subtracts once
    // it is sent.
    queued_ += payload.size() + 4;
    if (queued_ > kMaxQueuedBytes) {
        // Ended from a handler of its own: the caller may be in the middle of
        // sending to a whole room.
        dropping_ = true;
        auto self = shared_from_this();
        asio::post(socket_.get_executor(), [self] { self->End("the other side does not read what it is sent"); });
        return;
    }
    out_.push_back(RoomFrameHeader(static_cast<std::uint32_t>(payload.size())) + payload);
    if (!writing_ && ready_) WriteNext();
}

void RoomWire::WriteNext() {
    if (out_.empty()) {
        writing_ = false;
        if (closing_) Close();
        return;
    }
    writing_ = true;
    auto self = shared_from_this();
    auto done = [self](asio::error_code ec, size_t) {
        if (self->closed_) return;
        self->queued_ -= self->out_.front().size();
        // The frame leaves the queue only now, because the write was reading from its memory until
        // it completed.
        self->out_.pop_front();
        if (ec) return self->End(ec.message());
        self->WriteNext();
    };
    if (tls_)
        asio::async_write(*tls_, asio::buffer(out_.front()), std::move(done));
    else
        asio::async_write(socket_, asio::buffer(out_.front()), std::move(done));
}

// Refuses further writes but lets queued frames go out, including those still waiting for the
// handshake. Reading goes on meanwhile, so frames can still reach the handler.
void RoomWire::CloseWhenSent(double graceSeconds) {
    if (closed_ || closing_) return;
    closing_ = true;
    if (!writing_ && (ready_ || out_.empty())) return Close();
    // A peer that never reads would hold its socket for good: past the grace
    // what is unsent is thrown away (a reset, not a slow close).
    auto self = shared_from_this();
    grace_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(graceSeconds)));
    grace_.async_wait([self](asio::error_code ec) {
        // An error here means Close() cancelled the timer.
        if (ec || self->closed_) return;
        asio::error_code ignored;
        self->socket().set_option(asio::socket_base::linger(true, 0), ignored);
        self->Close();
    });
}

void RoomWire::Close() {
    if (closed_) return;
    closed_ = true;
    grace_.cancel();
    asio::error_code ignored;
    socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket().close(ignored);
}

// Closes before calling the handler, so a Write() or Close() made from inside it does nothing, and
// `ended` runs at most once.
void RoomWire::End(const std::string& why) {
    if (closed_) return;
    Close();
    if (handlers_.ended) handlers_.ended(why);
}

}  // namespace platform
