// Challenges against the authored catalogue: the paid entry, a run stage by
// stage, wins, losses, resets, the run's start on the server clock, and the
// progress that survives a restart.
#include <gtest/gtest.h>

#include "backend/AnalyticsManager.h"
#include "backend/BackendManager.h"
#include "core/content/SongData.h"
#include "tests/core/state/StateFixture.h"
#include "tests/support/ScriptedClock.h"

namespace game::statetest {
namespace {

// Searches the save held in memory, not the one on disk. The reference points into the vector, so
// it must not be kept over a restart or a call that adds entries. A missing id throws, which fails
// the test with the id in the message.
const ChallengeLevelSaveData& EntryOf(const std::string& id) {
    for (const auto& e : SaveManager::save->challengesData.challengeLevels)
        if (e.challengeLevelId == id) return e;
    throw std::logic_error("no entry for " + id);
}

class ChallengeTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Boot();
        clock = ServerTimeManager::Instance();
        screen = platform::GameObject::Create("Challenges")->AddComponent<ChallengesManager>();
    }
    void TearDown() override {
        // The scripted clock was built on the BackendManager instance, so it is released before
        // the base fixture takes the game down.
        reloj_.reset();
        StateTest::TearDown();
    }
    // The back end's time service, scripted from the first use on.
    testsupport::ScriptedClock& Reloj() {
        // Built once per test, so later Set and Offline calls act on the same clock. A test that
        // never asks for it runs without a scripted time service.
        if (!reloj_) reloj_ = std::make_unique<testsupport::ScriptedClock>(*BackendManager::Instance);
        return *reloj_;
    }
    // The pointer is not checked, so the index must exist in the catalogue; these tests use 0 to
    // 2.
    ChallengeData& Challenge(int i) { return *GlobalData::GetChallenge(i); }

    ServerTimeManager* clock = nullptr;
    ChallengesManager* screen = nullptr;
    std::unique_ptr<testsupport::ScriptedClock> reloj_;
};

TEST_F(ChallengeTest, TheEntryIsPaidOnlyWhenTheWalletCoversIt) {
    struct Caso {
        int challenge;
        int monedas, gemas;
        bool relojEnLinea;
        bool empieza;
        int monedasDespues, gemasDespues;
        const char* mensaje;
    };
    // The first two challenges are tried one unit short and then at the exact price: 299 and 300
    // coins, 9 and 10 gems. For each challenge the refused row comes before the paid one, and that
    // order matters, because a paid row leaves the entry active.
    const Caso casos[] = {
        {0, 299, 50, true, false, 299, 50, "shop_not_gold"},
        {0, 300, 0, true, true, 0, 0, "begin_challenge"},
        {1, 1000, 9, true, false, 1000, 9, "shop_not_gems"},
        {1, 0, 10, true, true, 0, 0, "begin_challenge"},
        // The contest challenge needs the server clock; it is priced in coins and gems, paid in coins.
        {2, 1000, 1000, false, false, 1000, 1000, "check_internet_connection"},
        {2, 500, 3, true, true, 0, 3, "begin_challenge"},
    };
    for (const Caso& c : casos) {
        // Gives each row its own number in a failure message: challenge 2 refused is 20, and
        // challenge 2 started is 21.
        SCOPED_TRACE(c.challenge * 10 + c.empieza);
        // A row that started a challenge leaves it as the current one, and the refused row after
        // it expects none.
        GlobalData::ResetCurrentPlay();
        screen->timeChecked = false;
        // Offline: the clock asked again gets no answer from the back end either.
        if (c.relojEnLinea)
            Reloj().Set(DateTime::FromCivil(2026, 5, 1));
        else
            Reloj().Offline();
        // Taken before the wallet is changed in memory. In the third row the disk still holds the
        // 0 coins and 0 gems stored by the second, and the refusal must leave them so although the
        // wallet now shows 1000 and 9.
        const CurrencyDataSave guardado = OnDisk().currencyData;
        MngCurrency::monedas = c.monedas;
        MngCurrency::gemas = c.gemas;
        ChallengesManager::_challengeIndex = c.challenge;
        EXPECT_EQ(screen->PlayWithCurrency(), c.empieza);
        // An offline contest clock is asked again; the notice follows its answer.
        h->Frames(3);
        EXPECT_EQ(screen->lastMessage, c.mensaje);
        EXPECT_EQ(MngCurrency::Monedas(), c.monedasDespues);
        EXPECT_EQ(MngCurrency::Gemas(), c.gemasDespues);
        // A paid entry stores the new balance; a refused one writes nothing.
        EXPECT_EQ(OnDisk().currencyData.monedas, c.empieza ? c.monedasDespues : guardado.monedas);
        EXPECT_EQ(OnDisk().currencyData.gemas, c.empieza ? c.gemasDespues : guardado.gemas);
        const auto& e = EntryOf(Challenge(c.challenge).ChallengeId());
        EXPECT_EQ(e.active, c.empieza);
        EXPECT_EQ(e.inGame, c.empieza);
        EXPECT_EQ(Challenge(c.challenge).Active(), c.empieza);
        EXPECT_EQ(GlobalData::CurrentChallenge(), c.empieza ? &Challenge(c.challenge) : nullptr);
        if (c.empieza) {
            EXPECT_EQ(GlobalData::CurrentChallengeLevel(), Challenge(c.challenge).ChallengeLevels()[0].get());
            // Indexing by challenge number works because the saved entries stand in catalogue
            // order here.
            EXPECT_TRUE(OnDisk().challengesData.challengeLevels[c.challenge].active);
        }
    }
}

