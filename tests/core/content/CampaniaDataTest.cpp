// Campaign results stored, padded and merged in the save; the authored catalogue.
#include "core/content/CampaniaData.h"

#include <gtest/gtest.h>

#include <set>

#include "core/content/ContentLoader.h"
#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "core/content/OnlineSongList.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"
#include "core/state/SaveManager.h"
#include "tests/support/Harness.h"

namespace game {
namespace {

class CampaniaTest : public ::testing::Test {
protected:
    // Results() dereferences SaveManager::save, so the manager component is added before a test
    // body runs, and one frame is stepped to let it start.
    testsupport::Harness h;
    void SetUp() override {
        platform::GameObject::Create("Save")->AddComponent<SaveManager>();
        h.Frames(1);
    }
    // Returns a reference into the live save, so a test can plant raw JSON text here and the next
    // load reads it. The position in the list is the level's index; the entries need no ID to be
    // found.
    std::vector<std::string>& Results() { return SaveManager::save->levelData.levelsResults; }

    // Three levels of one song; the first without a chart of its own.
    static CampaniaData Small() {
        // Levels point into the catalogue, so it outlives every campaign made here.
        static const SongList songs = SongList::FromJson(platform::Json::parse(
            R"({"canciones": [{"name": "song_a", "strSongName": "A", "originalLevelData": {"strName": "default"}}]})"));
        // One difficulty is defined, so index 0 is valid and 5 is out of range on purpose. The
        // third level names neither a song nor a difficulty, which gives the tests a level with a
        // chart but no song data.
        return CampaniaData::FromJson(platform::Json::parse(R"({
            "dificultades": [{"name": "d0"}],
            "nivelesDeCampania": [
                {"cancion": "song_a", "dificultad": 0},
                {"cancion": "song_a", "jsonNivel": {"strName": "own"}, "dificultad": 5},
                {"jsonNivel": {"strName": "third"}}
            ]})"),
                                      &songs);
    }
};

// Storing at index 4 in an empty list must first append four default entries, because position is
// what ties a result to its level. The stored ID is built from the index plus one, so r needs no
// levelID of its own.
TEST_F(CampaniaTest, StoringPadsTheListWithDefaultResults) {
    LevelResult r;
    r.completado = true;
    r.puntajeFinal = 4200;
    r.cantEstrellasFloat = 2.5f;
    r.precision = 0.75f;
    r.maxCombo = 31;
    LevelResult::GuardarData(r, 4, false);
    ASSERT_EQ(Results().size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Results()[i], R"({"levelID":"","completado":false,"chestOpened":false,"enNube":false,"puntajeFinal":0,"cantEstrellasFloat":0.0,"precision":0.0,"maxCombo":0})");
    // The text is compared exactly, so key order and number format are part of the save format
    // checked here. The values 2.5 and 0.75 have exact binary forms and print without rounding
    // noise.
    EXPECT_EQ(Results()[4], R"({"levelID":"Level_5","completado":true,"chestOpened":false,"enNube":false,"puntajeFinal":4200,"cantEstrellasFloat":2.5,"precision":0.75,"maxCombo":31})");

    // Loading parses the text at that index again. The list has five entries, so index 5 is the
    // first one past the end and must not be read.
    LevelResult back = LevelResult::CargarData(4);
    EXPECT_EQ(back.levelID, "Level_5");
    EXPECT_EQ(back.maxCombo, 31);
    EXPECT_EQ(LevelResult::CargarData(5).levelID, "") << "past the list: a default result";

    // A second store at a lower index replaces that entry only.
    LevelResult::GuardarData(r, 1, false);
    EXPECT_EQ(Results().size(), 5u);
    // Entry 1 was padding with an empty ID until this store, so the new ID shows that the padding
    // was replaced in place.
    EXPECT_EQ(LevelResult::CargarData(1).levelID, "Level_2");
}

// Stored text may hold unknown keys, lack known ones or not be JSON at all. Unknown keys are
// skipped, missing ones keep their defaults, and unreadable text gives a whole default result
// instead of an exception.
TEST_F(CampaniaTest, ResultsAreReadTolerantly) {
    LevelResult r = LevelResult::FromJsonText(R"({"puntajeFinal":12,"extra":true,"cantEstrellasFloat":2.99})");
    EXPECT_EQ(r.puntajeFinal, 12);
    // Stars are counted by dropping the fraction: 2.99 is 2 stars, not 3.
    EXPECT_EQ(r.CantEstrellas(), 2);
    EXPECT_FALSE(r.completado);
    EXPECT_EQ(LevelResult::FromJsonText("garbage").puntajeFinal, 0);

    // Index -1 is what a level holds before it has learned its place, so the store must neither
    // pad the list nor write to it.
    LevelResult::GuardarData(r, -1, false);
    EXPECT_TRUE(Results().empty()) << "a level that does not know its index stores nothing";
}

// Stars come from the save file: a value no play can earn reads as the nearest
// bound, never as a whole number out of the int range.
TEST_F(CampaniaTest, StoredStarsOutOfRangeReadWithinZeroToFive) {
    // stored is spliced into the JSON as raw text, stars is the whole count and kept is the float
    // left in the result. In range the fraction survives (4.7 keeps 4.7 but counts 4), while 5.5
    // and -0.5 are pulled to the bounds. 1e30 fits a float but not an int, so it has to be bounded
    // before the conversion. 1e300 does not fit a float either and ends as 0, not 5.
    struct {
        const char* stored;
        int stars;
        float kept;
    } cases[] = {{"4.7", 4, 4.7f},  {"1e30", 5, 5},   {"3.4e38", 5, 5}, {"-1e30", 0, 0},
                 {"5.5", 5, 5},     {"-0.5", 0, 0},   {"1e300", 0, 0}};
    for (auto c : cases) {
        // A new campaign for each case keeps a result loaded by the previous one from showing
        // through. The save entry must be planted before CargarData, which copies results from the
        // save into the levels.
        CampaniaData camp = Small();
        Results() = {std::string(R"({"completado":true,"cantEstrellasFloat":)") + c.stored + "}"};
        camp.CargarData();
        EXPECT_EQ(camp.Item(0)->Estrellas(), c.stars) << c.stored;
        EXPECT_EQ(camp.Item(0)->Resultados().cantEstrellasFloat, c.kept) << c.stored;
    }
}

// The flag gates reading, not the list: the entry with 5 is present all along, yet the load gives
// 0 until initialized is true. The flag is static, so the test also has to put it back.
TEST_F(CampaniaTest, BeforeTheSaveIsReadyResultsAreDefaults) {
    Results().push_back(R"({"puntajeFinal":5})");
    SaveManager::initialized = false;
    EXPECT_EQ(LevelResult::CargarData(0).puntajeFinal, 0);
    SaveManager::initialized = true;
    EXPECT_EQ(LevelResult::CargarData(0).puntajeFinal, 5);
}

// The cut depends on both the save version and the size of the score. With version 0, 1000000
// loads as 10000 while 999999 is left alone; with version 1, 1000000 is kept.
TEST_F(CampaniaTest, OldScoresAreCutOnlyOnLegacySaves) {
    struct {
        int version;
        int stored;
        int loaded;
    } cases[] = {{0, 1000000, 10000}, {0, 999999, 999999}, {1, 1000000, 1000000}};
    for (auto c : cases) {
        CampaniaData camp = Small();
        // The version has to be in place before CargarData, since the score is adjusted while
        // loading.
        SaveManager::save->globalData.version = c.version;
        Results() = {R"({"puntajeFinal":)" + std::to_string(c.stored) + "}"};
        camp.CargarData();
        EXPECT_EQ(camp.Item(0)->Resultados().puntajeFinal, c.loaded) << c.version << " " << c.stored;
        // The list holds one entry, so level 1 has no stored result here and still receives its
        // index.
        EXPECT_EQ(camp.nivelesDeCampania[1]->Indice(), 1) << "every level learns its index";
    }
}

// Item wraps its index in both directions and refreshes the level from the save before returning
// it. With three levels, 3 becomes 0 and -1 becomes 2; the negative case needs its own handling
// because -1 % 3 is -1 in C++.
TEST_F(CampaniaTest, IndexerWrapsAndLoadsTheLevelsResult) {
    CampaniaData camp = Small();
    // With no levels there is nothing to wrap around, so the result is null, and callers of Item
    // have to allow for that.
    EXPECT_EQ(CampaniaData{}.Item(0), nullptr);
    EXPECT_EQ(camp.Item(3), camp.nivelesDeCampania[0].get());
    EXPECT_EQ(camp.Item(-1), camp.nivelesDeCampania[2].get());
    Results() = {"{}", R"({"completado":true,"cantEstrellasFloat":3.2})"};
    // The level's memory is cleared and CargarData is not called, so the completed flag and the 3
    // stars seen below can come from nowhere but the look-up in Item(1).
    camp.nivelesDeCampania[1]->LimpiarResultados();
    CampaniaData::NivelDeCampania* n = camp.Item(1);
    EXPECT_TRUE(n->Completado());
    EXPECT_EQ(n->Estrellas(), 3);
}

TEST_F(CampaniaTest, ChartsDifficultiesAndNames) {
    CampaniaData camp = Small();
    // The installed campaign is a second copy with the same content as camp. The difficulty is
    // therefore compared by name below, which holds whichever copy it comes from.
    GlobalData::SetCampania(std::make_shared<CampaniaData>(Small()));
    CampaniaData::NivelDeCampania& first = *camp.nivelesDeCampania[0];
    ASSERT_NE(first.NivelJson(), nullptr);
    EXPECT_NE(first.NivelJson()->find("default"), std::string::npos) << "no chart of its own: the song's";
    EXPECT_NE(camp.nivelesDeCampania[1]->NivelJson()->find("own"), std::string::npos);
    EXPECT_EQ(first.NombreDeCancion(), "A");
    // A level without a song yields this placeholder text instead of dereferencing a null song.
    EXPECT_EQ(camp.nivelesDeCampania[2]->NombreDeCancion(), "sin song data!");
    EXPECT_EQ(first.Dificultad()->name, "d0");
    // Index 5 is past the single difficulty, so the level falls back to the shared empty one.
    // Comparing addresses shows it is that very object and not a lookalike.
    EXPECT_EQ(camp.nivelesDeCampania[1]->Dificultad().get(), DefinicionDificultad::DificultadVacia());
    // The installed campaign is global and would otherwise outlive this test.
    GlobalData::SetCampania(nullptr);
}

TEST_F(CampaniaTest, StoringThroughTheLevelAndTheDeveloperTools) {
    CampaniaData camp = Small();
    camp.CargarData();  // an empty save: every level at -1
    LevelResult r;
    r.puntajeFinal = 900;
    r.cantEstrellasFloat = 1.5f;
    // After loading an empty save the level is at -1 and a store would be dropped. Going through
    // Item(2) gives it its index first, so the result lands at position 2 behind two padding
    // entries.
    camp.Item(2)->GuardarResultados(r);
    ASSERT_EQ(Results().size(), 3u);

    // The list now has three entries, so this load gives each level its index and brings the 900
    // back into level 2. Unlocking then writes through those indexes and marks levels completed
    // without losing the score.
    camp.CargarData();
    camp.DesbloquearTodo();
    ASSERT_EQ(Results().size(), 3u);
    // These checks read the save text again, not the levels in memory, so they show that unlocking
    // was really stored.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(LevelResult::CargarData(i).completado) << i;
    EXPECT_EQ(LevelResult::CargarData(2).puntajeFinal, 900);
    EXPECT_EQ(LevelResult::CargarData(2).levelID, "Level_3");

    // The reset clears the results in memory only; a look-up reads the stored one back.
    const std::vector<std::string> guardados = Results();
    camp.ResetearTodo();
    // guardados is a copy. Holding the reference that Results() returns would compare the list
    // with itself and pass whatever the reset did.
    EXPECT_EQ(Results(), guardados);
    // The level is reached directly because Item would reload it. The two direct checks must
    // therefore stay ahead of the Item(2) call at the end.
    EXPECT_FALSE(camp.nivelesDeCampania[2]->Completado());
    EXPECT_EQ(camp.nivelesDeCampania[2]->indice, -1);
    EXPECT_TRUE(camp.Item(2)->Completado());
}

// The authored catalogue: songs, online pool and campaign.
class AuthoredContent : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use songs without a
    // null check. TearDown still runs in that case.
    void SetUp() override {
        std::optional<platform::Json> rules = ContentLoader::Load("rules");
        ASSERT_TRUE(rules);
        GlobalData::SetPuntosCombosEtc(
            std::make_shared<DefinicionDePuntajesCombosEtc>(DefinicionDePuntajesCombosEtc::FromJson(*rules)));
        std::optional<platform::Json> s = ContentLoader::Load("songs");
        ASSERT_TRUE(s);
        songs = std::make_shared<SongList>(SongList::FromJson(*s));
        GlobalData::SetSongs(songs);
    }
    // Both objects are global; clearing them keeps authored content out of tests that expect the
    // defaults.
    void TearDown() override {
        GlobalData::SetSongs(nullptr);
        GlobalData::SetPuntosCombosEtc(nullptr);
    }
    // Every note starts on a beat or half-way between two.
    static void ExpectOnTheBeat(const LevelData& chart, const std::vector<double>& beats, const std::string& what) {
        for (const auto& n : chart.notasLevel) {
            // Finds the first beat at or after the note, with 1e-4 of slack for rounding, so beats
            // must be sorted. A note may lie up to 1e-4 after its beat or just under 1e-3 before
            // it.
            auto it = std::lower_bound(beats.begin(), beats.end(), n->segundo - 1e-4);
            bool on = it != beats.end() && std::abs(*it - n->segundo) < 1e-3;
            // Otherwise the note must sit midway between that beat and the one before. With beats
            // at 0.5 and 1.0, a note at 0.75 passes and one at 0.6 fails. A note beyond the last
            // beat has no pair to lie between and fails.
            if (!on && it != beats.begin() && it != beats.end()) on = std::abs((*it + *(it - 1)) / 2 - n->segundo) < 1e-3;
            // A fatal check in a helper leaves the helper alone, so the calling test carries on
            // with its next song or level.
            ASSERT_TRUE(on) << what << " note at " << n->segundo;
        }
    }
    std::shared_ptr<SongList> songs;
};

