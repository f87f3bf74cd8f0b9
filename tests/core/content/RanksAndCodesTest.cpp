// The rank ladder and the redeem-code table, generated and as authored.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/content/CodesToRedeem.h"
#include "core/content/ContentLoader.h"
#include "core/content/RanksList.h"
#include "services/Sprites.h"

namespace game {
namespace {

// Only the names are set here; CreateData works out the widths, bounds and lose points from each
// rank's place in the ladder, so it has to run after the last push_back.
RanksList DefaultLadder(int ranks) {
    RanksList l;
    for (int i = 0; i < ranks; ++i) {
        RankData r;
        r.rankName = "rank" + std::to_string(i);
        l.data.push_back(r);
    }
    l.CreateData();
    return l;
}

TEST(RanksList, GeneratedLadderWithTheDefaults) {
    RanksList l = DefaultLadder(5);
    // Each minimum is the sum of the widths before it: 40 + 53 = 93, then 93 + 74 = 167. The fifth
    // and last rank is left out of the loop.
    int widths[] = {40, 53, 74, 103}, mins[] = {0, 40, 93, 167}, lose[] = {10, 12, 14, 16};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.data[i].pointsToNextLevel, widths[i]);
        EXPECT_EQ(l.data[i].rangeMin, mins[i]);
        EXPECT_EQ(l.data[i].RangeMax, mins[i] + widths[i]);
        EXPECT_EQ(l.data[i].losePoints, lose[i]);
    }
}

TEST(RanksList, RankOfAPointTotal) {
    RanksList l = DefaultLadder(5);
    // A shared bound belongs to the lower rank: rank 0 ends at 40 and rank 1 starts at 40, yet 40
    // gives rank 0 and 41 gives rank 1. Totals off either end go to the nearest rank, so -5 gives
    // the first and 10000 the last.
    struct {
        int points;
        int rank;
    } cases[] = {{0, 0}, {1, 0}, {40, 0}, {41, 1}, {93, 1}, {94, 2}, {270, 3}, {271, 4}, {10000, 4}, {-5, 0}};
    for (auto c : cases) EXPECT_EQ(l.GetRank(c.points), &l.data[c.rank]) << c.points;

    // A total below the first minimum, here 0 against 10, still gets the first rank; null is the
    // answer for a ladder with no ranks.
    l.data[0].rangeMin = 10;
    EXPECT_EQ(l.GetRank(0), &l.data[0]);
    EXPECT_EQ(RanksList{}.GetRank(10), nullptr);
}

TEST(RanksList, AuthoredLadderIsTheGeneratedOne) {
    std::optional<platform::Json> j = ContentLoader::Load("ranks");
    ASSERT_TRUE(j);
    RanksList authored = RanksList::FromJson(*j);
    ASSERT_GE(authored.data.size(), 4u);
    // CreateData runs on a copy, so the authored numbers stay as loaded and a bound edited by hand
    // shows up as a difference.
    RanksList generated = authored;
    generated.CreateData();
    for (size_t i = 0; i < authored.data.size(); ++i) {
        EXPECT_EQ(authored.data[i].rangeMin, generated.data[i].rangeMin);
        EXPECT_EQ(authored.data[i].RangeMax, generated.data[i].RangeMax);
        EXPECT_EQ(authored.data[i].losePoints, generated.data[i].losePoints);
        EXPECT_FALSE(authored.data[i].rankID.empty());
    }
    // Each rank's badge is drawn by the art tool, not shown as a box.
    const std::set<std::string> drawn(std::begin(sprites::kTodos), std::end(sprites::kTodos));
    for (const RankData& r : authored.data) EXPECT_EQ(drawn.count(r.icon), 1u) << r.rankName << ": " << r.icon;
}

// Two entries share the hash of ORO100, so which one is found depends on their order and on
// isAvailable.
CodesToRedeem Table() {
    auto entry = [](std::string id, const std::string& code, TypeOfPremio gift) {
        CodesData c;
        c.ID = std::move(id);
        c.codeHash = CodesToRedeem::HashCodigo(code);
        c.gift = gift;
        return c;
    };
    CodesToRedeem t;
    t.data = {entry("gold", "ORO100", TypeOfPremio::Oro), entry("gold_again", "ORO100", TypeOfPremio::Gema),
              entry("gems", "GEMAS&5", TypeOfPremio::Gema)};
    return t;
}

TEST(CodesToRedeem, TypedCodesAreMatchedByTheHashOfTheirUpperCaseForm) {
    CodesToRedeem t = Table();
    EXPECT_EQ(t.Buscar("ORO100"), nullptr) << "nothing is available before the load marks it";
    t.CheckRemoteValue();
    // Case is folded but spaces are kept, so a blank before or after the code changes the hash and
    // nothing matches.
    struct {
        const char* typed;
        const char* id;
    } cases[] = {{"ORO100", "gold"}, {"oro100", "gold"}, {"gemas&5", "gems"}, {"ORO100 ", nullptr}, {" ORO100", nullptr}, {"", nullptr}};
    for (auto c : cases) {
        const CodesData* found = t.Buscar(c.typed);
        // A miss and a null id both become "none", so neither null pointer reaches the string
        // comparison.
        EXPECT_EQ(found ? found->ID : std::string("none"), c.id ? c.id : "none") << c.typed;
    }
    t.data[0].isAvailable = false;
    EXPECT_EQ(t.Buscar("ORO100")->ID, "gold_again") << "the first available entry";
}

TEST(CodesToRedeem, AuthoredTableHoldsHashesNeverCodes) {
    std::optional<platform::Json> j = ContentLoader::Load("codes");
    ASSERT_TRUE(j);
    CodesToRedeem t = CodesToRedeem::FromJson(*j);
    ASSERT_GE(t.data.size(), 4u);
    // With equal sizes, index i can stand for the same entry in the raw JSON and in the parsed
    // table, which the loop below relies on.
    ASSERT_EQ((*j)["data"].size(), t.data.size());
    bool online = false;
    for (size_t i = 0; i < t.data.size(); ++i) {
        const CodesData& c = t.data[i];
        EXPECT_TRUE(std::regex_match(c.codeHash, std::regex("[0-9a-f]{64}"))) << c.ID;
        // The raw JSON is searched because a plain "code" key left in the file need not show in
        // the parsed entry.
        EXPECT_FALSE((*j)["data"][i].contains("code")) << c.ID;
        online |= c.unlockFunc == DesbloquearFuncion::Online;
    }
    EXPECT_TRUE(online);
    t.CheckRemoteValue();
    ASSERT_NE(t.Buscar("davxmore&silk"), nullptr) << "the brand's code is in the table now";
    EXPECT_EQ(t.Buscar("davxmore&silk")->textoAdicional, "Wend&Moor");
}

}  // namespace
}  // namespace game
