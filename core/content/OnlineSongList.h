#pragma once
// The songs playable online, one chart per match difficulty, and the entry fee.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "core/content/DefinicionDificultad.h"
#include "platform/serial/Json.h"

namespace game {

class SongData;
class SongList;

enum class OnlineDifficulty { Easy = 0, Medium = 1, Hard = 2 };

struct OnlineSong {
    std::shared_ptr<const DefinicionDificultad> songDifficulty;
    OnlineDifficulty difficulty = OnlineDifficulty::Easy;
    std::optional<std::string> song;  // the chart's JSON text
};

struct OnlineSongData {
    std::string name;  // asset name
    SongData* song = nullptr;
    std::string songThumb;  // picture name
    std::vector<OnlineSong> songVersions;

    const OnlineSong* GetSong(OnlineDifficulty difficulty) const;
};

class OnlineSongList {
public:
    CurrencyType OnlineEntryType() const { return _onlineEntryType; }
    int OnlineEntryCost() const { return _onlineEntryCost; }
    int GetOnlineSongsAmount() const { return static_cast<int>(_onlineSongs.size()); }
    // Null only when the pool is empty, which content never is.
    const OnlineSongData* GetOnlineSong(const std::string& id) const;
    const OnlineSongData* GetOnlineSong(int index) const;

    // Songs are named by asset name and resolved in `songs` (the catalogue in
    // force when null).
    static OnlineSongList FromJson(const platform::Json& j, const SongList* songs = nullptr);

    std::vector<OnlineSongData> _onlineSongs;
    CurrencyType _onlineEntryType = CurrencyType::Oro;
    int _onlineEntryCost = 0;
};

}  // namespace game