TEST_F(ChallengeTest, ARunGoesStageByStageToAWinThenStartsOverAtTheRepeatPrice) {
    ChallengeData& c = Challenge(0);  // three stages, 300 then 150 coins
    ASSERT_EQ(c.ChallengeLevels().size(), 3u);
    EXPECT_EQ(c.EntryCost(), 300);
    EXPECT_EQ(c.EntryReward().premioType, TypeOfPremio::Gema);
    // Set before the run starts, since the start is stamped from this clock.
    Reloj().Set(DateTime::FromCivil(2026, 5, 1, 12, 0, 0));

    GlobalData::UnlockNewChallenge(0);
    c.SetChallengeActive();  // the controller, as the stage starts
    EXPECT_EQ(EntryOf("tormenta").startedTime, "2026-05-01T12:00:00");
    EXPECT_TRUE(log.Contains("Arranco el challenge en este momento: 2026-05-01T12:00:00"));
    // Finishing a stage returns false while another one follows. It moves the index on and clears
    // inGame; ContinueChallenge sets inGame again when the next stage is entered.
    for (int etapa = 1; etapa <= 2; ++etapa) {
        EXPECT_FALSE(GlobalData::ProgressCurrentChallenge(100 * etapa));
        EXPECT_EQ(GlobalData::CurrentChallengeLevelIndex, etapa);
        EXPECT_EQ(GlobalData::CurrentChallengeLevel(), c.ChallengeLevels()[static_cast<size_t>(etapa)].get());
        EXPECT_EQ(EntryOf("tormenta").levelIndex, etapa);
        EXPECT_FALSE(EntryOf("tormenta").inGame);
        // Moves the clock past 12:00:00, so a second stamp would show as a different time.
        h->Seconds(1);
        GlobalData::ContinueChallenge(0);
        EXPECT_TRUE(EntryOf("tormenta").inGame);
        c.SetChallengeActive();
        // Only the first stage stamps the start.
        EXPECT_EQ(EntryOf("tormenta").startedTime, "2026-05-01T12:00:00");
    }
    // The third score ends the run, and the total is 100 + 200 + 300 = 600.
    EXPECT_TRUE(GlobalData::ProgressCurrentChallenge(300));
    EXPECT_EQ(c.CurrentLevelIndex(), 2);  // never past the last stage
    EXPECT_EQ(c.AccumulatedScore(), 600);
    EXPECT_EQ(EntryOf("tormenta").actualScore, 600);

    // Marks the best score as uploaded, so that the new best can be seen to clear the mark.
    c.SetCloud(true);
    EXPECT_TRUE(c.WinChallenge());
    EXPECT_EQ(c.HighScore(), 600);
    EXPECT_FALSE(c.EnNube());
    c.RestartChallengeProgress(true);
    // The copy is kept in a variable because e refers into it; a reference into the returned
    // temporary would dangle.
    const SaveData disco = OnDisk();
    const auto& e = disco.challengesData.challengeLevels[0];
    EXPECT_EQ(e.highScore, 600);
    EXPECT_EQ(e.timesWon, 1);
    EXPECT_FALSE(e.inCloud);
    EXPECT_EQ(e.levelIndex, 0);
    EXPECT_EQ(e.actualScore, 0);
    EXPECT_FALSE(e.active);
    EXPECT_EQ(e.startedTime, "");
    // The win outlives the restart, and with one win counted the entry costs 150 instead of 300
    // and the reward changes from gems to gold.
    EXPECT_EQ(c.EntryCost(), 150);
    EXPECT_EQ(c.EntryReward().premioType, TypeOfPremio::Oro);

    // A run that only equals the best is no new best.
    GlobalData::UnlockNewChallenge(0);
    GlobalData::ProgressCurrentChallenge(600);
    c.SetCloud(true);
    // 600 against a best of 600 is not higher, so the result is false and the cloud mark stays.
    // The win is still counted, which makes two.
    EXPECT_FALSE(c.WinChallenge());
    EXPECT_TRUE(c.EnNube());
    EXPECT_EQ(c.TimesWon(), 2);
}

