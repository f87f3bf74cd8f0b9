/*
 * Maps a point total to a rank and derives the ladder's ranges from a few tuning values. FromJson
 * takes each rank's columns as stored and does not call CreateData, which overwrites the derived
 * ones when a caller asks for it.
 */
#include "core/content/RanksList.h"

namespace game {

using platform::Json;

const RankData* RanksList::GetRank(int currentPoints) const {
    if (data.empty()) return nullptr;
    // Points are never negative; a negative total counts as none.
    if (currentPoints <= 0) return &data.front();
    // Ranges exclude their lower end and include their upper one: with 0 to 40 and 40 to 93, 40
    // points give the first rank and 41 the second. The last rank is taken without a range test,
    // so it also catches a total that falls in a gap between stored ranges.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const RankData& r = data[i];
        if (i + 1 == data.size() || (r.rangeMin < currentPoints && currentPoints <= r.RangeMax)) return &r;
    }
    return &data.back();
}

// Each rank builds on the one before it, so the loop must run from the lowest up. Only the
// defaults and the previous rank are read, so running it again gives the same ladder.
void RanksList::CreateData() {
    for (std::size_t i = 0; i < data.size(); ++i) {
        RankData& r = data[i];
        if (i == 0) {
            r.pointsToNextLevel = defaultPointsToNextLevel;
            r.rangeMin = 0;
            r.losePoints = defaultLosePoints;
        } else {
            const RankData& prev = data[i - 1];
            // With the default values the steps are 40, then 40 + 5 + 8 = 53, then 53 + 5 + 16 =
            // 74, giving upper ends of 40, 93 and 167.
            r.pointsToNextLevel = prev.pointsToNextLevel + valorSumado + static_cast<int>(i) * valorExponencial;
            r.rangeMin = prev.RangeMax;
            r.losePoints = prev.losePoints + 2;
        }
        r.RangeMax = r.rangeMin + r.pointsToNextLevel;
    }
}

RanksList RanksList::FromJson(const Json& j) {
    RanksList l;
    l.winPointsBase = platform::JsonInt(j, "winPointsBase", l.winPointsBase);
    l.winPointsExtra = platform::JsonInt(j, "winPointsExtra", l.winPointsExtra);
    l.defaultLosePoints = platform::JsonInt(j, "defaultLosePoints", l.defaultLosePoints);
    l.defaultPointsToNextLevel = platform::JsonInt(j, "defaultPointsToNextLevel", l.defaultPointsToNextLevel);
    l.difModifierEasy = platform::JsonGetFloat(j, "difModifierEasy", l.difModifierEasy);
    l.difModifierMedium = platform::JsonGetFloat(j, "difModifierMedium", l.difModifierMedium);
    l.difModifierHard = platform::JsonGetFloat(j, "difModifierHard", l.difModifierHard);
    l.valorSumado = platform::JsonInt(j, "valorSumado", l.valorSumado);
    l.valorExponencial = platform::JsonInt(j, "valorExponencial", l.valorExponencial);
    // The values are matched by position, so their order must follow the fields of RankData.
    if (const Json* d = platform::JsonMember(j, "data"); d && d->is_array())
        for (const Json& e : *d)
            l.data.push_back({platform::JsonString(e, "rankName"), platform::JsonInt(e, "pointsToNextLevel"),
                              platform::JsonString(e, "rankID"), platform::JsonInt(e, "level"),
                              platform::JsonString(e, "icon"), platform::JsonInt(e, "rangeMin"),
                              platform::JsonInt(e, "RangeMax"), platform::JsonInt(e, "losePoints")});
    return l;
}

}  // namespace game
