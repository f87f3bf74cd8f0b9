/*
 * Joins clients to a RoomHub in the same process by direct calls instead of a socket. The hub
 * knows a client by its peer number; links_ maps that number to the client and its connection
 * epoch. What the hub sends goes through the link into the client's inbox and waits there for its
 * Pump.
 */
#include "platform/hosted/LocalRoomService.h"

namespace platform {

RoomHub::Options LocalRoomHub::DefaultOptions() {
    RoomHub::Options o;
    o.timeoutSeconds = 0;
    return o;
}

LocalRoomHub::LocalRoomHub(RoomHub::Options options)
    : hub_(
          std::move(options),
          [this](int peer, std::string payload) {
              auto it = links_.find(peer);
              if (it != links_.end()) it->second.client->Arrived(it->second.epoch, std::move(payload));
          },
          [this](int peer) {
              auto it = links_.find(peer);
              if (it == links_.end()) return;
              Link link = it->second;
              links_.erase(it);
              // With peer_ at zero, later sends and detaches do nothing.
              if (link.client->peer_ == peer) link.client->peer_ = 0;
              link.client->Ended(link.epoch, RoomDisconnectCause::ServerClosed);
          }) {}

LocalRoomService::LocalRoomService(std::shared_ptr<LocalRoomHub> hub) : hub_(std::move(hub)) {
    logPrefix_ = "Rooms (in-process)";
}

LocalRoomService::~LocalRoomService() { Vanish(); }

void LocalRoomService::Vanish() { Detach("connection lost"); }

void LocalRoomService::Detach(const char* why) {
    if (peer_ == 0) return;
    int peer = peer_;
    // Peer and link go before RemovePeer, so a hub callback for this peer finds no link and
    // reports no end.
    peer_ = 0;
    hub_->links_.erase(peer);
    hub_->hub().RemovePeer(peer, why);
}

void LocalRoomService::TransportOpen(std::uint64_t epoch) {
    Vanish();
    peer_ = hub_->hub().AddPeer();
    hub_->links_[peer_] = LocalRoomHub::Link{this, epoch};
}

void LocalRoomService::TransportSend(std::string payload) {
    if (peer_ == 0) return;
    if (payload.size() > static_cast<size_t>(kMaxMessageBytes))
        hub_->hub().Oversized(peer_, static_cast<std::uint32_t>(payload.size()));
    else
        hub_->hub().Receive(peer_, payload);
}

void LocalRoomService::TransportClose() { Detach("closed"); }

void LocalRoomService::BeforePump() {
    auto now = RoomHub::Clock::now();
    // Touched before the sweep, so a pumping client does not time itself out.
    if (peer_ != 0 && !silent_) hub_->hub().Touch(peer_, now);
    hub_->hub().Sweep(now);
}

}  // namespace platform