TEST_F(AuthoredContent, SongsHaveDistinctTemposScenesBeatsAndCharts) {
    ASSERT_GE(songs->Count(), 4);
    std::set<long> tempos;
    std::set<std::string> scenes;
    for (int i = 0; i < songs->Count(); ++i) {
        SongData& s = *songs->Item(i);
        const std::vector<double>& beats = s.SongBeats();
        // Fatal, because the tempo below reads the first two beats and back() needs a list that is
        // not empty.
        ASSERT_GT(beats.size(), 16u) << s.name;
        EXPECT_LE(beats.back(), 90.0);
        // The tempo is taken from the first interval and rounded to whole beats per minute: beats
        // 0.5 apart give 120. Songs at 119.8 and 120.2 would therefore count as the same tempo.
        tempos.insert(std::lround(60.0 / (beats[1] - beats[0])));
        scenes.insert(s.strSceneForSong);
        ASSERT_NE(s.OriginalLevelData(), nullptr);
        LevelData chart = LevelData::CrearOriginal(*s.OriginalLevelData());
        EXPECT_GT(chart.notasLevel.size(), 20u);
        ExpectOnTheBeat(chart, beats, s.name);
        // ID, display name and asset name must each lead back to the same object, so one song's
        // key may not be found first on another song.
        EXPECT_EQ(songs->Item(s.strSongId), &s);
        EXPECT_EQ(songs->Item(s.strSongName), &s);
        EXPECT_EQ(songs->Item(s.name), &s);
    }
    // Sets drop duplicates, so the sizes match the song count just when no two songs share a tempo
    // or a scene.
    EXPECT_EQ(tempos.size(), static_cast<size_t>(songs->Count()));
    EXPECT_EQ(scenes.size(), static_cast<size_t>(songs->Count()));
    // An unknown key gives the first song, not null, so a misspelt name shows up as the wrong
    // song.
    EXPECT_EQ(songs->Item("no such song"), songs->Item(0));
}

