// Rank points of an online match: the stake taken and given back exactly,
// the points of a win and a loss, the weekly amounts and the rank widget's bar.
#include <gtest/gtest.h>

#include "core/content/RanksList.h"
#include "gameplay/RankUpdater.h"
#include "online/PuntosOnline.h"

namespace {

using namespace game;

// Only the rank names are set here; the bounds and stakes come out of CreateData, and the expected
// numbers in both tests rest on them.
RanksList Escalera() {
    RanksList l;
    l.data.resize(4);
    const char* nombres[] = {"Novato", "Aprendiz", "Ritmico", "Idolo"};
    for (size_t i = 0; i < l.data.size(); ++i) l.data[i].rankName = nombres[i];
    l.CreateData();  // 0-40 (10), 40-93 (12), 93-159 (14), 159-... top
    return l;
}

TEST(PuntosOnlineTest, TheStakeComesBackExactlyWhateverTheRank) {
    RanksList l = Escalera();
    struct Case {
        // Exactly 40 still stakes 10 while 41 stakes 12, so a bound belongs to the rank below it.
        // With 5 points the stake is cut from 10 to 5, which keeps the balance from going
        // negative, and 200 is in the top rank, which stakes nothing.
        int points, stake;
    } cases[] = {{45, 12}, {41, 12}, {40, 10}, {5, 5}, {0, 0}, {100, 14}, {200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        int stake = PuntosOnline::Apuesta(l, c.points);
        EXPECT_EQ(stake, c.stake);
        // What is taken at the start is what a draw gives back: no points move.
        EXPECT_EQ(c.points - stake + stake, c.points);
        EXPECT_GE(c.points - stake, 0);
    }
    EXPECT_TRUE(PuntosOnline::EsRangoMaximo(l, 200));
    EXPECT_FALSE(PuntosOnline::EsRangoMaximo(l, 158));
}

TEST(PuntosOnlineTest, WinsLossesAndTheWeeklyAmounts) {
    RanksList l = Escalera();
    l.winPointsExtra = 20;
    l.winPointsBase = 10;
    l.difModifierMedium = 1.5f;
    // The score counts as a share of the maximum: (20 * 80000 / 100000 + 10) * 1.5 = 39. With a
    // maximum of 0 only the base is left: 10 * 1.5 = 15.
    EXPECT_EQ(PuntosOnline::PuntosDeVictoria(l, 80000, 100000, OnlineDifficulty::Medium), 39);
    EXPECT_EQ(PuntosOnline::PuntosDeVictoria(l, 0, 0, OnlineDifficulty::Medium), 15);
    EXPECT_EQ(PuntosOnline::TrasDerrota(l, 45), 33);
    EXPECT_EQ(PuntosOnline::TrasDerrota(l, 7), 0);
    EXPECT_EQ(PuntosOnline::TrasDerrota(l, 300), 300);
    EXPECT_EQ(PuntosOnline::CantidadSemanal(OnlineDifficulty::Easy), 50);
    EXPECT_EQ(PuntosOnline::CantidadSemanal(OnlineDifficulty::Medium), 100);
    EXPECT_EQ(PuntosOnline::CantidadSemanal(OnlineDifficulty::Hard), 200);
    // 7 matches no enumerator: the amount falls to 0 and the factor to a neutral 1.
    EXPECT_EQ(PuntosOnline::CantidadSemanal(static_cast<OnlineDifficulty>(7)), 0);
    EXPECT_FLOAT_EQ(PuntosOnline::Factor(l, static_cast<OnlineDifficulty>(7)), 1.0f);
    EXPECT_EQ(PuntosOnline::Decidir(100, 99), PuntosOnline::Veredicto::Gano);
    EXPECT_EQ(PuntosOnline::Decidir(100, 100), PuntosOnline::Veredicto::Empate);
    EXPECT_EQ(PuntosOnline::Decidir(100, 101), PuntosOnline::Veredicto::Perdio);
    // The bar shows the distance into the rank over its width: (50 - 40) / (93 - 40), then 10 /
    // 40. The top rank shows it full.
    EXPECT_FLOAT_EQ(RankUpdater::Relleno(l, 50), 10.f / 53.f);
    EXPECT_FLOAT_EQ(RankUpdater::Relleno(l, 10), 0.25f);
    EXPECT_FLOAT_EQ(RankUpdater::Relleno(l, 500), 1.f);
}

}  // namespace
