#pragma once
// The in-process room service: clients made from one LocalRoomHub meet each
// other in its rooms, with the same rules as the room server (the same hub
// code runs behind both). The game's default has one hub and one client, so a
// search never meets a human and ends in the game's bot fallback.
//
// With no thread of its own, the hub is swept for silent clients whenever one
// of its clients pumps: a client counts as heard from each time it pumps, so a
// client whose game stopped pumping is declared gone after the time-out. By
// default there is none: clients that share a process also share its pace (a
// slow test, a debugger), so only a hub given a time-out (the contract tests)
// declares anyone silent.
#include <map>
#include <memory>

#include "platform/hosted/RoomClient.h"
#include "platform/hosted/RoomHub.h"

namespace platform {

class LocalRoomService;

class LocalRoomHub {
public:
    explicit LocalRoomHub(RoomHub::Options options = DefaultOptions());
    // RoomHub's defaults without the time-out.
    static RoomHub::Options DefaultOptions();
    RoomHub& hub() { return hub_; }

private:
    friend class LocalRoomService;
    struct Link {
        LocalRoomService* client = nullptr;
        std::uint64_t epoch = 0;
    };
    std::map<int, Link> links_;
    RoomHub hub_;
};

class LocalRoomService : public RoomClientBase {
public:
    explicit LocalRoomService(std::shared_ptr<LocalRoomHub> hub);
    ~LocalRoomService() override;

    // Tests: stop (or resume) being heard from, as a hung game would.
    void SetSilent(bool silent) { silent_ = silent; }
    // Tests: vanish without saying goodbye, as a killed game would.
    void Vanish();

protected:
    void TransportOpen(std::uint64_t epoch) override;
    void TransportSend(std::string payload) override;
    void TransportClose() override;
    void BeforePump() override;

private:
    friend class LocalRoomHub;
    void Detach(const char* why);
    std::shared_ptr<LocalRoomHub> hub_;
    int peer_ = 0;
    bool silent_ = false;
};

}  // namespace platform
