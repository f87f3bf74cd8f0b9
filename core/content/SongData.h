#pragma once
// One song: its ids, its scene, its beat times and its default chart.
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/Json.h"

namespace game {

class SongData {
public:
    // Parsed from songBeatsSource on first use and kept for the run.
    const std::vector<double>& SongBeats();
    std::vector<float> SongBeatsFloat();
    void PopulateSongBeats();
    void PopulateSongBeats(const std::string& source);
    // The default chart's JSON text, or null when the song has none.
    const std::string* OriginalLevelData() const { return originalLevelData ? &*originalLevelData : nullptr; }

    static SongData FromJson(const platform::Json& j);

    std::string name;  // asset name: the song's primary id
    int versformat = 2;
    std::string strSongId = "untitled";
    std::string strSongName = "Untitled";
    std::string strSceneForSong;
    std::string animacionTimeline;  // asset names, resolved by the scenes
    std::string outfitForThisSong;
    std::optional<std::string> songBeatsSource;  // beat-time text
    std::vector<double> songBeats;               // run-time cache, not stored
    std::optional<std::string> originalLevelData;
};

}  // namespace game
