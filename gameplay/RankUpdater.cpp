/*
 * Shows the rank for a number of points and animates the display between two totals.
 * UpdateProgress stores and saves the new points, then passes the old and new totals to Animar,
 * which starts UpdateBar; that coroutine steps mostrados_ toward the target through Mostrar.
 */
#include "gameplay/RankUpdater.h"

#include <algorithm>

#include "core/state/GlobalData.h"
#include "core/state/SaveManager.h"
#include "online/PuntosOnline.h"
#include "platform/engine/Log.h"
#include "services/LanguageManager.h"

namespace game {

float RankUpdater::Relleno(const RanksList& ranks, int points) {
    const RankData* r = ranks.GetRank(points);
    if (!r) return 0;
    if (PuntosOnline::EsRangoMaximo(ranks, points)) return 1;
    if (r->pointsToNextLevel <= 0) return 0;
    // With rangeMin 100 and pointsToNextLevel 50, 120 points fill 20/50 = 0.4.
    return std::clamp(static_cast<float>(points - r->rangeMin) / static_cast<float>(r->pointsToNextLevel), 0.f, 1.f);
}

std::string RankUpdater::Nombre(const RankData& rank) {
    const char* nivel = rank.level == 1 ? "I" : rank.level == 2 ? "II" : "III";
    return LanguageManager::Trad(rank.rankID) + " " + nivel;
}

void RankUpdater::Mostrar(int points) {
    // Set before the rank look-up, so the loop in UpdateBar still advances and ends when no rank
    // is found.
    mostrados_ = points;
    RanksList* ranks = GlobalData::GetRanksList();
    currentRank = ranks ? ranks->GetRank(points) : nullptr;
    if (!currentRank) return;
    if (platform::Image* i = _rankIcon.Get()) i->sprite = currentRank->icon;
    if (platform::Image* b = _rankProgressBar.Get()) b->fillAmount = Relleno(*ranks, points);
    if (platform::Text* t = _rankName.Get()) {
        t->supportRichText = false;
        t->text = Nombre(*currentRank);
    }
}

void RankUpdater::CheckRank() { Mostrar(GlobalData::rankPoints); }

void RankUpdater::UpdateProgress(int progressValue, std::function<void()> afterUpdate, bool delay) {
    platform::Log::Message("UpdateProgress");
    int desde = GlobalData::rankPoints;
    // The points are the player's as soon as they are won or lost.
    GlobalData::rankPoints = std::max(progressValue, 0);
    if (GlobalData* g = GlobalData::Singleton()) g->SaveData(false);
    if (SaveManager* s = SaveManager::Instance) s->SaveGameData(false);
    Animar(desde, GlobalData::rankPoints, std::move(afterUpdate), delay);
}

void RankUpdater::Animar(int desde, int hasta, std::function<void()> afterUpdate, bool delay) {
    Mostrar(desde);
    _afterUpdate = afterUpdate ? std::move(afterUpdate) : [] {};
    // Stops a count already under way, so two coroutines don't pull mostrados_ toward different
    // targets. The earlier callback has been replaced by now and won't run.
    if (_corrutine) StopCoroutine(_corrutine);
    _corrutine = StartCoroutine(UpdateBar(hasta, delay));
}

platform::Routine RankUpdater::UpdateBar(int target, bool delay) {
    platform::Log::Message("UpdateBar");
    if (delay) co_await platform::WaitForSeconds{2.5};
    while (mostrados_ != target) {
        co_await platform::EndOfFrame{};
        Mostrar(mostrados_ + (target > mostrados_ ? 1 : -1));
    }
    // Cleared before the callback, which may start a new count through Animar. The callback is
    // copied because that would replace _afterUpdate while it runs.
    _corrutine = 0;
    auto after = _afterUpdate;
    if (after) after();
}

}  // namespace game
