// Leaderboards for a player with an account, from the first scene on by taps,
// with the embedded back end: a challenge's score already on its board stays
// there after the game starts again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/content/ChallengeData.h"
#include "menu/HighScoreManager.h"
#include "menu/RankPositionController.h"
#include "menu/RankingLevelSelector.h"
#include "platform/store/Files.h"
#include "tests/content/scenes/AccountFixture.h"

namespace {

using namespace game;
namespace fs = std::filesystem;
using boottest::kEmail;
using boottest::kPassword;

// The embedded service, counting the statistics updates sent to it.
class CountingService : public platform::LocalBackendService {
public:
    using LocalBackendService::LocalBackendService;
    void UpdateStatistics(std::vector<platform::BackendStatistic> stats,
                          platform::BackendCallback<platform::BackendNone> done) override {
        for (const auto& s : stats) sent.push_back(s.name);
        LocalBackendService::UpdateStatistics(std::move(stats), std::move(done));
    }
    std::vector<std::string> sent;
};

class LeaderboardAccountRoadTest : public boottest::AccountFixture {
protected:
    std::unique_ptr<platform::IBackendService> MakeService() override {
        return std::make_unique<CountingService>(platform::BackendStore::ForTests(serviceDir / "backend.db"));
    }
    CountingService& Counting() { return static_cast<CountingService&>(*service); }
    platform::BackendStore& Store() { return Counting().Store(); }
    HighScoreManager* OpenRankings() {
        CloseDailyGift();
        Tap(h->engine().FindObject("Pestania_menu_tab_rankings"));
        h->Seconds(0.3);
        HighScoreManager* m = HighScoreManager::Instance;
        EXPECT_TRUE(m && m->Initialized());
        if (m) {
            EXPECT_TRUE(WaitReal([&] { return !m->Fetching(); }));
        }
        return m;
    }
    static std::string Cell(HighScoreManager* m, int row, const char* part) {
        platform::GameObject* r = m->_rankDisplays[static_cast<size_t>(row)]->gameObject();
        return r->FindChild(part)->GetComponent<platform::Text>()->text;
    }
    static bool IsPlayerRow(HighScoreManager* m, int row) {
        const RankPositionController& r = *m->_rankDisplays[static_cast<size_t>(row)];
        return r._backgroundImage->color == r._playerColor;
    }
    SaveData OnDisk() {
        auto bytes = platform::Files::ReadBytes(h->dataDir() / "save.dat");
        std::optional<SaveData> tree = bytes ? SaveData::FromNrbf(*bytes, nullptr) : std::nullopt;
        EXPECT_TRUE(tree.has_value());
        return tree.value_or(SaveData{});
    }
    // Started again on the same files, logged in by the stored token.
    void RestartLoggedIn() {
        NewRun(true);
        LoadFirstScene();
        ASSERT_TRUE(WaitReal([&] { return Backend() && Backend()->isLogged && Backend()->itemsChecked; }));
        ASSERT_NE(ReachMenu(), nullptr);
    }
};

TEST_F(LeaderboardAccountRoadTest, AChallengeOnItsBoardIsNotOfferedForUploadAfterARestart) {
    ASSERT_NE(Boot(), nullptr);
    RegisterFromMenu();
    // A challenge won by its stages, not yet on its board.
    GlobalData::UnlockNewChallenge(0);
    ChallengeData& tormenta = *GlobalData::GetChallenge(0);
    for (size_t i = 0; i < tormenta.ChallengeLevels().size(); ++i) GlobalData::ProgressCurrentChallenge(1000);
    tormenta.WinChallenge();
    tormenta.RestartChallengeProgress(true);
    ASSERT_FALSE(tormenta.EnNube());

    // The name sends it; the mark is kept in the save.
    NameFromSettings("Ana Luz");
    EXPECT_EQ(Counting().sent, std::vector<std::string>{"challenge_tormenta"});
    EXPECT_TRUE(tormenta.EnNube());

    RestartLoggedIn();
    ChallengeData& again = *GlobalData::GetChallenge(0);
    EXPECT_EQ(again.TimesWon(), 1);
    EXPECT_TRUE(again.EnNube());
    HighScoreManager* m = OpenRankings();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->HasToUpload());
    EXPECT_FALSE(m->_uploadImage->activeInHierarchy());
    EXPECT_NE(m->_rankingPositionText->text, LanguageManager::Trad("rankings_must_upload"));
    // A back-fill finds nothing to send.
    GlobalData::Singleton()->CheckForLevelsOnCloud();
    ASSERT_TRUE(WaitReal([&] { return NoticeShown("rankings_submitted"); }));
    EXPECT_TRUE(Counting().sent.empty());
}

}  // namespace