TEST_F(AuthoredContent, OnlinePoolHasEveryDifficultyAndAPrice) {
    std::optional<platform::Json> j = ContentLoader::Load("online_songs");
    ASSERT_TRUE(j);
    // The pool is given a raw pointer to the catalogue; the fixture's shared pointer keeps that
    // catalogue alive for the whole test.
    OnlineSongList pool = OnlineSongList::FromJson(*j, songs.get());
    ASSERT_GE(pool.GetOnlineSongsAmount(), 1);
    EXPECT_GT(pool.OnlineEntryCost(), 0);
    for (const OnlineSongData& o : pool._onlineSongs) {
        ASSERT_NE(o.song, nullptr) << o.name;
        // Starting at 0 makes the easy chart need at least one note. The loop must run from easy
        // to hard, since each count is compared with the one before.
        size_t previous = 0;
        for (OnlineDifficulty d : {OnlineDifficulty::Easy, OnlineDifficulty::Medium, OnlineDifficulty::Hard}) {
            const OnlineSong* v = o.GetSong(d);
            ASSERT_TRUE(v && v->song && v->songDifficulty) << o.name;
            LevelData chart = LevelData::CrearOriginal(*v->song);
            EXPECT_GT(chart.notasLevel.size(), previous) << o.name << " harder has more notes";
            previous = chart.notasLevel.size();
            ExpectOnTheBeat(chart, o.song->SongBeats(), o.name);
        }
    }
    EXPECT_EQ(pool.GetOnlineSong(std::string("online_neon"))->name, pool.GetOnlineSong(0)->name)
        << "the pool is looked up by song, not by its own name";
    EXPECT_EQ(pool.GetOnlineSong(std::string("Neon"))->song->strSongName, "Neon");
}

