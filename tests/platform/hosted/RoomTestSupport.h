/*
 * Turns what a room client hears into plain vectors a test can compare. Recorder hooks itself into
 * one service as its callbacks, template handlers and view handlers; each event becomes a line in
 * one shared list, so the order across different kinds of event is kept, and calls and objects are
 * also stored whole. The pumping helpers drive several services in turn on the calling thread
 * until a condition or a deadline ends the loop.
 */
#pragma once
// Bare room clients for the contract suite and the benchmarks: a recorder of
// every callback, object and call, and pumping until something happens.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosted/RoomService.h"

namespace roomtest {

using namespace platform;

// Records what one client hears, as short lines ("joined", "left 2",
// "call SubmitSkin from 1 on 1001", "create 1001", "destroy 1001", ...).
class Recorder : public RoomCallbacks {
public:
    // The handlers registered here capture this recorder's address, and the destructor calls the
    // service, so the service must outlive the recorder.
    explicit Recorder(IRoomService& service, std::vector<std::string> templates = {"PlayerNet"})
        : service_(service) {
        service_.AddCallbacks(this);
        for (const auto& name : templates)
            service_.RegisterTemplate(
                name, RoomTemplate{[this](const RoomObject& o) {
                                       lines.push_back("create " + std::to_string(o.viewId));
                                       objects.push_back(o);
                                       // Hooks up the new object's view at once, so calls on it
                                       // reach Heard without the test asking.
                                       service_.RegisterView(o.viewId, [this](const RoomCall& c) { Heard(c); });
                                   },
                                   [this](const RoomObject& o) {
                                       lines.push_back("destroy " + std::to_string(o.viewId));
                                   }});
    }
    ~Recorder() override { service_.RemoveCallbacks(this); }

    // For views that no template handler of this recorder has registered, such as a scene view
    // with a fixed id.
    void ListenTo(int sceneView) {
        service_.RegisterView(sceneView, [this](const RoomCall& c) { Heard(c); });
    }
    // The line leaves the arguments out; tests that need them read the stored call.
    void Heard(const RoomCall& c) {
        calls.push_back(c);
        lines.push_back("call " + c.method + " from " + std::to_string(c.senderActor) + " on " +
                        std::to_string(c.viewId));
    }
    // Matches whole lines, so "create 100" does not find "create 1001".
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }

    void OnConnectedToMaster() override { lines.push_back("connected"); }
    void OnDisconnected(RoomDisconnectCause cause) override {
        lines.push_back(std::string("disconnected ") + RoomDisconnectCauseName(cause));
    }
    void OnCreatedRoom() override { lines.push_back("created"); }
    void OnJoinedRoom() override { lines.push_back("joined"); }
    void OnLeftRoom() override { lines.push_back("left room"); }
    // Only the code is recorded, so expectations do not depend on the message's wording.
    void OnCreateRoomFailed(short code, const std::string&) override {
        lines.push_back("create failed " + std::to_string(code));
    }
    void OnJoinRoomFailed(short code, const std::string&) override {
        lines.push_back("join failed " + std::to_string(code));
    }
    void OnJoinRandomFailed(short code, const std::string&) override {
        lines.push_back("random failed " + std::to_string(code));
    }
    void OnPlayerEnteredRoom(const RoomPlayer& p) override {
        lines.push_back("entered " + std::to_string(p.actor));
    }
    void OnPlayerLeftRoom(const RoomPlayer& p) override {
        lines.push_back("gone " + std::to_string(p.actor));
    }
    void OnMasterClientSwitched(const RoomPlayer& p) override {
        lines.push_back("master " + std::to_string(p.actor));
    }
    void OnRoomOpenChanged(bool open) override { lines.push_back(open ? "opened" : "closed"); }

    std::vector<std::string> lines;
    std::vector<RoomCall> calls;
    std::vector<RoomObject> objects;

private:
    IRoomService& service_;
};

// Pumps every client until `done` holds or `seconds` pass; true when it held.
inline bool PumpUntil(const std::vector<IRoomService*>& clients, const std::function<bool()>& done,
                      double seconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Pumping comes before both checks, so even a zero timeout gives each client one round,
        // and a condition met in the last round still counts.
        for (auto* c : clients) c->Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Pumps for a while, for checks that something does not happen.
inline void PumpFor(const std::vector<IRoomService*>& clients, double seconds) {
    // The condition never holds, so the full time is spent and the false result means nothing.
    PumpUntil(clients, [] { return false; }, seconds);
}

}  // namespace roomtest