TEST_F(ChallengeTest, ALostStageEndsTheRunButKeepsWinsAndBest) {
    // The analytics hooks need no component of the first scene.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance()) platform::Destroy(analytics);
    // One frame is run so that the destruction has taken effect before the instance is checked.
    h->Frames(1);
    ASSERT_EQ(AnalyticsManager::Instance(), nullptr);
    ChallengeData& c = Challenge(1);
    GlobalData::UnlockNewChallenge(1);
    // Four scores of 900 make the best of 3600 that the lost run below must not touch.
    GlobalData::ProgressCurrentChallenge(900);
    GlobalData::ProgressCurrentChallenge(900);
    GlobalData::ProgressCurrentChallenge(900);
    GlobalData::ProgressCurrentChallenge(900);
    c.WinChallenge();
    c.RestartChallengeProgress(true);

    GlobalData::UnlockNewChallenge(1);
    Reloj().Set(DateTime::FromCivil(2026, 1, 2));
    c.SetChallengeActive();
    // Moves the second run on to stage index 1, so the loss is reported with the level counted
    // from one, as "2".
    GlobalData::ProgressCurrentChallenge(50);
    GlobalData::LoseCurrentChallenge();
    // Guards the end()[-2] below. A loss adds two events, a general one with the level as a
    // parameter and then one with the level in its name.
    ASSERT_GE(AnalyticsManager::Log().size(), 2u);
    EXPECT_EQ(AnalyticsManager::Log().end()[-2].name, "ChallengeLose");
    EXPECT_EQ(AnalyticsManager::Log().end()[-2].Param("level"), "2");
    EXPECT_EQ(AnalyticsManager::Log().back().name, "ChallengeLose_2");
    EXPECT_EQ(AnalyticsManager::Log().back().Param("challenge_name"), "neon_nights");
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.CurrentLevelIndex(), 0);
    EXPECT_EQ(c.AccumulatedScore(), 0);
    EXPECT_EQ(c.TimesWon(), 1);
    EXPECT_EQ(c.HighScore(), 3600);
    // The test itself asks for no save, so the cleared run found on disk was stored by the calls
    // above.
    const SaveData disco = OnDisk();
    const auto& e = disco.challengesData.challengeLevels[1];
    EXPECT_FALSE(e.active || e.inGame);
    EXPECT_EQ(e.startedTime, "");
    EXPECT_EQ(e.highScore, 3600);
}

TEST_F(ChallengeTest, TheRunsStartIsTakenFromTheServerClockOnly) {
    ChallengeData& c = Challenge(0);
    GlobalData::UnlockNewChallenge(0);
    Reloj().Set(DateTime::FromCivil(2026, 7, 9, 8, 30, 0));
    // 90 seconds after 08:30:00 gives 08:31:30, so the start is the last answer plus the time
    // passed, not the answer itself.
    h->Seconds(90);  // the clock runs on between answers
    c.SetChallengeActive();
    EXPECT_EQ(c.GetStartedTime(), "2026-07-09T08:31:30");
    c.RestartChallengeProgress(true);
    EXPECT_EQ(c.GetStartedTime(), "");

    // Offline the start is not known, rather than taken from the device.
    Reloj().Offline();
    GlobalData::UnlockNewChallenge(0);
    c.SetChallengeActive();
    EXPECT_EQ(c.GetStartedTime(), "");
    EXPECT_EQ(OnDisk().challengesData.challengeLevels[0].startedTime, "");

    // Without an entry the answer is "Error", which sets this case apart from an entry whose start
    // is unknown and reads as "".
    Tree().challengesData.challengeLevels.clear();
    EXPECT_EQ(c.GetStartedTime(), "Error");
    c.SetChallengeActive();  // a missing entry is made, not dereferenced
    // EntryOf throws when the entry is missing, so this also shows that one was made.
    EXPECT_TRUE(EntryOf("tormenta").inGame);
}