TEST_F(AuthoredContent, CampaignUsesEveryObjectiveAndRewardAndAReorderedDisplay) {
    std::optional<platform::Json> j = ContentLoader::Load("campaign");
    ASSERT_TRUE(j);
    CampaniaData camp = CampaniaData::FromJson(*j, songs.get());
    ASSERT_GE(camp.Count(), 12);
    std::set<TypeOfObjective> objectives;
    std::set<TypeOfPremio> rewards;
    std::set<int> difficulties;
    // Keys sort by song pointer and then by difficulty, so one song's levels sit side by side from
    // easy to hard. The nested loop at the end relies on this and stops as soon as the song
    // changes. If two levels share a song and a difficulty, the later count replaces the earlier.
    std::map<std::pair<SongData*, int>, size_t> notesByDifficulty;
    bool reordered = false;
    for (int i = 0; i < camp.Count(); ++i) {
        const CampaniaData::NivelDeCampania& n = *camp.nivelesDeCampania[static_cast<size_t>(i)];
        ASSERT_NE(n.Song(), nullptr);
        // An index out of range would silently give the level the empty difficulty, so the
        // authored data is held to the list here.
        ASSERT_GE(n.dificultad, 0);
        ASSERT_LT(n.dificultad, static_cast<int>(camp.dificultades.size()));
        objectives.insert(n.Objetivo());
        difficulties.insert(n.dificultad);
        if (n.HasPremios())
            for (const Premiodata& p : n.Premios()) {
                rewards.insert(p.premioType);
                // Reads as an implication: a Ropa reward must name its item, and other reward
                // types pass without one.
                EXPECT_TRUE(p.premioType != TypeOfPremio::Ropa || !p.ropa.empty());
            }
        ASSERT_NE(n.NivelJson(), nullptr);
        LevelData chart = LevelData::CrearOriginal(*n.NivelJson());
        ExpectOnTheBeat(chart, n.Song()->SongBeats(), "level " + std::to_string(i + 1));
        notesByDifficulty[{n.Song(), n.dificultad}] = chart.notasLevel.size();
        // One level shown at a place other than its own index is enough to set this, and it then
        // stays set.
        reordered |= camp.IndiceEnLista(i) != i;
        EXPECT_GE(camp.IndiceEnLista(i), 0);
    }
    EXPECT_EQ(objectives.size(), 5u);
    for (TypeOfPremio t : {TypeOfPremio::Oro, TypeOfPremio::Gema, TypeOfPremio::Ropa, TypeOfPremio::Escudo})
        EXPECT_TRUE(rewards.count(t)) << static_cast<int>(t);
    EXPECT_GE(difficulties.size(), 3u);
    EXPECT_TRUE(reordered);
    // On one song, a harder level has more notes.
    for (auto a = notesByDifficulty.begin(); a != notesByDifficulty.end(); ++a)
        for (auto b = std::next(a); b != notesByDifficulty.end() && b->first.first == a->first.first; ++b)
            EXPECT_GT(b->second, a->second) << b->first.first->name;
}

}  // namespace
}  // namespace game
