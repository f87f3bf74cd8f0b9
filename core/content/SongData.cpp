/*
 * Loads a song's description and turns its beat text into numbers on demand. FromJson only stores
 * the text; the parsing happens when the beats are first asked for.
 */
#include "core/content/SongData.h"

#include "core/content/ContentLoader.h"
#include "core/content/MngFormats.h"

namespace game {

// An empty cache means not parsed yet, so a song without beats is parsed again on each call.
// Changing songBeatsSource later does not refresh a filled cache.
const std::vector<double>& SongData::SongBeats() {
    if (songBeats.empty()) PopulateSongBeats();
    return songBeats;
}

// Builds a new vector on each call, narrowing the cached doubles to float.
std::vector<float> SongData::SongBeatsFloat() {
    const std::vector<double>& beats = SongBeats();
    return std::vector<float>(beats.begin(), beats.end());
}

void SongData::PopulateSongBeats() { PopulateSongBeats(songBeatsSource.value_or("")); }

void SongData::PopulateSongBeats(const std::string& source) {
    MngFormats::ConvertStringBeatTimesToList(source, songBeats);
}

SongData SongData::FromJson(const platform::Json& j) {
    SongData s;
    s.name = platform::JsonString(j, "name");
    s.versformat = platform::JsonInt(j, "versformat", s.versformat);
    s.strSongId = platform::JsonString(j, "strSongId", s.strSongId);
    s.strSongName = platform::JsonString(j, "strSongName", s.strSongName);
    s.strSceneForSong = platform::JsonString(j, "strSceneForSong");
    s.animacionTimeline = platform::JsonString(j, "animacionTimeline");
    s.outfitForThisSong = platform::JsonString(j, "outfitForThisSong");
    // Beat text given in the JSON takes precedence over the file, whose path is built from the
    // name read above.
    s.songBeatsSource = ContentLoader::TextAsset(platform::JsonMember(j, "songBeatsSource"));
    // Authored songs keep their beat list beside the content, where the audio is made from it.
    if (!s.songBeatsSource && !s.name.empty() && platform::JsonBool(j, "beatsEnContenido"))
        s.songBeatsSource = ContentLoader::LoadText("beats/" + s.name + ".txt");
    s.originalLevelData = ContentLoader::TextAsset(platform::JsonMember(j, "originalLevelData"));
    return s;
}

}  // namespace game
