#pragma once
// Analytics call points and the in-store review prompt. No analytics, remote
// configuration or review service is connected: every hook returns at once and
// only records the event, in an in-memory log and the developer log, so that
// the call points can be checked. A service can be attached behind the hooks
// without changing any caller.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"

namespace game {

struct AnalyticsEvent {
    std::string name;
    // Parameter name and value as text, in the call's order.
    std::vector<std::pair<std::string, std::string>> parameters;

    // The value of a parameter; empty when the event has none of that name.
    std::string Param(const std::string& key) const;
};

// The hooks are static and callable before or without any component; the
// component of the first scene is where the call points reach them.
class AnalyticsManager : public platform::Component {
public:
    // The log keeps the latest events only, so a long run cannot grow it without end.
    static constexpr std::size_t kLogLimit = 512;

    static AnalyticsManager* Instance() { return instance_; }

    static void AddEventBasic(const std::string& name);
    static void AddEventWithParameters(const std::string& action, const std::string& id, const std::string& value);
    static void AddEventWithParameters(const std::string& action, const std::string& id, std::int32_t value);
    static void AddEventSpendVirtualCurrency(const std::string& currencyName, const std::string& itemName,
                                             std::int32_t value);
    static void AddLevelBegin(const std::string& song, int campaignLevel, int difficulty);
    static void AddLevelEnd(const std::string& song, int campaignLevel, int difficulty, int stars, float accuracy,
                            double score);
    static void AddLevelLose(const std::string& song, int campaignLevel, int difficulty);
    static void AddChallengeBegin(const std::string& challengeName, bool paying);
    static void AddChallengeEnd(const std::string& challengeName, double score);
    static void AddChallengeLose(const std::string& challengeName, int level);
    // Reception of dynamic links; nothing calls it.
    static void StartRecieveingDL();

    // The latest events, oldest first: what a connected service would have been sent.
    static const std::deque<AnalyticsEvent>& Log() { return log_; }
    static void ClearLog() { log_.clear(); }

    // The remote-configuration defaults; empty.
    static inline std::map<std::string, std::string> defaultValues;

protected:
    void Awake() override {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
        platform::ClaimSingleton(instance_, this);
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static void Record(AnalyticsEvent e);

    static inline AnalyticsManager* instance_ = nullptr;
    static inline std::deque<AnalyticsEvent> log_;
};

// The banner placement under the remote key; "both" from creation on. Nothing
// reads it.
class RemoteConfigMng : public platform::Component {
public:
    static constexpr const char* KEY_BANNER = "AND_bannerType";
    static constexpr const char* BANNER_TYPE_MENU = "menu";
    static constexpr const char* BANNER_TYPE_BOTH = "both";
    static constexpr const char* BANNER_TYPE_GAME = "game";

    static RemoteConfigMng* Instance() { return instance_; }
    static inline std::string bannerType = BANNER_TYPE_MENU;

protected:
    void Awake() override;
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline RemoteConfigMng* instance_ = nullptr;
};

// The in-store review prompt, asked when the results animation ends; handed
// to the platform's review service.
class StoreReviewManager : public platform::Component {
public:
    static StoreReviewManager* Instance() { return instance_; }

    void RequestReview();

protected:
    void Awake() override {
        wantsUpdate_ = false;
        wantsLateUpdate_ = false;
        platform::ClaimSingleton(instance_, this, false);
    }
    void OnDestroy() override { platform::ReleaseSingleton(instance_, this); }

private:
    static inline StoreReviewManager* instance_ = nullptr;
};

// A start-up hook of the analytics service; nothing calls it.
struct GlobalManager {
    static void StartManager() {}
};

}  // namespace game
