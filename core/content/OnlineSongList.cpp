/*
 * Builds the pool of online songs from JSON and looks entries up by id or by position. Loading
 * resolves each entry to an asset and links it to a catalogue song, which the id lookup later
 * reads its keys from. Lookups return pointers into the list's own vector, so they last only while
 * that vector is neither changed nor destroyed.
 */
#include "core/content/OnlineSongList.h"

#include "core/content/BusquedaPorId.h"
#include "core/content/ContentLoader.h"
#include "core/content/SongList.h"
#include "core/state/GlobalData.h"

namespace game {

using platform::Json;

const OnlineSong* OnlineSongData::GetSong(OnlineDifficulty difficulty) const {
    // The first version with the difficulty wins, so a duplicate later in the list is never
    // returned.
    for (const OnlineSong& v : songVersions)
        if (v.difficulty == difficulty) return &v;
    return nullptr;
}

const OnlineSongData* OnlineSongList::GetOnlineSong(const std::string& id) const {
    int i = BuscarPorTresClaves(
        GetOnlineSongsAmount(),
        [this](int k) {
            const SongData* s = _onlineSongs[static_cast<size_t>(k)].song;
            // An entry whose song was not resolved offers three null keys, which keeps its index
            // in step with _onlineSongs.
            if (!s) return std::array<const std::string*, 3>{};
            return std::array<const std::string*, 3>{&s->name, &s->strSongName, &s->strSongId};
        },
        id);
    return i < 0 ? nullptr : &_onlineSongs[static_cast<size_t>(i)];
}

const OnlineSongData* OnlineSongList::GetOnlineSong(int index) const {
    // Any index outside the pool, negative ones included, is logged and answered with the first
    // entry.
    if (index >= 0 && index < GetOnlineSongsAmount()) return &_onlineSongs[static_cast<size_t>(index)];
    platform::Log::Message("Index {0} mayor al count. se usara Song[0]", index);
    return _onlineSongs.empty() ? nullptr : &_onlineSongs.front();
}

OnlineSongList OnlineSongList::FromJson(const Json& j, const SongList* songs) {
    if (!songs) songs = GlobalData::Songs();
    OnlineSongList list;
    list._onlineEntryType = static_cast<CurrencyType>(platform::JsonInt(j, "_onlineEntryType", 0));
    list._onlineEntryCost = platform::JsonInt(j, "_onlineEntryCost", 0);
    const Json* m = platform::JsonMember(j, "_onlineSongs");
    if (!m || !m->is_array()) return list;
    for (const Json& ref : *m) {
        std::optional<Json> e = ContentLoader::Asset(&ref);
        // Entries that do not resolve are dropped, so positions in the pool can differ from those
        // in the JSON array.
        if (!e) continue;
        OnlineSongData data;
        data.name = platform::JsonString(*e, "name");
        // The catalogue in force may itself be null; entries are then still added, with a null
        // song.
        if (songs) {
            if (const Json* s = platform::JsonMember(*e, "song"); s && s->is_string())
                data.song = songs->Item(s->get<std::string>());
        }
        data.songThumb = platform::JsonString(*e, "songThumb");
        if (const Json* vs = platform::JsonMember(*e, "songVersions"); vs && vs->is_array()) {
            for (const Json& v : *vs) {
                OnlineSong version;
                // A version whose difficulty asset does not resolve is kept with a null
                // songDifficulty.
                if (std::optional<Json> d = ContentLoader::Asset(platform::JsonMember(v, "songDifficulty")))
                    version.songDifficulty = std::make_shared<DefinicionDificultad>(DefinicionDificultad::FromJson(*d));
                version.difficulty = static_cast<OnlineDifficulty>(platform::JsonInt(v, "difficulty", 0));
                version.song = ContentLoader::TextAsset(platform::JsonMember(v, "song"));
                data.songVersions.push_back(std::move(version));
            }
        }
        list._onlineSongs.push_back(std::move(data));
    }
    return list;
}

}  // namespace game
