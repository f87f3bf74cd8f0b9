#pragma once
// The HTTP(S) server of zunquenzo-server, hardened for the open network.
//
// The library serves a fixed pool of threads and gives each read a time-out
// that every byte restarts, so a few clients that drip a header line now and
// then hold every thread. Here each connection has a thread of its own (up to
// a cap in all and per address), a request must arrive whole (headers and
// body) within a deadline and its answer must leave within one, and an idle
// connection is closed; connections over a cap are answered 503 and closed.
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace server {

struct HttpLimits {
    double requestSeconds = 10;  // headers and body arrive in this time; the answer leaves in it
    double idleSeconds = 5;      // between two requests of one connection
    int maxConnections = 256;    // open at once, in all
    int maxPerAddress = 16;      // open at once from one IPv4 address or IPv6 /64
    int maxRequestsPerConnection = 100;
};

// A server with these limits; HTTPS when a certificate and key are given
// (throws std::runtime_error when they cannot be used).
std::unique_ptr<httplib::Server> MakeGuardedHttp(const HttpLimits& limits,
                                                 const std::string& certFile,
                                                 const std::string& keyFile);

// Once bound: a listen queue deep enough for a burst of connections (the
// library's holds 5, and a connection past it waits a second or more).
void ListenDeep(httplib::Server& server);

// The calling request's connection is closed once its answer is sent (for a
// refusal sent before its body was read).
void CloseAfterThisAnswer();

}  // namespace server
