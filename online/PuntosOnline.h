#pragma once
// The arithmetic of an online match's rank points and weekly score: the stake
// taken when the match starts and given back, exactly, at the results; the
// verdict on both final scores; the points of a win and the weekly amounts.
#include "core/content/OnlineSongList.h"
#include "core/content/RanksList.h"

namespace game {

class PuntosOnline {
public:
    enum class Veredicto { Gano = 0, Empate = 1, Perdio = 2 };

    // True at the ladder's top rank (no stake, no loss there).
    static bool EsRangoMaximo(const RanksList& ranks, int points);
    // The stake of a match starting at `points`: the current rank's losePoints,
    // none at the top rank, never more than the points held.
    static int Apuesta(const RanksList& ranks, int points);
    // What a loss takes from `points` (the stake given back already): the
    // current rank's losePoints, none at the top rank; never below 0.
    static int TrasDerrota(const RanksList& ranks, int points);
    // Points of a win with `score` of `maxScore` at `difficulty`, truncated
    // toward zero.
    static int PuntosDeVictoria(const RanksList& ranks, float score, float maxScore, OnlineDifficulty difficulty);
    static float Factor(const RanksList& ranks, OnlineDifficulty difficulty);
    static int CantidadSemanal(OnlineDifficulty difficulty);
    // Won when the rival's score is below the player's.
    static Veredicto Decidir(float mine, float rival);
};

}  // namespace game
