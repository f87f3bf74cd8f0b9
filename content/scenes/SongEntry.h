#pragma once
// Entering a song scene straight from the command line, before the menu exists:
// writes the current play as a menu would (mode Custom with the song's own chart
// or a chart file, or mode Campaign with one of the campaign's levels), or opens
// the level editor on a new player-made level or a saved one, as the create-level
// wizard and the player-made levels screen would.
#include <string>

namespace game {

struct SongEntry {
    std::string song;         // asset name, display name, id or scene name
    std::string chart;        // a chart file, or empty
    int campaignLevel = 0;    // from 1; 0 for none
    // The editor: a new level for the song, or with `chart` a level file (a path,
    // or a bare "nivelcustom_N.json" of the data folder's player-made levels).
    bool edit = false;
    int rails = 4;            // the rails of a new level

    // The scene to load; false with a message when the song, chart or level is
    // not there, or when the level is played to another song.
    bool Entrar(std::string& scene, std::string& error) const;
};

}  // namespace game
