#include "menu/ChallengesManager.h"

#include "backend/AnalyticsManager.h"
#include "backend/ServerTimeManager.h"
#include "core/content/ChallengeData.h"
#include "core/state/GlobalData.h"
#include "core/state/MngCurrency.h"
#include "platform/engine/Log.h"

namespace game {

bool ChallengesManager::PlayWithCurrency() {
    std::shared_ptr<ChallengeData> c = GlobalData::GetChallenge(_challengeIndex);
    if (!c) return false;
    if (c->ChallengeId() == "secreto" && !timeChecked) {
        ServerTimeManager* clock = ServerTimeManager::Instance();
        if (!clock || !clock->Online()) {
            lastMessage = "check_internet_connection";
            return false;
        }
        timeChecked = true;
    }
    int cost = c->EntryCost();
    bool gemas = c->EntryCurrency() == CurrencyType::Gemas;
    if (!(gemas ? MngCurrency::CanBuy(0, cost) : MngCurrency::CanBuy(cost, 0))) {
        lastMessage = gemas ? "shop_not_gems" : "shop_not_gold";
        return false;
    }
    _paying = true;
    if (gemas)
        MngCurrency::RestGemas(cost, true);
    else
        MngCurrency::RestMonedas(cost, true);
    OpenChallenge();
    return true;
}

void ChallengesManager::OpenChallenge() {
    platform::Log::Message("El Challenge index es: " + std::to_string(_challengeIndex));
    GlobalData::UnlockNewChallenge(_challengeIndex);
    if (std::shared_ptr<ChallengeData> c = GlobalData::GetChallenge(_challengeIndex)) {
        AnalyticsManager::AddChallengeBegin(c->ChallengeId(), _paying);
        AnalyticsManager::AddEventWithParameters("ChallengeBegin_2", "challenge_name", c->ChallengeId());
    }
    lastMessage = "begin_challenge";
}

}  // namespace game
