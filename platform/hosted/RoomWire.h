#pragma once
// One TCP connection carrying room-service frames (a uint32 length, then the
// payload), for the room server and its client. Every member runs on the
// thread of the connection's io_context. Frames over kMaxMessageBytes are
// reported and skipped; past kMaxSkippedFrameBytes the connection ends.
// Over TLS the handshake comes first; what is written before it waits.
// Included only by .cpp files of the platform and the server.
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class RoomWire : public std::enable_shared_from_this<RoomWire> {
public:
    // A peer that lets more than this wait unread is dropped.
    static constexpr size_t kMaxQueuedBytes = 1024 * 1024;

    struct Handlers {
        std::function<void(std::string payload)> frame;
        std::function<void(std::uint32_t bytes)> oversized;
        std::function<void(const std::string& why)> ended;  // not after Close()
    };

    explicit RoomWire(asio::ip::tcp::socket socket);
    // Over TLS: as the server, or as a client that checks the server's
    // certificate against `host`.
    RoomWire(asio::ip::tcp::socket socket, asio::ssl::context& tls, bool asServer, const std::string& host = {});
    asio::ip::tcp::socket& socket() { return tls_ ? tls_->next_layer() : socket_; }

    void Start(Handlers handlers);
    void Write(const std::string& payload);
    // Ends the connection once what is queued is written, or after
    // `graceSeconds` whatever is still unsent; no `ended` follows.
    void CloseWhenSent(double graceSeconds = kCloseGraceSeconds);
    static constexpr double kCloseGraceSeconds = 2.0;
    // Ends it now; no `ended` follows.
    void Close();
    bool closed() const { return closed_; }

private:
    void ReadHeader();
    void ReadBody(std::uint32_t bytes);
    void Skip(std::uint32_t left, std::uint32_t total);
    void WriteNext();
    void End(const std::string& why);
    void Ready();
    template <class Buffers, class Handler>
    void AsyncRead(const Buffers& buffers, Handler handler) {
        if (tls_)
            asio::async_read(*tls_, buffers, std::move(handler));
        else
            asio::async_read(socket_, buffers, std::move(handler));
    }

    asio::ip::tcp::socket socket_;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket>> tls_;
    bool tlsServer_ = false;
    bool ready_ = false;  // after the handshake, or at once without TLS
    asio::steady_timer grace_;
    Handlers handlers_;
    unsigned char header_[4] = {};
    std::string body_;
    std::deque<std::string> out_;
    size_t queued_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool dropping_ = false;
    bool closed_ = false;
};

}  // namespace platform