TEST_F(ChallengeTest, ProgressSurvivesARestartAndARunCutMidStageIsDropped) {
    // Three states are prepared for the restart: challenge 0 waits between stages, challenge 1 is
    // inside a stage, and challenge 2 has a win and no run.
    GlobalData::UnlockNewChallenge(0);
    GlobalData::ProgressCurrentChallenge(400);  // between stages
    GlobalData::UnlockNewChallenge(1);
    GlobalData::ProgressCurrentChallenge(700);
    GlobalData::ContinueChallenge(1);  // then the game ended during stage 2
    Challenge(2).WinChallenge();
    Challenge(2).RestartChallengeProgress(true);

    // Restarts from what is on disk, so anything the calls above had not stored would be lost
    // here.
    RestartWith(OnDisk());
    ChallengeData& a = Challenge(0);
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(a.CurrentLevelIndex(), 1);
    EXPECT_EQ(a.AccumulatedScore(), 400);
    // inGame was still set when the save was loaded, which marks a run cut short: the stage and
    // the 700 points are dropped, while challenge 0 keeps its 400.
    ChallengeData& b = Challenge(1);
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(b.CurrentLevelIndex(), 0);
    EXPECT_EQ(b.AccumulatedScore(), 0);
    EXPECT_TRUE(EntryOf("neon_nights").inGame);  // the entry itself is left as it was
    EXPECT_EQ(Challenge(2).TimesWon(), 1);

    GlobalData::ContinueChallenge(0);
    EXPECT_EQ(GlobalData::CurrentChallengeLevel(), a.ChallengeLevels()[1].get());
}

TEST_F(ChallengeTest, SavedEntriesOfUnknownChallengesAreIgnoredAndKept) {
    SaveData tree = OnDisk();
    ChallengeLevelSaveData gone("retired_challenge", true, false);
    gone.highScore = 77;
    ChallengeLevelSaveData longer("tormenta", true, false);
    longer.levelIndex = 9;  // from a longer version of the challenge
    // The unknown entry comes first, so tormenta sits in slot 1 and code that took the slot for
    // the challenge number would read the wrong entry.
    tree.challengesData.challengeLevels = {gone, longer};
    RestartWith(tree);
    // The two saved entries stay and the two catalogue challenges that had none are added, which
    // makes four.
    EXPECT_EQ(Tree().challengesData.challengeLevels.size(), 4u);
    EXPECT_EQ(Tree().challengesData.challengeLevels[0], gone);
    // The saved index 9 is brought down to 2, the last of the three stages.
    EXPECT_EQ(Challenge(0).CurrentLevelIndex(), 2);
    GlobalData::ContinueChallenge(0);
    EXPECT_EQ(GlobalData::CurrentChallengeLevel(), Challenge(0).ChallengeLevels()[2].get());
    // Continuing a run stores the save again, and the unknown entry must come through that write
    // unchanged.
    EXPECT_EQ(OnDisk().challengesData.challengeLevels[0], gone);
}

// Does not boot in SetUp, so each test can install its own catalogue and save before the game
// starts.
class ChallengeCatalogueTest : public StateTest {};

