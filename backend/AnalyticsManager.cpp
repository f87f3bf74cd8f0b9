/*
 * Turns game events into a name plus text parameters and passes them all through Record, which
 * writes one developer-log line and appends the event to a bounded in-memory queue. The typed
 * hooks differ just in the event name and keys they use and in how they convert numbers to text.
 * The banner setting and the review request at the end do not go through that queue.
 */
#include "backend/AnalyticsManager.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/hosted/StoreReview.h"

namespace game {
namespace {

// Formats 1200.0 as "1200" but 97.5 as "97.500000", because std::to_string writes six decimals for
// a double. The finite test keeps NaN and infinities away from the integer cast, and the 1e15
// bound keeps the value well inside the range of long long; anything beyond either takes the
// decimal form.
std::string Number(double v) {
    // Whole scores read as integers; accuracies keep their fraction.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

}  // namespace

// Searches in insertion order, so the first of two equal keys wins. An empty result can also mean
// that the parameter is present with an empty value.
std::string AnalyticsEvent::Param(const std::string& key) const {
    for (const auto& [k, v] : parameters)
        if (k == key) return v;
    return {};
}

void AnalyticsManager::Record(AnalyticsEvent e) {
    std::string line = "Analytics: " + e.name;
    for (const auto& [k, v] : e.parameters) line += " " + k + "=" + v;
    platform::Log::Message(line);
    // The event is moved from here, so the log line has to be built before this. With a limit of
    // 512, recording event 513 drops the oldest one.
    log_.push_back(std::move(e));
    while (log_.size() > kLogLimit) log_.pop_front();
}

void AnalyticsManager::AddEventBasic(const std::string& name) { Record({name, {}}); }

void AnalyticsManager::AddEventWithParameters(const std::string& action, const std::string& id,
                                              const std::string& value) {
    Record({action, {{id, value}}});
}

void AnalyticsManager::AddEventWithParameters(const std::string& action, const std::string& id, std::int32_t value) {
    // The converted value is a std::string, so this selects the text overload and does not call
    // itself.
    AddEventWithParameters(action, id, std::to_string(value));
}

void AnalyticsManager::AddEventSpendVirtualCurrency(const std::string& currencyName, const std::string& itemName,
                                                    std::int32_t value) {
    AnalyticsEvent e{"SpendVirtualCurrency", {{"currency", currencyName}, {"item", itemName}, {"value", std::to_string(value)}}};
    Record(std::move(e));
}

void AnalyticsManager::AddLevelBegin(const std::string& song, int campaignLevel, int difficulty) {
    AnalyticsEvent e{"LevelBegin",
                     {{"song", song}, {"level", std::to_string(campaignLevel)}, {"difficulty", std::to_string(difficulty)}}};
    Record(std::move(e));
}

// Accuracy and score go through Number, so a whole accuracy such as 100 is recorded as "100",
// without decimals.
void AnalyticsManager::AddLevelEnd(const std::string& song, int campaignLevel, int difficulty, int stars,
                                   float accuracy, double score) {
    AnalyticsEvent e{"LevelEnd",
                     {{"song", song},
                      {"level", std::to_string(campaignLevel)},
                      {"difficulty", std::to_string(difficulty)},
                      {"stars", std::to_string(stars)},
                      {"accuracy", Number(accuracy)},
                      {"score", Number(score)}}};
    Record(std::move(e));
}

// Uses the same three keys as LevelBegin, so a loss can be matched to its start by song, level and
// difficulty.
void AnalyticsManager::AddLevelLose(const std::string& song, int campaignLevel, int difficulty) {
    AnalyticsEvent e{"LevelLose",
                     {{"song", song}, {"level", std::to_string(campaignLevel)}, {"difficulty", std::to_string(difficulty)}}};
    Record(std::move(e));
}

void AnalyticsManager::AddChallengeBegin(const std::string& challengeName, bool paying) {
    AnalyticsEvent e{"ChallengeBegin", {{"challenge", challengeName}, {"paying", paying ? "true" : "false"}}};
    Record(std::move(e));
}

void AnalyticsManager::AddChallengeEnd(const std::string& challengeName, double score) {
    AnalyticsEvent e{"ChallengeEnd", {{"challenge", challengeName}, {"score", Number(score)}}};
    Record(std::move(e));
}

void AnalyticsManager::AddChallengeLose(const std::string& challengeName, int level) {
    AnalyticsEvent e{"ChallengeLose", {{"challenge", challengeName}, {"level", std::to_string(level)}}};
    Record(std::move(e));
}

void AnalyticsManager::StartRecieveingDL() {}

void RemoteConfigMng::Awake() {
    wantsUpdate_ = false;
    wantsLateUpdate_ = false;
    // Kept across scene loads by the persistent root it lives under.
    if (!platform::ClaimSingleton(instance_, this)) return;
    // Reached only when the claim succeeds. The value is static, so a component whose claim is
    // refused leaves the current setting alone.
    bannerType = BANNER_TYPE_BOTH;
}

// Leaves a line in the developer log but adds no AnalyticsEvent, so the request does not show up
// in AnalyticsManager::Log.
void StoreReviewManager::RequestReview() {
    platform::Log::Message("StoreReview: RequestReview");
    platform::StoreReview::Current().Request();
}

}  // namespace game
