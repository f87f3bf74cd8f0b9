/*
 * Checks how songs are found by position or by text, how a song's beats and chart are read, and
 * how the online pool ties its entries to those songs. JSON literals or the shared test content
 * feed the loaders, and lookups are mostly checked by comparing pointers, so the very same element
 * must come back and not just an equal one. Captured log lines separate a real match from the
 * fallback to the first song, since both can return the same pointer.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "core/content/OnlineSongList.h"
#include "core/content/SongList.h"
#include "platform/engine/Log.h"

namespace game::test {
namespace {

using platform::Json;

TEST(SongList, PositionsWrapBothWays) {
    std::shared_ptr<SongList> songs = MakeSongs();
    // With three songs the remainder is brought into 0 to 2: 7 gives 1, and -4, whose C++
    // remainder is -1, gives 2.
    struct Case {
        int indice, esperado;
    } cases[] = {{0, 0}, {2, 2}, {3, 0}, {7, 1}, {-1, 2}, {-3, 0}, {-4, 2}};
    for (const Case& c : cases) EXPECT_EQ(songs->Item(c.indice), songs->canciones[static_cast<size_t>(c.esperado)].get()) << c.indice;
    // An empty list has no first song to fall back on and no length to divide by, so both lookups
    // must return null.
    SongList vacia;
    EXPECT_EQ(vacia.Item(0), nullptr);
    EXPECT_EQ(vacia.Item("song_alpha"), nullptr);
}

TEST(SongList, LookUpTriesEachKeyOverTheWholeList) {
    // "dos" is the asset name of the second song, the display name of the first and the id of the
    // third, so a search testing all three keys song by song would wrongly stop at the first.
    SongList songs = SongList::FromJson(Json::parse(R"({"canciones": [
        {"name": "uno", "strSongName": "dos", "strSongId": "tres"},
        {"name": "dos", "strSongName": "Uno", "strSongId": "x"},
        {"name": "cuatro", "strSongName": "cinco", "strSongId": "dos"}]})"));
    platform::LogCapture log;
    EXPECT_EQ(songs.Item("dos"), songs.Item(1)) << "an asset name wins over an earlier display name";
    EXPECT_EQ(songs.Item("cinco"), songs.Item(2));
    EXPECT_EQ(songs.Item("tres"), songs.Item(0));
    EXPECT_EQ(songs.Item("Uno"), songs.Item(1)) << "case-sensitive";
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(songs.Item("UNO"), songs.Item(0));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].text, "SongId : UNO no hallada. se usara Song[0]");
}

TEST(SongData, BeatsAreParsedOnceAndDefaultChartIsOptional) {
    SongData s = SongData::FromJson(Json::parse(R"({"name": "s", "songBeatsSource": "0.5\t1\n\n1.0\n",
        "originalLevelData": {"songId": "s", "notasLevel": []}})"));
    EXPECT_EQ(s.strSongName, "Untitled");
    EXPECT_EQ(s.strSongId, "untitled");
    // Only the field before the tab is a beat, and the blank line adds none, so four line breaks'
    // worth of text yields just 0.5 and 1.0.
    EXPECT_EQ(s.SongBeats(), (std::vector<double>{0.5, 1.0}));
    s.songBeatsSource = "9\n";
    EXPECT_EQ(s.SongBeats(), (std::vector<double>{0.5, 1.0})) << "kept for the run";
    EXPECT_EQ(s.SongBeatsFloat(), (std::vector<float>{0.5f, 1.0f}));
    // An explicit call replaces the kept beats: without an argument it reads songBeatsSource
    // again, with one it reads the given text. The float list must follow, not stay at its first
    // conversion.
    s.PopulateSongBeats();
    EXPECT_EQ(s.SongBeats(), (std::vector<double>{9}));
    s.PopulateSongBeats("0.1\n");
    EXPECT_EQ(s.SongBeatsFloat(), (std::vector<float>{0.1f}));
    ASSERT_NE(s.OriginalLevelData(), nullptr);
    EXPECT_EQ(Json::parse(*s.OriginalLevelData())["songId"], "s");
    EXPECT_EQ(SongData().OriginalLevelData(), nullptr);
}

class OnlineSongListTest : public ConContenido {
protected:
    OnlineSongList Pool() {
        return OnlineSongList::FromJson(Json::parse(R"({
            "_onlineEntryType": 1, "_onlineEntryCost": 25,
            "_onlineSongs": [
                {"name": "online_a", "song": "song_alpha", "songThumb": "thumb_a",
                 "songVersions": [
                    {"difficulty": 0, "song": "{\"songId\": \"song_alpha\"}", "songDifficulty": {"vidaMaxima": 500}},
                    {"difficulty": 1, "song": {"songId": "song_alpha"}}]},
                {"name": "online_b", "song": "Beta", "songVersions": [{"difficulty": 2}]}
            ]})"));
    }
};

TEST_F(OnlineSongListTest, LoadsAndLooksUp) {
    OnlineSongList pool = Pool();
    EXPECT_EQ(pool.OnlineEntryType(), CurrencyType::Gemas);
    EXPECT_EQ(pool.OnlineEntryCost(), 25);
    ASSERT_EQ(pool.GetOnlineSongsAmount(), 2);
    const OnlineSongData* a = pool.GetOnlineSong(0);
    // The entry's "song" text is resolved to the list's own object, not to a copy.
    EXPECT_EQ(a->song, songs->Item(0));
    EXPECT_EQ(a->songThumb, "thumb_a");
    ASSERT_NE(a->GetSong(OnlineDifficulty::Easy), nullptr);
    EXPECT_EQ(a->GetSong(OnlineDifficulty::Easy)->songDifficulty->VidaMaxima(), 500);
    EXPECT_EQ(a->GetSong(OnlineDifficulty::Medium)->songDifficulty, nullptr);
    // This chart was written as a JSON object but is handed out as text, just like the one written
    // as a string.
    EXPECT_EQ(Json::parse(*a->GetSong(OnlineDifficulty::Medium)->song)["songId"], "song_alpha");
    EXPECT_EQ(a->GetSong(OnlineDifficulty::Hard), nullptr);

    platform::LogCapture log;
    // None of these three strings is in the pool's JSON, so each match has to come through the
    // song the entry points to.
    EXPECT_EQ(pool.GetOnlineSong("song_beta"), pool.GetOnlineSong(1));
    EXPECT_EQ(pool.GetOnlineSong("Alpha"), pool.GetOnlineSong(0));
    EXPECT_EQ(pool.GetOnlineSong("beta_id"), pool.GetOnlineSong(1));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(pool.GetOnlineSong("zzz"), pool.GetOnlineSong(0));
    EXPECT_TRUE(log.Contains("SongId : zzz no hallada. se usara Song[0]"));
    // With two entries, wrapping would also turn 2 into 0, so it is the log line that shows the
    // fallback was taken.
    EXPECT_EQ(pool.GetOnlineSong(2), pool.GetOnlineSong(0));
    EXPECT_TRUE(log.Contains("Index 2 mayor al count. se usara Song[0]"));
}

}  // namespace
}  // namespace game::test