TEST_F(ChallengeCatalogueTest, LookUpsAvailabilityAndTheOldScoringCutback) {
    GlobalData::CargarCatalogos();  // the songs the stages name
    // The second challenge's name is the first one's id, so looking up "Dravik'" gives a different
    // result by name than by id.
    auto list = std::make_shared<ChallengesList>(ChallengesList::FromJson(platform::Json::parse(R"({
        "challengesVersion": 3,
        "_challenges": [
            {"name": "dravik", "_challengeId": "Dravik'", "_defaultAvailable": false,
             "_challengeLevels": [{"song": "song_neon"}]},
            {"name": "Dravik'", "_challengeId": "other", "_defaultAvailable": true, "_challengeLevels": []}
        ]})")));
    GlobalData::SetChallenges(list);
    SaveData tree;
    tree.challengesData.challengeLevels = {ChallengeLevelSaveData("Dravik'", false, false)};
    tree.challengesData.challengeLevels[0].highScore = 573000;
    // Written before Boot so that it is loaded at start. The stored 573000 must become 0, in
    // memory and on disk alike.
    WriteSave(tree);
    Boot();
    EXPECT_EQ(list->GetChallenge(0)->HighScore(), 0);
    EXPECT_EQ(OnDisk().challengesData.challengeLevels[0].highScore, 0);
    // A stage without a chart plays its song's own.
    EXPECT_EQ(list->GetChallenge(0)->GetChallengeLevel(0)->SongJson(), *GlobalData::GetSong("song_neon")->OriginalLevelData());
    // The asset name is tried before the id over the whole list.
    EXPECT_EQ(list->GetChallenge("Dravik'")->ChallengeId(), "other");
    EXPECT_EQ(list->GetChallenge("nope"), list->GetChallenge(0));
    EXPECT_TRUE(log.Contains("SongId : nope no hallada. se usara Song[0]"));
    // The list holds two challenges, so index 5 falls back to the first one with a log line, as an
    // unknown name does.
    EXPECT_EQ(list->GetChallenge(5), list->GetChallenge(0));
    EXPECT_TRUE(log.Contains("SongId : index 5 muy alto. se usara Song[0]"));
    EXPECT_EQ(list->GetChallenge(1)->GetChallengeLevel(0), nullptr);  // no stages, no crash

    for (bool red : {false, true}) {
        // Captures red by value because the probe stays installed after this turn of the loop has
        // ended.
        NetworkReachability::probe = [red] { return red; };
        list->GetRemoteValues();
        // The first challenge is not available by default and opens only while the network
        // answers; the second stays open in both turns.
        EXPECT_EQ(list->GetChallenge(0)->Available(), red);
        EXPECT_TRUE(list->GetChallenge(1)->Available());
    }

    // Exactly the limit stays.
    Tree().challengesData.challengeLevels[0].highScore = 572999;
    // Reads the tree in memory again, so the changed score is judged without a restart.
    list->LoadData();
    EXPECT_EQ(list->GetChallenge(0)->HighScore(), 572999);
}

TEST_F(ChallengeCatalogueTest, NothingBreaksOnEmptyCatalogues) {
    // The empty catalogues go in before Boot, so the start of the game has to cope with them too.
    GlobalData::SetChallenges(std::make_shared<ChallengesList>());
    GlobalData::SetRopaList(std::make_shared<RopaList>());
    GlobalData::SetCampania(std::make_shared<CampaniaData>());
    Boot();
    EXPECT_EQ(GlobalData::UnlockNewChallenge(0), nullptr);
    EXPECT_EQ(GlobalData::ContinueChallenge(0), nullptr);
    // With no challenge running the answer is true, the same as for a finished run, so a caller
    // cannot tell the two apart by it.
    EXPECT_TRUE(GlobalData::ProgressCurrentChallenge(10));
    GlobalData::LoseCurrentChallenge();
    auto* screen = platform::GameObject::Create("Challenges")->AddComponent<ChallengesManager>();
    EXPECT_FALSE(screen->PlayWithCurrency());
    EXPECT_EQ(MngSkin::PrendaActual(RopaData::Categoria::Top), nullptr);
    // Set before the song and the rewards are read, so both are asked for in campaign mode with no
    // level behind them.
    GlobalData::ModoDeNivel(LevelMode::Campaign);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActual(), nullptr);
    EXPECT_EQ(GlobalData::CurrentSong(), nullptr);
    EXPECT_TRUE(GlobalData::CurrentRewards().empty());
    // An index beyond the empty campaign reads back as 0 instead of being kept.
    GlobalData::NivelDeCampaniaActualIndex(3);
    EXPECT_EQ(GlobalData::NivelDeCampaniaActualIndex(), 0);
}

}  // namespace
}  // namespace game::statetest
