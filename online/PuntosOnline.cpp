/*
 * Works out match points from the rank table and the arguments alone, keeping no state. GetRank
 * turns points into a rank, and the top rank, recognised by sharing its name with the table's last
 * entry, is exempt from stake and loss. Where no rank is found, nothing is staked or lost.
 */
#include "online/PuntosOnline.h"

#include <algorithm>

namespace game {

bool PuntosOnline::EsRangoMaximo(const RanksList& ranks, int points) {
    const RankData* r = ranks.GetRank(points);
    return r && !ranks.data.empty() && r->rankName == ranks.data.back().rankName;
}

int PuntosOnline::Apuesta(const RanksList& ranks, int points) {
    const RankData* r = ranks.GetRank(points);
    if (!r || EsRangoMaximo(ranks, points)) return 0;
    // With 30 points and losePoints 50 the stake is 30. The inner max keeps clamp's upper bound
    // from falling below 0, which std::clamp requires.
    return std::clamp(r->losePoints, 0, std::max(points, 0));
}

int PuntosOnline::TrasDerrota(const RanksList& ranks, int points) {
    const RankData* r = ranks.GetRank(points);
    if (!r || EsRangoMaximo(ranks, points)) return points;
    return std::max(0, points - r->losePoints);
}

float PuntosOnline::Factor(const RanksList& ranks, OnlineDifficulty difficulty) {
    switch (difficulty) {
        case OnlineDifficulty::Easy: return ranks.difModifierEasy;
        case OnlineDifficulty::Medium: return ranks.difModifierMedium;
        case OnlineDifficulty::Hard: return ranks.difModifierHard;
    }
    return 1.0f;
}

int PuntosOnline::CantidadSemanal(OnlineDifficulty difficulty) {
    switch (difficulty) {
        case OnlineDifficulty::Easy: return 50;
        case OnlineDifficulty::Medium: return 100;
        case OnlineDifficulty::Hard: return 200;
    }
    return 0;
}

// Half the maximum score with extra 20, base 10 and factor 1.5 gives (10 + 10) * 1.5 = 30. A
// maxScore of 0 leaves only the base.
int PuntosOnline::PuntosDeVictoria(const RanksList& ranks, float score, float maxScore, OnlineDifficulty difficulty) {
    float parte = maxScore > 0 ? score / maxScore : 0.f;
    float g = (parte * static_cast<float>(ranks.winPointsExtra) + static_cast<float>(ranks.winPointsBase)) *
              Factor(ranks, difficulty);
    return static_cast<int>(g);
}

PuntosOnline::Veredicto PuntosOnline::Decidir(float mine, float rival) {
    if (rival < mine) return Veredicto::Gano;
    if (rival > mine) return Veredicto::Perdio;
    return Veredicto::Empate;
}

}  // namespace game
