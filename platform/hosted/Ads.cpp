/*
 * Simulates ads by keeping them in a map and posting the answers through Later. Load reserves an
 * id and adds the ad when its posted call runs; Show marks it as showing, and the posted events
 * remove it. Ads, banners and app-state handlers take their ids from one counter that starts at 1,
 * which leaves 0 free for a failed load. App-state changes are passed on at once, not posted.
 */
#include "platform/hosted/Ads.h"

#include "platform/engine/Engine.h"

namespace platform {

namespace {
IAdsService*& Installed() {
    static IAdsService* service = nullptr;
    return service;
}

// Answers come in a later frame; without an engine there is no later, so now.
void Later(std::function<void()> call) {
    if (Engine* e = Engine::CurrentOrNull())
        e->Post(std::move(call));
    else
        call();
}

void Run(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

SimulatedAds& Ads::Embedded() {
    static SimulatedAds simulated;
    return simulated;
}

IAdsService& Ads::Current() { return Installed() ? *Installed() : Embedded(); }

void Ads::Install(IAdsService* service) { Installed() = service; }

void SimulatedAds::Initialize(std::function<void(const std::vector<AdapterState>&)> done) {
    Later([done = std::move(done), states = adapters] {
        if (done) done(states);
    });
}

void SimulatedAds::Load(AdKind kind, const std::string& unitId,
                        std::function<void(int, const std::string&)> done) {
    if (failLoads) {
        Later([done = std::move(done)] {
            if (done) done(0, "No fill");
        });
        return;
    }
    int id = nextId_++;
    Later([this, id, kind, unitId, done = std::move(done)] {
        // Stored before done runs, so done can show the ad straight away; until then CanShow(id)
        // is false.
        ads[id] = Ad{kind, unitId};
        if (done) done(id, "simulated " + unitId);
    });
}

bool SimulatedAds::CanShow(int ad) const {
    auto it = ads.find(ad);
    return it != ads.end() && !it->second.showing;
}

void SimulatedAds::Show(int ad, FullScreenEvents events) {
    if (!CanShow(ad)) {
        Later([events = std::move(events)] { Run(events.failedToShow); });
        return;
    }
    // Makes a second Show of the same ad fail while the events of this one are pending.
    ads[ad].showing = true;
    ++shows;
    // An ad shows once; the events of this show still arrive if it is destroyed meanwhile.
    Later([this, ad, outcome = nextOutcome, kind = ads[ad].kind, events = std::move(events)] {
        // Outcome and kind were read when Show was called, so changing nextOutcome afterwards does
        // not touch this show.
        if (outcome == VideoOutcome::Error) {
            ads.erase(ad);
            Run(events.failedToShow);
            return;
        }
        Run(events.opened);
        if (outcome == VideoOutcome::Finished && kind == AdKind::Rewarded) Run(events.rewarded);
        // Erased before closed runs, so a handler that asks CanShow(ad) gets false.
        ads.erase(ad);
        Run(events.closed);
    });
}

void SimulatedAds::DestroyAd(int ad) { ads.erase(ad); }

int SimulatedAds::CreateBanner(const std::string&, AdPosition position) {
    int id = nextId_++;
    banners[id] = position;
    return id;
}

void SimulatedAds::DestroyBanner(int banner) { banners.erase(banner); }

int SimulatedAds::SubscribeAppState(std::function<void(bool)> handler) {
    int id = nextId_++;
    appState_[id] = std::move(handler);
    return id;
}

void SimulatedAds::UnsubscribeAppState(int id) { appState_.erase(id); }

void SimulatedAds::SetForeground(bool foreground) {
    auto copy = appState_;  // a handler may unsubscribe
    // Because of the copy, a handler removed during the round is still called in it.
    for (auto& [id, h] : copy)
        if (h) h(foreground);
}

// Also drops the app-state handlers and starts the ids at 1 again.
void SimulatedAds::Reset() { *this = SimulatedAds(); }

}  // namespace platform
