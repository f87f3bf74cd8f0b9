// The online match's random song: drawn from the authored pool with the game's
// one random generator.
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Random.h"
#include "tests/core/state/StateFixture.h"

namespace game::statetest {
namespace {

// Checks that the random online song is exactly the index the generator returns for the half-open
// range from 0 to the pool size, and that one seed fixes the whole sequence. Draws reseeds first,
// then sets and reads the current song n times, so two calls with equal arguments must give equal
// lists. The pick hook is shared static state: while it is set, a test decides each result itself,
// and TearDown clears it so that later tests draw from the generator again.
class OnlineSongPickTest : public StateTest {
protected:
    void TearDown() override {
        platform::Random::pick = nullptr;
        StateTest::TearDown();
    }
    std::vector<const OnlineSongData*> Draws(std::uint32_t seed, int n) {
        platform::Random::Seed(seed);
        std::vector<const OnlineSongData*> out;
        for (int i = 0; i < n; ++i) {
            GlobalData::SetRandomOnlineSong();
            out.push_back(GlobalData::CurrentOnlineSong());
        }
        return out;
    }
};

TEST_F(OnlineSongPickTest, EveryPoolSongCanComeUpAndASeedRepeatsTheDraws) {
    Boot();
    const int n = GlobalData::GetOnlineSongList()->GetOnlineSongsAmount();
    // With a single song the picks 0 and n - 1 would coincide and prove nothing.
    ASSERT_GE(n, 2);

    // The draw is the generator's: whatever it picks in [0, n) is the song.
    std::vector<std::pair<int, int>> asked;
    for (int want : {0, n - 1}) {
        platform::Random::pick = [&asked, want](int min, int max) {
            asked.emplace_back(min, max);
            return want;
        };
        GlobalData::SetRandomOnlineSong();
        EXPECT_EQ(GlobalData::CurrentOnlineSong(), GlobalData::GetOnlineSong(want));
    }
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, n}, {0, n}}));
    // Draws needs the real generator, so the hook has to go first.
    platform::Random::pick = nullptr;

    std::vector<const OnlineSongData*> draws = Draws(2026, 40 * n);
    std::set<const OnlineSongData*> seen(draws.begin(), draws.end());
    EXPECT_EQ(seen.size(), static_cast<size_t>(n)) << "every song of the pool, and only those";
    for (int i = 0; i < n; ++i) EXPECT_TRUE(seen.count(GlobalData::GetOnlineSong(i))) << i;
    EXPECT_EQ(Draws(2026, 40 * n), draws);

    GlobalData::ModoDeNivel(LevelMode::Online);
    EXPECT_EQ(GlobalData::CurrentSong(), GlobalData::CurrentOnlineSong()->song);
}

TEST_F(OnlineSongPickTest, AnEmptyPoolGivesNoSong) {
    Boot();
    // A song is set beforehand, so the null at the end shows that the draw cleared it.
    GlobalData::SetOnlineSong(0);
    ASSERT_NE(GlobalData::CurrentOnlineSong(), nullptr);
    GlobalData::SetOnlineSongList(std::make_shared<OnlineSongList>());
    GlobalData::SetRandomOnlineSong();
    EXPECT_EQ(GlobalData::CurrentOnlineSong(), nullptr);
}

}  // namespace
}  // namespace game::statetest
