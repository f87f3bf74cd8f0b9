#pragma once
// The advertising service. There is no ad network on this hosted build, so the
// embedded service simulates one: every answer (initialisation, loads, the
// video's events) arrives later through the engine's posted calls, as a real
// network's would. Tests install their own or script the embedded one.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

enum class AdPosition { Top, Center, Bottom };
enum class AdKind { Rewarded, AppOpen };
// How the next simulated video ends.
enum class VideoOutcome { Finished, Error, Cancelled };

struct AdapterState {
    std::string name;
    bool ready = false;
    std::string description;
};

// Events of one show of a full-screen ad; any may be empty.
struct FullScreenEvents {
    std::function<void()> opened;
    std::function<void()> rewarded;
    std::function<void()> closed;
    std::function<void()> failedToShow;
};

class IAdsService {
public:
    virtual ~IAdsService() = default;
    virtual void Initialize(std::function<void(const std::vector<AdapterState>&)> done) = 0;
    // `done` gets the ad (0 when the load failed) and the response info or the error.
    virtual void Load(AdKind kind, const std::string& unitId,
                      std::function<void(int ad, const std::string& info)> done) = 0;
    virtual bool CanShow(int ad) const = 0;
    virtual void Show(int ad, FullScreenEvents events) = 0;
    virtual void DestroyAd(int ad) = 0;
    // A medium-rectangle banner, loaded at once; returns its id.
    virtual int CreateBanner(const std::string& unitId, AdPosition position) = 0;
    virtual void DestroyBanner(int banner) = 0;
    // Foreground (true) and background (false) notifications of the application.
    virtual int SubscribeAppState(std::function<void(bool foreground)> handler) = 0;
    virtual void UnsubscribeAppState(int id) = 0;
};

class SimulatedAds : public IAdsService {
public:
    void Initialize(std::function<void(const std::vector<AdapterState>&)> done) override;
    void Load(AdKind kind, const std::string& unitId,
              std::function<void(int ad, const std::string& info)> done) override;
    bool CanShow(int ad) const override;
    void Show(int ad, FullScreenEvents events) override;
    void DestroyAd(int ad) override;
    int CreateBanner(const std::string& unitId, AdPosition position) override;
    void DestroyBanner(int banner) override;
    int SubscribeAppState(std::function<void(bool foreground)> handler) override;
    void UnsubscribeAppState(int id) override;

    // The application went to the background or came back (the front end calls it).
    void SetForeground(bool foreground);
    // Back to a fresh service with nothing loaded.
    void Reset();

    struct Ad {
        AdKind kind;
        std::string unitId;
        bool showing = false;
    };
    std::vector<AdapterState> adapters{{"Simulated", true, "Simulated videos"}};
    bool failLoads = false;
    VideoOutcome nextOutcome = VideoOutcome::Finished;
    std::map<int, Ad> ads;             // loaded and not destroyed
    std::map<int, AdPosition> banners;  // on screen
    int shows = 0;

private:
    int nextId_ = 1;
    std::map<int, std::function<void(bool)>> appState_;
};

class Ads {
public:
    // The service in use: the one installed, or the embedded simulation.
    static IAdsService& Current();
    // Null goes back to the embedded simulation (not owned).
    static void Install(IAdsService* service);
    static SimulatedAds& Embedded();
};

}  // namespace platform
